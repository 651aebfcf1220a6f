#include "ui/history/HistoryPanel.h"

#include <QAction>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "ui/widgets/MenuItems.h"
#include "app/Prompter.h"
#include "app/Session.h"
#include "ui/history/GamePicker.h"
#include "app/history/HistoryCommands.h"
#include "app/history/HistoryGridModel.h"
#include "app/history/HistoryText.h"

namespace velmora {

HistoryPanel::HistoryPanel(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  setObjectName("historyPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  buildEntry();
  buildButtons();
  buildGrid();
  buildCommands();
  Session& s = ctx_.session;
  connect(&s, &Session::historyChanged, this, [this] { refresh(true); });
  connect(&s, &Session::poolSizeChanged, this, [this] { refresh(false); });
  connect(&s, &Session::specialNumberChanged, plus_, &QWidget::setVisible);
  plus_->setVisible(s.blnEspeSL());
  refresh(true);
}

void HistoryPanel::buildEntry() {
  // The caption stands over the boxes: beside them it is cut on a laptop screen.
  label_ = new QLabel(QStringLiteral("在右输入1 期历史号码:"), this);
  label_->setObjectName("Label12_1");
  static_cast<QVBoxLayout*>(layout())->addWidget(label_);
  auto* entry = new QHBoxLayout;
  QFont entryFont(QStringLiteral("宋体"));
  entryFont.setPointSizeF(15.75);
  for (int i = 0; i < 5; ++i) {
    if (i == 4) {
      // The special number stands apart after a "+" in games that have one.
      plus_ = new QLabel(QStringLiteral("+"), this);
      plus_->setObjectName("lblPlus");
      plus_->setFont(entryFont);
      plus_->setVisible(false);
      entry->addWidget(plus_);
    }
    auto* box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("MaskEdBox1_%1").arg(i + 1));
    box->setInputMask(QStringLiteral("99;_"));
    box->setFont(entryFont);
    box->setToolTip(QStringLiteral("在此补充输入最新历史号码"));
    box->setMaximumWidth(QFontMetrics(entryFont).horizontalAdvance("000") + 12);
    box->setAccessibleName(QStringLiteral("第%1个号码").arg(i + 1));
    box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, [this, i] { boxChanged(i); });
    entry->addWidget(box);
    boxes_[size_t(i)] = box;
  }
  // The entry messages tell the player to start again with this command.
  abandon_ = new QPushButton(QStringLiteral("放弃输入"), this);
  abandon_->setObjectName("cmdAbandon");
  abandon_->setToolTip(QStringLiteral("清空五个输入框，从第1个号码重新输入"));
  connect(abandon_, &QPushButton::clicked, this, [this] { clearBoxes(); });
  entry->addWidget(abandon_);
  entry->addStretch(1);
  static_cast<QVBoxLayout*>(layout())->addLayout(entry);
}

void HistoryPanel::buildButtons() {
  auto* buttons = new QGridLayout;
  auto button = [&](const char* name, const QString& caption, const QString& tip, int row, int col) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    if (!tip.isEmpty()) b->setToolTip(tip);
    buttons->addWidget(b, row, col);
    return b;
  };
  read_ = button("cmdRead", QStringLiteral("读取所有历史文件(A)"), QStringLiteral("从历史号码文本文件中读取历史号"), 0, 0);
  append_ = button("Command4", QStringLiteral("读取历史最新文件(&N)"), QStringLiteral("从历史号码文本文件中读取历史号"), 0, 1);
  online_ = button("Command5", QStringLiteral("历史号码网上更新(&W)"), QString(), 1, 0);
  download_ = button("Command3", QStringLiteral("历史号码文件下载(&L)"), QString(), 1, 1);
  delete_ = button("Command44", QStringLiteral("删除最后一期历史(D)"), QString(), 2, 0);
  analysis_ = button("Command48", QStringLiteral("历史分析窗口(&Y)"), QString(), 2, 1);
  // Usable once there is a history: the main window follows it.
  analysis_->setEnabled(false);
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
}

