#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QPagedPaintDevice;

namespace velmora {

class Prompter;

// The frame of every chart window: shown centred over the window that opens it, it prints its
// image from a popup menu (right click, the menu key or Ctrl+P) onto the default printer, or into
// a PDF file the player names when there is no printer.
class ChartFrame : public QDialog {
  Q_OBJECT
 public:
  ChartFrame(Prompter& prompter, QWidget* parent);
  ~ChartFrame() override;

  // Prints the window's image onto `device` (a printer, a PDF file's pages); the cause of a
  // failure, or an empty text.
  QString printTo(QPagedPaintDevice& device);
  // The print command. A failure is told with its cause.
  void printWindow();
  // Whether a printer is installed; tests replace it.
  std::function<bool()> hasPrinter;

 protected:
  Prompter& prompter() const { return prompter_; }
  // Tells a screen reader what `chart` plots: its values, one a line, as its description (what
  // `none` says when it plots nothing), and names the parts of the chart a reader reaches after it.
  static void tellValues(QWidget* chart, const QStringList& values, const QString& none);
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  Prompter& prompter_;
  QMenu* menu_ = nullptr;
  QAction* print_ = nullptr;
};

}  // namespace velmora
