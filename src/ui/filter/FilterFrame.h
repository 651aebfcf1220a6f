#pragma once
#include <QDialog>
#include <QPointer>
#include <optional>

#include "app/Prompter.h"
#include "app/filter/FilterController.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "engine/filter/FilterSettings.h"
#include "ui/widgets/FrmPrint.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace velmora {
struct AppContext;
}

namespace velmora::filter {

class CombinationListModel;
class ConditionRegister;

// What the five- and six-number filter windows share: a modal view over the workspace's document
// of the mode's table, with its FilterController, its list model and its condition register. The
// frame runs the commands both windows offer alike (the conditions, paging, saved settings,
// printing and the close that writes first); a window builds its own layout from the pieces the
// frame makes and adds what only it has.
class FilterFrame : public QDialog {
  Q_OBJECT
 public:
  const FilterMode& mode() const { return mode_; }
  // nullptr once the workspace closed the document.
  FilterDocument* document() const { return document_; }
  // The register as the controls show it now.
  FilterSettings currentSettings() const;
  // Puts settings back into the controls (a restored setting, a browsed or replayed template
  // step); nothing runs.
  void applySettings(const FilterSettings& settings);
  // How prints leave the program; tests replace the printer check. Written files open through
  // the context's file opener.
  void setPrintOutput(PrintOutput output) { printOutput_ = std::move(output); }

  void done(int result) override;

 protected:
  // `helpPage` is the page F1 shows.
  FilterFrame(AppContext& ctx, const FilterMode& mode, FilterDocument* document, const QString& helpPage,
              QWidget* parent);

  // The register of the mode's conditions (`register_`); its step buttons run runCondition().
  void makeRegister();
  // The list `MSFlexGrid1` (the window sets its model).
  QTableView* makeGrid(QWidget* parent, const QString& accessibleName);
  // The page box `Text1` and 翻页 (`Command111`); returns the command.
  QPushButton* makePageControls(QWidget* parent);
  // 保存过滤设置 (`Command7`) and 调用过滤设置 (`Command6`).
  QPushButton* makeSaveCommand(QWidget* parent);
  QPushButton* makeRestoreCommand(QWidget* parent);
  // A command that runs a whole-list step.
  QPushButton* makeWholeListCommand(const char* name, const QString& caption, const QString& tip,
                                    void (*step)(CombinationTable&), QWidget* parent);
  // 打印预览 (`CmdPrint`).
  QPushButton* makePrintCommand(QWidget* parent);
  // The frames of the 逻辑和/逻辑或 and 保留/排除 pairs, 逻辑和 and 保留 chosen.
  QGroupBox* makeLogicChoice(const QString& caption, QWidget* parent);
  QGroupBox* makeKeepChoice(const QString& caption, QWidget* parent);

  // A condition's step; its button turns blue and selected when it ran.
  void runCondition(int k);
  void message(const QString& text, MsgIcon icon = MsgIcon::Warning);

  AppContext& ctx_;
  const FilterMode mode_;
  QPointer<FilterDocument> document_;
  FilterController* controller_ = nullptr;  // what the window's commands do
  CombinationListModel* model_ = nullptr;
  ConditionRegister* register_ = nullptr;
  QTableView* grid_ = nullptr;
  QLineEdit* page_ = nullptr;
  QRadioButton* keep_ = nullptr;      // Option1(0)
  QRadioButton* exclude_ = nullptr;   // Option1(1)
  QRadioButton* andLogic_ = nullptr;  // Option37(0)
  QRadioButton* orLogic_ = nullptr;   // Option37(1)

 private:
  // One button of a pair: its name, caption and where the frame keeps it.
  struct Choice {
    const char* name;
    QString caption;
    QRadioButton** button;
  };
  // A pair of option buttons in a frame, the first chosen.
  QGroupBox* makeChoice(const QString& caption, const Choice& first, const Choice& second, QWidget* parent);
  void showPage();
  void restoreSetting();
  void printList();

  bool closing_ = false;  // done() is waiting for the write or asking
  PrintOutput printOutput_;
  TableHold hold_;  // the table is this window's while it is open
};

// Opens a window of `mode` modally over `table` (rows just listed and written) or, with no table,
// over what the mode's table holds in the profile's workspace. A missing table or database tells
// the player so and opens nothing. The busy pointer of the command that opened it ends as it shows:
// the player works the window under the normal pointer.
template <class Window>
void openFilterFrame(AppContext& ctx, const FilterMode& mode, std::optional<CombinationTable> table, QWidget* parent) {
  FilterDocument* document = openModeDocument(ctx, mode, std::move(table));
  if (!document) return;
  Window window(ctx, mode, document, parent);
  Prompter::windowShows();
  window.exec();
}

}  // namespace velmora::filter
