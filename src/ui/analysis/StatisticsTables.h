#pragma once
#include <QDialog>

#include "app/analysis/StatisticsModels.h"

class QMenu;
class QStandardItemModel;
class QTableView;

namespace velmora {

struct AppContext;

namespace analysis {

// Every draw with all its statistics; a double click on a column sorts the list by it, the popup
// menu exports the list as it is sorted.
class FrmJcsarr : public QDialog {
  Q_OBJECT
 public:
  FrmJcsarr(AppContext& ctx, QWidget* parent = nullptr);
  QTableView* grid() const { return grid_; }
  ParameterListModel* model() const { return model_; }
  QMenu* popup() const { return popup_; }

  void sortBy(int column);
  // The popup's "打印预览(&P)": the list into "Print.xlsx", opened with the desktop's program.
  void exportList();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppContext& ctx_;
  ParameterListModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QMenu* popup_ = nullptr;
};

// How often numbers were drawn together: the pair counts, or for one number the counts of the
// pairs drawn with it. The popup menu switches between them.
class FrmXg : public QDialog {
  Q_OBJECT
 public:
  FrmXg(AppContext& ctx, QWidget* parent = nullptr);
  QTableView* grid() const { return grid_; }
  QMenu* popup() const { return popup_; }

  void XG2();
  void XG3();

 private:
  AppContext& ctx_;
  CountMatrixModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QMenu* popup_ = nullptr;
};

// Means, variances and moments of each position beside the game's ideal means.
class FrmGl : public QDialog {
  Q_OBJECT
 public:
  FrmGl(AppContext& ctx, QWidget* parent = nullptr);
  QTableView* grid() const { return grid_; }

 private:
  QStandardItemModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
};

}  // namespace analysis
}  // namespace velmora
