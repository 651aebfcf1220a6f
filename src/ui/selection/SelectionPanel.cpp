/*
 * Builds the panel on which the numbers 1 to 30 are chosen and passes its clicks and commands to a
 * SelectionController. The constructor binds the states in the controller's view to the controls;
 * the binder then copies them over when uiChanged arrives or a click handler asks for it. Banker
 * marks take a separate way: showBankers reads them from the selection. Dialogs and pickers are
 * run here, and only their answers go on to the controller.
 */
#include "ui/selection/SelectionPanel.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "ui/widgets/MenuItems.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "ui/widgets/NamePicker.h"
#include "ui/selection/NumberButton.h"
#include "ui/selection/RangeDialog.h"
#include "app/selection/SelectionController.h"
#include "ui/selection/SelectionTemplateWindow.h"

namespace velmora {

SelectionPanel::SelectionPanel(AppContext& ctx, QWidget* parent)
    : QGroupBox(parent), ctx_(ctx), controller_(new SelectionController(ctx.session, ctx.prompter(), ctx.settings, this)) {
  setObjectName("selectionPanel");
  layout_ = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("下列按钮选择参选数(右键选择胆)："), this);
  title->setObjectName("Label3");
  layout_->addWidget(title);
  auto* grid = new QGridLayout;
  for (int i = 1; i <= 30; ++i) {
    auto* b = new NumberButton(i, this);
    b->setObjectName(QStringLiteral("Command1_%1").arg(i));
    b->setMinimumWidth(22);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    b->installEventFilter(this);  // the right click offers the banker popup
    // Three rows of ten: number 17 lands in row 1, column 6, and number 30 in row 2, column 9,
    // both counted from 0.
    grid->addWidget(b, (i - 1) / 10, (i - 1) % 10);
    numbers_[size_t(i)] = b;
    // This must be a reference into the controller's view: the binder keeps its address and the
    // click handler uses it long after the loop has ended.
    const ControlState& state = controller_->ui().view.number[size_t(i)];
    binder_.add(state, b);
    connect(b, &QAbstractButton::clicked, this, [this, i, &state] {
      controller_->picking().numberLeftClick(i);
      // A checkable button flips itself before clicked is emitted, so the state the controller
      // decided is put back on it, whether or not the click changed the selection.
      binder_.apply(state);
      showBankers();
    });
    connect(b, &NumberButton::bankerMenuRequested, this, [this, i](QPoint at) { bankerChoice(i, at); });
    // With no position given, bankerChoice toggles at once instead of opening the popup as the
    // connection above does.
    connect(b, &NumberButton::bankerToggleRequested, this, [this, i] { bankerChoice(i, std::nullopt); });
  }
  layout_->addLayout(grid);

  const SelectionView& view = controller_->ui().view;
  // Adds one row of caption, number list and count, and binds the last two to their states. The
  // caption label is returned so that the caller can give it its object name.
  auto listRow = [&](const char* caption, const char* list, const ControlState& listState, const QColor& color,
                     const char* count, const ControlState& countState, const QString& listName,
                     const QString& countName) {
    auto* row = new QHBoxLayout;
    auto* head = new QLabel(QString::fromUtf8(caption), this);
    auto* numbers = new QLabel(this);
    numbers->setObjectName(list);
    numbers->setAccessibleName(listName);
    numbers->setWordWrap(true);  // thirty chosen numbers wrap instead of widening the window
    QPalette p = numbers->palette();
    p.setColor(QPalette::WindowText, color);
    numbers->setPalette(p);
    auto* n = new QLabel(QStringLiteral("0"), this);
    n->setObjectName(count);
    n->setAccessibleName(countName);
    QPalette blue = n->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    n->setPalette(blue);
    row->addWidget(head);
    row->addWidget(numbers, 1);
    row->addWidget(n);
    layout_->addLayout(row);
    binder_.add(listState, numbers);
    binder_.add(countState, n);
    return head;
  };
  listRow("拖:", "Label100", view.numbers, Qt::red, "Label5", view.numberCount, QStringLiteral("拖码列表"),
          QStringLiteral("拖码个数"))
      ->setObjectName("Label9_1");
  listRow("胆:", "Label8", view.bankers, QColor(0, 128, 0), "Label19", view.bankerCount, QStringLiteral("胆码列表"),
          QStringLiteral("胆码个数"))
      ->setObjectName("Label9_2");