void HistoryPanel::buildGrid() {
  grid_ = new QTableView(this);
  grid_->setObjectName("MSFlexGrid1");
  grid_->setAccessibleName(QStringLiteral("历史号码列表"));
  model_ = new HistoryGridModel(ctx_.session, grid_);
  grid_->setModel(model_);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab moves on to the next control; the arrows move between cells.
  grid_->setTabKeyNavigation(false);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setTabKeyNavigation(false);
  // Widths for the widest texts of each column: position, seven-digit issue, two-digit numbers.
  const QFontMetrics fm(grid_->font());
  grid_->setColumnWidth(0, fm.horizontalAdvance("32767") + 16);
  grid_->setColumnWidth(1, fm.horizontalAdvance("2002001") + 16);
  for (int c = 2; c < 7; ++c) grid_->setColumnWidth(c, fm.horizontalAdvance(QStringLiteral("5位")) + 16);
  // On a wide screen the numbers' columns share the panel instead of leaving it empty on the
  // right; the position and the issue keep the width their texts need.
  grid_->horizontalHeader()->setMinimumSectionSize(fm.horizontalAdvance(QStringLiteral("5位")) + 16);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  for (int c : {0, 1}) grid_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  editor_ = new QLineEdit(grid_->viewport());
  editor_->setObjectName("Text1");
  editor_->setAccessibleName(QStringLiteral("修改历史号码"));
  editor_->hide();
  editor_->installEventFilter(this);
  static_cast<QVBoxLayout*>(layout())->addWidget(grid_, 1);
  // The grid's height is settled only after the window is shown (and again by the window manager):
  // while the newest draw is to be in view, every new range scrolls to it again.
  QScrollBar* rows = grid_->verticalScrollBar();
  connect(rows, &QScrollBar::rangeChanged, this, [this, rows](int, int last) {
    if (newestInView_) rows->setValue(last);
  });
  connect(rows, &QScrollBar::actionTriggered, this, [this] { newestInView_ = false; });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    newestInView_ = newestInView_ && current.row() == model_->rowCount() - 1;
  });
}

QAction* HistoryPanel::command(const char* name, const QString& caption, std::function<void()> run) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  connect(a, &QAction::triggered, this, [run] { run(); });
  menuCommands_ << a;
  return a;
}

void HistoryPanel::buildCommands() {
  command("mnuLsApp", QStringLiteral("手工追加最新历史号码(&A)"), [this] { boxes_[0]->setFocus(); });
  deleteItem_ = command("mnuDelast", QStringLiteral("删除上次历史号码(&D)"), [this] { history::deleteLast(ctx_.prompter(), ctx_.session); });
  command("meuCln", QStringLiteral("清空历史号码列表(&C)"), [this] { history::clearAll(ctx_.prompter(), ctx_.session); });
  menuCommands_ << nullptr;
  command("mnuRed", QStringLiteral("整体读取历史号码文本(&R)"), [this] { read(true); });
  command("mnuRead", QStringLiteral("追加读取历史号码文本(D)"), [this] { read(false); });
  command("mnuEdit", QStringLiteral("选择修改历史号码文本(&E)"), [this] { editText(); });
  menuCommands_ << nullptr;
  command("mnuNew", QStringLiteral("历史号码文本下载更新(&N)"), [this] { downloadText(); });
  command("mnuNewol", QStringLiteral("历史号码网上在线更新(&L)"), [this] { downloadDatabase(); });

  connect(read_, &QPushButton::clicked, this, [this] { read(true); });
  connect(append_, &QPushButton::clicked, this, [this] { read(false); });
  connect(delete_, &QPushButton::clicked, this, [this] { history::deleteLast(ctx_.prompter(), ctx_.session); });
  connect(download_, &QPushButton::clicked, this, [this] { downloadText(); });
  connect(online_, &QPushButton::clicked, this, [this] { downloadDatabase(); });
}

void HistoryPanel::addCommands(QMenu* menu) { addMenuItems(menu, menuCommands_); }

