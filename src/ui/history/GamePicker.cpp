/*
 * Offers the names from downloadGames() in a modal list and returns the chosen row as an index
 * into them, unless a picker set beforehand answers instead.
 */
#include "ui/history/GamePicker.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "engine/history/HistoryDownload.h"

namespace velmora {

namespace {
std::function<int()>& pickerOverride() {
  static std::function<int()> f;
  return f;
}
}  // namespace

frmLstUrl::frmLstUrl(QWidget* parent) : QDialog(parent) {
  setObjectName("frmLstUrl");
  setWindowTitle(QStringLiteral("历史号码系统文件列表(双击选中)"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("List1");
  list_->addItems(downloadGames());
  // No row is current and the signals are connected only below, so filling the list picks nothing.
  list_->setCurrentRow(-1);
  layout->addWidget(list_);
  resize(320, 420);
  auto take = [this](int row) {
    if (row < 0) return;
    // Stored before accept() ends exec(), after which pick() reads it: the third game gives 2.
    picked_ = row;
    accept();
  };
  connect(list_, &QListWidget::itemClicked, this, [this, take](QListWidgetItem* item) { take(list_->row(item)); });
  // A keyboard move selects as a click does (focus alone only sets the current row, unselected).
  connect(list_, &QListWidget::itemSelectionChanged, this, [this, take] {
    // Clearing the selection signals too, with no first item to take.
    const auto items = list_->selectedItems();
    if (!items.isEmpty()) take(list_->row(items.first()));
  });
}

int frmLstUrl::pick(QWidget* parent) {
  if (pickerOverride()) return pickerOverride()();
  frmLstUrl dialog(parent);
  dialog.exec();
  return dialog.picked();
}

// An empty function tests false in pick(), so passing one brings the modal list back.
void frmLstUrl::setPickerOverride(std::function<int()> picker) { pickerOverride() = std::move(picker); }

}  // namespace velmora