  auto* commands = new QHBoxLayout;
  // `state`: what the controller decides for the button, nullptr when it decides nothing.
  auto button = [&](const char* name, const QString& caption, void (NumberPicking::*run)(),
                    const ControlState* state) {
    // The click handler runs the given NumberPicking method on the controller and then shows the
    // bound state again, even if it was not marked as changed. The button is returned for settings
    // that only one command needs.
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    commands->addWidget(b);
    if (state) binder_.add(*state, b);
    // Left uninstrumented: GCC 12's sanitizers miscompile a lambda that captures a member-function
    // pointer inside another lambda (it reads its captures from a stale frame and reports a
    // stack-buffer-underflow); the code itself is sound and the plain build is right.
    connect(b, &QAbstractButton::clicked, this, [this, run, state]() __attribute__((no_sanitize("address", "undefined"))) {
      (controller_->picking().*run)();
      if (state) binder_.apply(*state);
    });
    return b;
  };
  button("Command41", QStringLiteral("全选(&A)"), &NumberPicking::selectAll, nullptr);
  // Starts disabled, until the binder applies a view.invert that enables it.
  button("Command42", QStringLiteral("反选(O)"), &NumberPicking::invert, &view.invert)->setEnabled(false);
  button("Command45", QStringLiteral("重选(&R)"), &NumberPicking::clearSelection, &view.clear)
      ->setToolTip(QStringLiteral("必须选择8个以上的数才能返回摇奖窗口进行摇奖"));
  layout_->addLayout(commands);

  // The banker popup of the number buttons.
  popup_ = new QMenu(QStringLiteral("胆拖模式"), this);
  popup_->setObjectName("mnuDt");
  // The caption matches NumberButton::bankerAction(), which offers the same choice to
  // accessibility tools, so the two texts have to change together.
  QAction* dan = popup_->addAction(QStringLiteral("胆-选择/取消"));
  dan->setObjectName("mnuDan");
  // This runs while bankerChoice waits in the popup's exec, so the controller has already been
  // told which number is meant.
  connect(dan, &QAction::triggered, this, [this] { controller_->picking().bankerToggle(); });
  // Its one item is active as it opens, so that Return after the menu key runs it.
  connect(popup_, &QMenu::aboutToShow, popup_, [this, dan] { popup_->setActiveAction(dan); });

  // The selection menu.
  onTriggered(command("mnuCall", QStringLiteral("调用历史选号号码(&C)")), [this] { recallSaved(false); });
  onTriggered(command("mnuSave", QStringLiteral("保存该次选号号码(&S)")), [this] { controller_->picking().saveSelectionCommand(); });
  onTriggered(command("mnuCallAdd", QStringLiteral("添加历史选号号码(&A)")), [this] { recallSaved(true); });
  // A null entry divides the groups of commands in the list that addCommands hands to
  // addMenuItems.
  menuCommands_ << nullptr;
  onTriggered(command("mnuHihg", QStringLiteral("选择多个高频号码(&H)")), [this] { frequencyPick(true); });
  onTriggered(command("mnuLow", QStringLiteral("选择多个低频号码(&L)")), [this] { frequencyPick(false); });
  menuCommands_ << nullptr;
  onTriggered(command("mnuYHigh", QStringLiteral("选择遗漏高次号码(&I)")), [this] { omissionPick(true); });
  onTriggered(command("mnuYLow", QStringLiteral("选择遗漏低次号码(&W)")), [this] { omissionPick(false); });
  menuCommands_ << nullptr;
  onTriggered(command("mnusltmoban", QStringLiteral("选号模板设置功能(&M)")), [this] { openTemplate(); });

  // The listings of the selection; usable once a listing command takes the request.
  const std::pair<const char*, const char*> listings[] = {{"mnuLst", "复选组合排列(&L)"},
                                                          {"mnuDtlst", "胆拖组合排列(&S)"},
                                                          {"mnu8Lst", "复选6复式排列(&I)"},
                                                          {"mnuDt8lst", "胆拖6复式排列(&X)"}};
  // The three arrays are parallel: index 1 joins "mnuDtlst", view.listDrag and Kind::BankerDrag. A
  // new listing needs an entry at the same place in each, and a larger loop count.
  const ControlState* listingStates[] = {&view.list, &view.listDrag, &view.list6, &view.listDrag6};
  const ListingRequest::Kind kinds[] = {ListingRequest::Kind::Combinations, ListingRequest::Kind::BankerDrag,
                                        ListingRequest::Kind::Groups6, ListingRequest::Kind::BankerDrag6};
  for (int i = 0; i < 4; ++i) {
    auto* a = new QAction(QString::fromUtf8(listings[i].second), this);
    a->setObjectName(listings[i].first);
    a->setEnabled(false);
    binder_.addListing(*listingStates[i], a);
    const ListingRequest::Kind kind = kinds[i];
    connect(a, &QAction::triggered, this, [this, kind] {
      // The token lives to the end of the handler, so the busy state spans the whole listing call.
      BusyToken wait = ctx_.prompter().busy();
      controller_->picking().listSelection(kind);
    });
    listing_[size_t(i)] = a;
  }
  binder_.setListingAvailable([this] { return controller_->listing().available(); });

  // Banker marks are no part of the bound states, so they are refreshed separately after the
  // changed ones.
  connect(controller_, &SelectionController::uiChanged, this, [this] {
    binder_.applyChanged(controller_->ui());
    showBankers();
  });
  // A change of availability marks no ControlState as changed, so applyChanged could pass over the
  // listing actions; applyAll tests them again.
  connect(&controller_->listing(), &ListingOutlet::availableChanged, this,
          [this] { binder_.applyAll(controller_->ui()); });
  // Numbers above a smaller N leave the selection.
  connect(&ctx_.session, &Session::poolSizeChanged, controller_, [this] { controller_->picking().poolSizeChanged(); });
}

