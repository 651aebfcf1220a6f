#pragma once
#include <QAccessibleWidget>
#include <optional>

#include "ui/widgets/WholeBoxButtons.h"

class QAbstractButton;

namespace velmora {

// What an accessibility tool sees of a checkable button that runs a command when clicked: named by
// its caption, checked as it shows, and both of its actions, press and toggle, click it, so the
// program's own handling runs (Qt's own interface of an option would only toggle the mark).
class ClickingButtonAccessible : public QAccessibleWidget {
 public:
  ClickingButtonAccessible(QAbstractButton* button, QAccessible::Role role);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;
  QStringList keyBindingsForAction(const QString& action) const override;

 protected:
  QAbstractButton* button() const;
};

// An option button that runs a command when it is clicked (the filter window's conditions and
// super filters); the one that ran last is shown selected. Arrow keys only move the focus past
// it. Assistive tools see it through ClickingButtonAccessible, which reports its whole box. A
// double click runs the command once, as one click: a filter step run twice would leave nothing
// for 过滤复位 to bring back.
class CommandOption : public OptionButton {
  Q_OBJECT
 public:
  explicit CommandOption(const QString& caption, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* e) override;

 private:
  std::optional<quint64> pressedAt_;  // the time of its last press
};

// An option of one choice (the options of it under one parent) whose choosing runs at its click:
// a CommandOption that the arrow keys choose, and so click, as they move along the choice, and
// that an assistive tool's press or toggle chooses by a click as well. Tab and Shift+Tab into the
// choice land on its checked option, as into every choice.
CommandOption* choiceOption(const QString& name, const QString& caption, QWidget* parent);

}  // namespace velmora
