#pragma once
#include <QDialog>
#include <memory>

#include "engine/analysis/TrendGrid.h"

class QMenu;
class QTableView;

namespace velmora {

struct AppContext;

namespace analysis {
class GridSheetModel;

// The frame of every table trend grid: the grid its descriptor describes, built from a copy of
// the history when the window opens, and the popup whose item exports the grid to "Print.xlsx".
class TrendGridWindow : public QDialog {
  Q_OBJECT
 public:
  TrendGridWindow(AppContext& ctx, const TrendDescriptor& descriptor, QWidget* parent = nullptr);

  const TrendSheet& sheet() const { return *sheet_; }
  QTableView* grid() const { return grid_; }
  QMenu* popup() const { return mnuMlp_; }
  // "打印预览(&P)": the grid as a workbook.
  void mnuPrint_Click();

 private:
  AppContext& ctx_;
  std::shared_ptr<TrendSheet> sheet_;
  GridSheetModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QMenu* mnuMlp_ = nullptr;
};

}  // namespace analysis
}  // namespace velmora