void HistoryPanel::refresh(bool scrollToNewest) {
  const bool any = ctx_.session.fig().intFigCount > 0;
  delete_->setEnabled(any);
  deleteItem_->setEnabled(any);
  // While it is off, the tip says what turns it on.
  const QString noHistory = any ? QString() : QStringLiteral("还没有历史号码：输入或读取历史号码后可用");
  delete_->setToolTip(noHistory);
  deleteItem_->setToolTip(noHistory);
  // A full history takes no more draws: the prompt names no issue that the entry would refuse.
  label_->setText(ctx_.session.fig().intFigCount >= kMaxDraws
                      ? QStringLiteral("历史号码已满%1期，不能再输入").arg(kMaxDraws)
                      : QStringLiteral("在右输入%1 期历史号码:").arg(history::nextIssue(ctx_.session)));
  if (scrollToNewest && model_->rowCount() > 0) {
    hideEditor();
    setCurrent(model_->rowCount() - 1, 0);
    grid_->scrollToBottom();
    newestInView_ = true;
  }
}

bool HistoryPanel::eventFilter(QObject* watched, QEvent* event) {
  if (grid_ && watched == grid_ && event->type() == QEvent::KeyPress) return gridKey(static_cast<QKeyEvent*>(event));
  if (grid_ && watched == grid_->viewport() && event->type() == QEvent::MouseButtonPress) hideEditor();
  if (grid_ && watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // A double click on a cell edits it as Enter does.
    const QModelIndex index = grid_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (index.isValid() && index.column() >= 1) {
      grid_->setCurrentIndex(index);
      startEdit(model_->data(index).toString());
    }
    return true;
  }
  if (editor_ && watched == editor_ && event->type() == QEvent::KeyPress) {
    if (editorKey(static_cast<QKeyEvent*>(event))) return true;
    // Every other key is the box's own (Ctrl+A, moves across its text, a modifier pressed alone):
    // one it ignores must not travel on to the grid, whose keys discard the box.
    editor_->event(event);
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    for (QLineEdit* box : boxes_)
      if (box && watched == box) entryLocked_ = false;  // a typed key releases the entry lock
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    for (QLineEdit* box : boxes_)
      if (box && watched == box) startAtFirstBlank(box);
  }
  return QWidget::eventFilter(watched, event);
}

void HistoryPanel::startAtFirstBlank(QLineEdit* box) {
  // Behind the mask's first blank no key can enter anything; a click there starts at that blank.
  if (box->hasSelectedText()) return;
  const int blank = box->displayText().indexOf(QLatin1Char('_'));
  if (blank >= 0 && box->cursorPosition() > blank) box->setCursorPosition(blank);
}

bool HistoryPanel::gridKey(QKeyEvent* key) {
  const int k = key->key();
  // Tab leaves the grid for the next control, as in every grid; the arrows move between cells.
  if (k == Qt::Key_Tab || k == Qt::Key_Backtab) return false;
  if (!model_ || model_->rowCount() == 0) return true;  // nothing to edit in an empty grid
  hideEditor();
  QModelIndex current = grid_->currentIndex();
  if (k == Qt::Key_Return || k == Qt::Key_Enter) {
    if (current.isValid() && current.column() >= 1) startEdit(model_->data(current).toString());
    return true;
  }
  if (key->text().size() == 1 && key->text()[0].isDigit()) {
    if (current.isValid() && current.column() >= 1) startEdit(key->text());
    return true;
  }
  // Movement keys move the cursor; any other character is swallowed.
  return !key->text().isEmpty() && key->text()[0].isPrint();
}

void HistoryPanel::moveColumn(bool left) {
  QModelIndex current = grid_->currentIndex();
  if (!current.isValid()) return;
  int column = current.column();
  if (left && column >= 2) --column;
  else if (!left && column < model_->columnCount() - 1) ++column;
  setCurrent(current.row(), column);
}

void HistoryPanel::setCurrent(int row, int column) {
  const QModelIndex index = model_->index(row, column);
  grid_->setCurrentIndex(index);
  grid_->scrollTo(index);
}

void HistoryPanel::startEdit(const QString& text) {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid() || current.column() < 1) return;
  editRow_ = current.row();
  editColumn_ = current.column();
  editor_->setFont(grid_->font());
  editor_->setGeometry(grid_->visualRect(current));
  editor_->setText(text);
  editor_->setCursorPosition(text.size());
  editor_->show();
  editor_->raise();
  editor_->setFocus();
}

