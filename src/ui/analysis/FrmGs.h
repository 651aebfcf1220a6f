#pragma once
#include <QDialog>
#include <memory>

#include "engine/analysis/DrawGrid.h"

class QLabel;
class QMenu;
class QTableView;

namespace velmora {

struct AppContext;
class SelectionController;

namespace analysis {
class GridSheetModel;
}

// The follow matrix "历史变换统计": how often each number came up one draw (mode 0, follow) or
// two draws (mode 1, jump) after each number, the rows of the draw whose followers are the next
// draw with their sums, and a pick row. Any cell of a number's column picks that number, as on
// the analysis window.
class FrmGs : public QDialog {
  Q_OBJECT
 public:
  FrmGs(AppContext& ctx, SelectionController& selection, int mode, QWidget* parent = nullptr);

  const analysis::FollowSheet& sheet() const { return *sheet_; }
  QTableView* grid() const { return grid_; }
  analysis::GridSheetModel* model() const { return model_; }
  QMenu* bankerPopup() const { return mnuDt_; }
  // Picks the number of grid column `column` as a release of `button` there would.
  void pickColumn(int column, Qt::MouseButton button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void markPicks();

  SelectionController& selection_;
  std::shared_ptr<analysis::FollowSheet> sheet_;
  analysis::GridSheetModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QWidget* gridViewport_ = nullptr;
  QWidget* headerViewport_ = nullptr;
  QMenu* mnuDt_ = nullptr;
  int poolSize_ = 30;
};

}  // namespace velmora
