#pragma once
#include <QWidget>
#include <vector>

#include "app/selection/SelectionTemplate.h"

class QListWidget;
class QTableWidget;

namespace velmora {

class SelectionController;

// frmSltnum "选号模板": builds the selection template and runs it on the main window's selection.
// Modeless, so the player can keep working in the main window.
class SelectionTemplateWindow : public QWidget {
  Q_OBJECT
 public:
  SelectionTemplateWindow(SelectionController& controller, QWidget* parent = nullptr);

  void addStep();     // "添加到模板(&A)"
  void deleteStep();  // "从模板删除(&D)"
  void runTemplate(); // "使用模板选号(&M)"
  void redraw();

  QListWidget* kinds() const { return list_; }
  QTableWidget* grid() const { return grid_; }

 private:
  SelectionController& controller_;
  QListWidget* list_ = nullptr;
  QTableWidget* grid_ = nullptr;
  std::vector<TemplateStep> steps_;
};

}  // namespace velmora