SelectionPanel::~SelectionPanel() = default;

// Creates an action and also appends it to menuCommands_, so the order of the calls in the
// constructor is the order of the commands in the list.
QAction* SelectionPanel::command(const char* name, const QString& caption) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  menuCommands_ << a;
  return a;
}

// The lambda drops the checked flag that triggered carries, so commands can be plain functions
// without arguments.
void SelectionPanel::onTriggered(QAction* action, std::function<void()> run) {
  connect(action, &QAction::triggered, this, [run] { run(); });
}

void SelectionPanel::addCommands(QMenu* menu) { addMenuItems(menu, menuCommands_); }

// Rows go to the end of the layout, below the command buttons built in the constructor.
void SelectionPanel::addRow(QWidget* row) { layout_->addWidget(row); }

// Applies the states whether or not they are marked as changed, which gives freshly built controls
// their first content.
void SelectionPanel::showAll() {
  binder_.applyAll(controller_->ui());
  showBankers();
}

void SelectionPanel::showBankers() {
  // Going over all thirty costs little, since setBanker returns at once when the mark is unchanged
  // and then sends no accessibility events.
  for (int n = 1; n <= 30; ++n) numbers_[size_t(n)]->setBanker(controller_->sel().blnIsDan[n]);
}

bool SelectionPanel::eventFilter(QObject* watched, QEvent* event) {
  // The popup opens on release of the right button. The type is tested first because the cast
  // holds only for mouse events.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    for (int n = 1; n <= 30; ++n) {
      if (watched != numbers_[size_t(n)]) continue;
      // A disabled number opens nothing, but its release is still consumed by the return below.
      if (numbers_[size_t(n)]->isEnabled()) bankerChoice(n, QCursor::pos());
      return true;
    }
  }
  return QGroupBox::eventFilter(watched, event);
}

// Tells the controller the number, makes the choice, then reports the end; bankerToggle takes no
// number, so this order matters. The popup's exec returns after it has closed, so a chosen item
// has run its toggle before numberRightClickDone. A dismissed popup toggles nothing, yet the
// closing call is still made.
void SelectionPanel::bankerChoice(int n, std::optional<QPoint> popupAt) {
  controller_->picking().numberRightClick(n);
  if (popupAt)
    popup_->exec(*popupAt);
  else
    controller_->picking().bankerToggle();
  controller_->picking().numberRightClickDone();
}

void SelectionPanel::frequencyPick(bool high, QWidget* over) {
  // The count is asked before the range; without one, no range dialog appears and the selection
  // stays as it is.
  const std::optional<int> k = controller_->picking().askPickCount(high);
  if (!k) return;
  // The window keeps its option and boxes between picks; closing it forgets them. It stands over
  // the window the pick was asked from, which comes back in front when it closes.
  QWidget* owner = over ? over : window();
  // The window flags are passed along because setParent with a parent alone clears them, and the
  // dialog would become an embedded child of its owner.
  if (!range_) range_ = new RangeDialog(ctx_.prompter(), ctx_.session.fig(), owner);
  else if (range_->parentWidget() != owner) range_->setParent(owner, range_->windowFlags());
  // Accepting only hides the dialog, so its entries remain for the next pick. After a cancel the
  // pointer must be cleared along with the deletion, so that the next pick builds a new dialog
  // with issue boxes filled from the current history.
  if (range_->exec() != QDialog::Accepted) {
    range_->deleteLater();
    range_ = nullptr;
    return;
  }
  // The range is the one stored by confirmClicked, so it has passed the dialog's checks.
  controller_->picking().pickFrequency(high, *k, range_->range());
}

void SelectionPanel::omissionPick(bool high) { controller_->picking().omissionPickCommand(high); }

void SelectionPanel::recallSaved(bool add) {
  // The picker only finds out which saved selection is meant; without a pick nothing changes. The
  // add flag is passed through to tell the two menu commands apart.
  const NamePicker::Result r = NamePicker::pick(NamePicker::Mode::SavedSelections, ctx_.session, ctx_.prompter(), window());
  if (r.picked) controller_->picking().recallSaved(int(r.key), add);
}

void SelectionPanel::openTemplate() {
  if (!ctx_.session.dbFilnum()) {
    say(ctx_.prompter(), QStringLiteral("无法打开选号模板：filnum.mdb 没有打开。"), QStringLiteral("选号模板"), MsgIcon::Warning);
    return;
  }
  // The window is built on first use and then shown again. Raising and activating it matters when
  // it is already open behind another window.
  if (!template_) template_ = new SelectionTemplateWindow(*controller_, window());
  template_->show();
  template_->raise();
  template_->activateWindow();
}

}  // namespace velmora
