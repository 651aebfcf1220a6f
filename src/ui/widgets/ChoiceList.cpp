#include "ui/widgets/ChoiceList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace velmora {

namespace {

// The choice shown is the list's value and also its text, which is what a screen reader on this
// platform reads of a list that keeps its name.
class ChoiceListAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ChoiceListAccessible(ChoiceList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Value) return QAccessibleWidget::text(t);
    return shown();
  }

  // The text: read only, without a cursor or a selection of its own.
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override { return shown().mid(startOffset, endOffset - startOffset); }
  int characterCount() const override { return int(shown().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = popupShown();
    return s;
  }

  // The list of entries, as a screen reader walks it, and the editor of an editable list.
  int childCount() const override { return list()->lineEdit() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    QObject* c = index == 0 ? static_cast<QObject*>(list()->entries()) : index == 1 ? list()->lineEdit() : nullptr;
    return c ? QAccessible::queryAccessibleInterface(c) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (const QAbstractItemView* entries = list()->madeEntries(); entries && child->object() == entries) return 0;
    return list()->lineEdit() && child->object() == list()->lineEdit() ? 1 : -1;
  }

  QStringList actionNames() const override {
    if (!list()->isEnabled()) return QAccessibleWidget::actionNames();
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return QAccessibleWidget::doAction(action);
    if (!list()->isEnabled()) return;
    if (popupShown()) list()->hidePopup();
    else list()->showPopup();
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == showMenuAction() || action == pressAction()) return {QStringLiteral("Alt+Down")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  ChoiceList* list() const { return static_cast<ChoiceList*>(widget()); }
  bool popupShown() const {
    const QAbstractItemView* entries = list()->madeEntries();
    return entries && entries->isVisible();
  }
  QString shown() const {
    return list()->isEditable() || list()->currentIndex() >= 0 ? list()->currentText() : list()->placeholderText();
  }
};

QAccessibleInterface* choiceListFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("velmora::ChoiceList"))
    if (auto* list = qobject_cast<ChoiceList*>(object)) return new ChoiceListAccessible(list);
  return nullptr;
}

}  // namespace

ChoiceList::ChoiceList(QWidget* parent) : QComboBox(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(choiceListFactory);
    return true;
  }();
  Q_UNUSED(installed);
  connect(this, &QComboBox::currentIndexChanged, this, &ChoiceList::selectChosen);
}

void ChoiceList::showPopup() {
  watchEntries();
  QComboBox::showPopup();
}

// The entries' list keeps the chosen one selected while closed too, as a screen reader reads it;
// the pointer passing over the open list moves the selection. Its current entry stays: the popup
// chooses that one once closed, at a click or Return.
void ChoiceList::hidePopup() {
  QComboBox::hidePopup();
  selectChosen();
}

QAbstractItemView* ChoiceList::entries() {
  const bool made = madeEntries();
  QAbstractItemView* list = view();
  watchEntries();
  if (!made) selectChosen();
  return list;
}

void ChoiceList::watchEntries() {
  connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ChoiceList::chooseSelected,
          Qt::UniqueConnection);
}

// The pointer over the open list and the keys in it move the current entry along with the
// selection, and the popup chooses it at the click or Return; an assistive tool's action on an
// entry selects it (beside the chosen one, in a closed list) and moves nothing else: that entry is
// then chosen. In a closed list nothing else selects an entry but the chosen one.
void ChoiceList::chooseSelected(const QItemSelection& added) {
  QAbstractItemView* list = madeEntries();
  const QModelIndexList entries = added.indexes();
  if (entries.size() != 1) {
    // The chosen entry's own toggle takes it out of the selection: it stays chosen.
    if (!list->isVisible() && !list->selectionModel()->hasSelection()) selectChosen();
    return;
  }
  const QModelIndex entry = entries.first();
  if (entry.row() == currentIndex()) return;
  if (list->isVisible()) {
    if (entry == list->currentIndex()) return;
    hidePopup();
  }
  const int row = entry.row();
  setCurrentIndex(row);
  emit activated(row);
  emit textActivated(itemText(row));
}

// QComboBox makes its popup, and the list of entries in it, only when it is first asked for them;
// until then the list holds no child view.
QAbstractItemView* ChoiceList::madeEntries() const { return findChild<QAbstractItemView*>(); }

void ChoiceList::selectChosen() {
  QAbstractItemView* list = madeEntries();
  QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
  if (!selection) return;
  if (currentIndex() < 0) selection->clearSelection();
  else selection->select(model()->index(currentIndex(), modelColumn(), rootModelIndex()), QItemSelectionModel::ClearAndSelect);
}

}  // namespace velmora