void HistoryPanel::hideEditor() {
  if (editor_ && editor_->isVisible()) editor_->hide();
}

bool HistoryPanel::editorKey(QKeyEvent* key) {
  const int k = key->key();
  if (k == Qt::Key_Escape) {
    hideEditor();
    grid_->setFocus();
    return true;
  }
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
  if (!enter && !tab && k != Qt::Key_Up && k != Qt::Key_Down) return false;
  const bool shift = k == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
  const int row = editRow_, column = editColumn_;
  const history::EditResult result = history::commitCellEdit(ctx_.prompter(), ctx_.session, row + 1, column, editor_->text());
  if (result == history::EditResult::Refused) {
    editor_->setFocus();
    return true;  // the box stays open for a correction
  }
  hideEditor();
  grid_->setFocus();
  // After an issue edit the cursor ends on the newest draw, as the renumbering walked there.
  int newRow = column == 1 && result == history::EditResult::Ok ? model_->rowCount() - 1 : row;
  if (k == Qt::Key_Up && newRow > 0) --newRow;
  if (k == Qt::Key_Down && newRow + 1 < model_->rowCount()) ++newRow;
  setCurrent(newRow, column);
  if (tab && column < model_->columnCount() - 1) moveColumn(shift);
  return true;
}

void HistoryPanel::boxChanged(int i) {
  if (clearing_) return;
  QLineEdit* box = boxes_[i];
  if (i == 4 && !entryLocked_) {
    std::array<QString, 5> texts;
    for (int b = 0; b < 5; ++b) texts[b] = boxes_[b] ? boxes_[b]->displayText() : QString();
    switch (history::manualEntry(ctx_.prompter(), ctx_.session, texts)) {
      case history::EntryOutcome::Appended:
        entryLocked_ = true;
        clearBoxes();
        return;
      case history::EntryOutcome::Refused:
        return;
      default:
        break;
    }
  }
  if (i < 4 && box->displayText().size() > 1 && box->displayText()[1] != '_' && boxes_[i + 1])
    boxes_[i + 1]->setFocus();
  ctx_.session.setPicCurrent(false);
}

void HistoryPanel::clearBoxes() {
  clearing_ = true;
  for (QLineEdit* box : boxes_)
    if (box) box->clear();
  clearing_ = false;
  if (boxes_[0]) boxes_[0]->setFocus();
}

void HistoryPanel::read(bool whole) {
  if (whole ? history::wholeRead(ctx_.prompter(), ctx_.session) : history::appendRead(ctx_.prompter(), ctx_.session)) entryLocked_ = true;
}

void HistoryPanel::editText() {
  const QString path = historyTextPath(ctx_.session.strUser());
  ctx_.prompter().message(
      QStringLiteral("您将修改该用户原来读取历史号码文件的时候所生成的默认历史号码文本，文件名为：“") + path +
          QStringLiteral("”修改之后如果需要加载到软件里面请使用“读取历史”功能！"),
      history::texts::kEditTitle, MsgIcon::None);
  if (QFileInfo::exists(path)) {
    if (!ctx_.openFile || !ctx_.openFile(path))
      say(ctx_.prompter(), history::texts::kEditNoProgram.arg(QDir::toNativeSeparators(path)), history::texts::kEditTitle,
          MsgIcon::Warning);
    return;
  }
  if (confirm(ctx_.prompter(), history::texts::kEditMissing, history::texts::kEditMissingTitle, MsgIcon::None)) read(true);
}

void HistoryPanel::downloadText() {
  if (history::downloadText(ctx_.prompter(), ctx_.settings, ctx_.session, [this] { return frmLstUrl::pick(window()); })) entryLocked_ = true;
}

void HistoryPanel::downloadDatabase() {
  // A history of another game brings its N with it; the windows follow the session's N.
  if (!history::downloadDatabase(ctx_.prompter(), ctx_.settings, ctx_.session, [this] { return frmLstUrl::pick(window()); })) return;
  entryLocked_ = true;
  refresh(true);
}

}  // namespace velmora
