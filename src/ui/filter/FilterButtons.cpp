#include "ui/filter/FilterButtons.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/filter/FilterSettings.h"


namespace velmora::filter {

StepOption::StepOption(const QString& caption, QWidget* parent) : CommandOption(caption, parent) {
  // The keyboard, an accessibility tool's press or toggle, click(): the mouse never clicks it.
  connect(this, &QAbstractButton::clicked, this, &StepOption::run);
}

void StepOption::setRecordable(bool on) {
  recordable_ = on;
  disconnect(this, &QWidget::customContextMenuRequested, this, nullptr);
  setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
  if (on) connect(this, &QWidget::customContextMenuRequested, this, [this] { emit recordRequested(); });
}

void StepOption::markRun() {
  hasRun_ = true;
  setStyleSheet(QStringLiteral("color: rgb(0,0,255);"));
}

// The press runs the command and leaves the button up, so that its release clicks nothing: a
// window the command opened may take that release, and no half-made click is left behind it.
void StepOption::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // The context menu event that follows a right press records.
  if (event->button() == Qt::RightButton && recordable_) return;
  emit run();
}

EventHook::EventHook(QObject* watched, Handler handler) : QObject(watched), handler_(std::move(handler)) {
  watched->installEventFilter(this);
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) { return handler_(watched, event); }

namespace {

using KeyRule = std::function<bool(QChar key, QStringView before, QStringView after)>;

void filterTypedKeys(QLineEdit* box, KeyRule accepts) {
  new EventHook(box, [box, accepts = std::move(accepts)](QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    if (typed.isEmpty() || !typed[0].isPrint() || (key->modifiers() & Qt::ControlModifier)) return false;
    // The key replaces the selection, or goes in at the cursor.
    const QString text = box->text();
    const qsizetype at = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    const QString before = text.left(at);
    const QStringView after = QStringView(text).mid(at + box->selectedText().size());
    for (qsizetype i = 0; i < typed.size(); ++i)
      if (!accepts(typed[i], before + typed.left(i), after)) {
        QApplication::beep();
        return true;
      }
    return false;
  });
}

}  // namespace

void filterKeys(QLineEdit* box, bool (*accepts)(QChar)) {
  filterTypedKeys(box, [accepts](QChar key, QStringView, QStringView) { return accepts(key); });
}

void filterKeys(QLineEdit* box, bool (*accepts)(QChar key, QStringView before, QStringView after)) {
  filterTypedKeys(box, accepts);
}

QObject* onFocusOut(QLineEdit* box, std::function<void()> handler) {
  return new EventHook(box, [handler = std::move(handler)](QObject*, QEvent* event) {
    if (event->type() == QEvent::FocusOut) handler();
    return false;
  });
}

QPushButton* commandButton(const char* name, const QString& caption, const QString& tip, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(tip);
  b->setAutoDefault(false);
  return b;
}

QRadioButton* optionButton(const char* name, const QString& caption, QWidget* parent) {
  auto* r = new OptionButton(caption, parent);
  r->setObjectName(QLatin1String(name));
  return r;
}

QGroupBox* optionPair(const QString& caption, QRadioButton* first, QRadioButton* second, QWidget* parent) {
  auto* g = new QGroupBox(caption, parent);
  first->setParent(g);
  second->setParent(g);
  auto* l = new QVBoxLayout(g);
  l->addWidget(first);
  l->addWidget(second);
  return g;
}

void setUpCombinationGrid(QTableView* grid, const QString& accessibleName) {
  grid->setObjectName(QStringLiteral("MSFlexGrid1"));
  grid->setAccessibleName(accessibleName);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
  // The number columns ("1位" .. "6位") as narrow as their headings, the others as wide as the
  // longest ("号码索引"), so that the whole row shows without scrolling sideways.
  QHeaderView* header = grid->horizontalHeader();
  const QFontMetrics metrics = header->fontMetrics();
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 6;
  const int narrow = std::max(metrics.horizontalAdvance(QStringLiteral("6位")), grid->fontMetrics().horizontalAdvance(QStringLiteral("00"))) + margins;
  const int wide = metrics.horizontalAdvance(QStringLiteral("号码索引")) + margins;
  header->setDefaultSectionSize(wide);
  QObject::connect(header, &QHeaderView::sectionCountChanged, header, [header, narrow, wide](int, int count) {
    static const QRegularExpression position(QStringLiteral("^\\d位$"));
    QAbstractItemModel* model = header->model();
    if (!model) return;
    for (int c = 0; c < count; ++c) {
      const QString heading = model->headerData(c, Qt::Horizontal).toString();
      header->resizeSection(c, position.match(heading).hasMatch() ? narrow : wide);
    }
  });
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab moves on to the next control; the arrows move between rows.
  grid->setTabKeyNavigation(false);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setWordWrap(false);
  // Tab leaves the list for the next control; the arrow keys move within it.
  grid->setTabKeyNavigation(false);
}

QLineEdit* pageBox(QWidget* parent) {
  auto* box = new QLineEdit(QStringLiteral("1"), parent);
  box->setObjectName(QStringLiteral("Text1"));
  box->setAccessibleName(QStringLiteral("页码"));
  box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
  filterKeys(box, pageBoxAcceptsKey);
  return box;
}

}  // namespace velmora::filter
