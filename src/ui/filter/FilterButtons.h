#pragma once
#include <QObject>
#include <QRadioButton>

#include "ui/widgets/CommandOption.h"
#include <functional>

class QEvent;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velmora::filter {

// An option button of the filter window that runs its command as soon as a mouse button goes
// down on it (any button), and when the keyboard or an accessibility tool clicks it. A button
// that records template steps leaves the right button to its context menu instead.
class StepOption : public CommandOption {
  Q_OBJECT
 public:
  explicit StepOption(const QString& caption, QWidget* parent = nullptr);
  // The right button and the menu key then ask for a recording (`recordRequested`).
  void setRecordable(bool on);
  // The caption of a command that has run stays blue until the window closes.
  void markRun();
  bool hasRun() const { return hasRun_; }

 Q_SIGNALS:
  void run();
  void recordRequested();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool recordable_ = false;
  bool hasRun_ = false;
};

// Runs `handler` for every event of the watched object; the event is eaten when it returns true.
class EventHook : public QObject {
 public:
  using Handler = std::function<bool(QObject* watched, QEvent* event)>;
  EventHook(QObject* watched, Handler handler);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Handler handler_;
};

// Lets only the characters `accepts` allows into a box; any other typed character is dropped
// with a beep. Editing keys (Backspace, arrows, Delete) always pass.
void filterKeys(QLineEdit* box, bool (*accepts)(QChar));
// The same, for a rule that also reads the box's text on either side of where the key goes.
void filterKeys(QLineEdit* box, bool (*accepts)(QChar key, QStringView before, QStringView after));

// Runs `handler` when the box loses the focus; returns the hook, which a handler that reaches
// beyond the box deletes before that goes.
QObject* onFocusOut(QLineEdit* box, std::function<void()> handler);

// The controls both filter windows (five- and six-number) build alike.
// A command button of the window: named, with its tip; Enter in a box never presses it.
QPushButton* commandButton(const char* name, const QString& caption, const QString& tip, QWidget* parent);
// An option button of a pair.
QRadioButton* optionButton(const char* name, const QString& caption, QWidget* parent);
// A frame holding a pair of option buttons, one under the other.
QGroupBox* optionPair(const QString& caption, QRadioButton* first, QRadioButton* second, QWidget* parent);
// The list `MSFlexGrid1`: rows selected whole, not editable, headed by the model, its columns as
// wide as "号码索引", Tab leaving it.
void setUpCombinationGrid(QTableView* grid, const QString& accessibleName);
// The page box `Text1` ("1"): digits and Backspace only.
QLineEdit* pageBox(QWidget* parent);

}  // namespace velmora::filter
