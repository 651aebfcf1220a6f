#pragma once
#include "app/Prompter.h"
#include <QDialog>
#include <memory>

#include "app/selection/SavedNames.h"

class QTableWidget;
class QMenu;

namespace velmora {

class Session;

// The name picker: lists the saved selections of SAVE (frmnmFind) or the saved filter settings of
// Canshu (frmFind); a double-click picks a row, the right-click menu renames or deletes the row
// last clicked (the saved names themselves do the work and ask). One window, two modes.
class NamePicker : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { SavedSelections, FilterSettings };

  struct Result {
    bool picked = false;
    qint64 key = 0;  // Idx of a saved selection, row id of a filter setting
    QString name;
  };

  // Lists the rows of the session's numsave.mdb or filnum.mdb.
  NamePicker(Mode mode, Session& session, Prompter& prompter, QWidget* parent = nullptr);
  ~NamePicker() override;

  // Shows the picker modally and returns what was picked (nothing when it was closed).
  static Result pick(Mode mode, Session& session, Prompter& prompter, QWidget* parent = nullptr);

  Result result() const { return result_; }
  void reload();
  void pickRow(int row);    // a double-click on that row
  void deleteCurrent();     // "删除(&D)"
  void renameCurrent();     // "改名(&N)"
  QTableWidget* grid() const { return grid_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Shows the rows the saved names hold.
  void showRows();
  void setWidths();
  int currentDataRow() const;

  Mode mode_;
  QTableWidget* grid_ = nullptr;
  QMenu* menu_ = nullptr;
  SavedNames names_;
  Result result_;
};

}  // namespace velmora
