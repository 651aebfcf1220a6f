#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>

#include "ui/widgets/FrmPrint.h"

class QPrinter;
class QTableView;

namespace velmora {

struct AppContext;
class RotationListModel;

// The six-number rotation list ("旋转排列"): the groups of a six-number wheel over the chosen
// numbers, five to a grid row, with what they cost. It prints them through the print preview of
// the combination lists, or straight onto the system's printer.
class AganFRote : public QDialog {
  Q_OBJECT
 public:
  // `lines` are the groups' texts (rotationLines), in the wheel's order.
  AganFRote(AppContext& ctx, QStringList lines, QWidget* parent = nullptr);

  const QStringList& lines() const;
  // How printed lists leave the program; tests replace the printer check and the opener.
  void setPrintOutput(PrintOutput output) { printOutput_ = std::move(output); }
  // Sets up the printer of the direct printout before it prints (tests print into a file).
  void setDirectPrinterSetup(std::function<void(QPrinter&)> setup) { setupPrinter_ = std::move(setup); }

 private:
  void printPreview();
  void printDirectly();

  AppContext& ctx_;
  RotationListModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  PrintOutput printOutput_;
  std::function<void(QPrinter&)> setupPrinter_;
};

}  // namespace velmora
