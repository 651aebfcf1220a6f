#pragma once
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace velmora::test {

// Plays `how` on the list `list` as the player does, step by step (steps apart by ", "):
// "open" clicks the list's arrow; "click TEXT" moves the pointer onto the entry TEXT of the open
// list and clicks it, "point TEXT" only moves it there; "Alt+Down", "Down", "Up", "Return" and "Escape" are keys, pressed on what
// has the focus (the open list's entries, or the list itself while closed). False, with `why`
// told, when a step could not be played.
inline bool playOnList(QComboBox* list, const QString& how, QString* why) {
  for (const QString& step : how.split(QStringLiteral(", "))) {
    if (step == QLatin1String("open")) {
      QStyleOptionComboBox opt;
      opt.initFrom(list);
      opt.editable = list->isEditable();
      opt.subControls = QStyle::SC_All;
      const QRect arrow = list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, list);
      QTest::mouseClick(list, Qt::LeftButton, {}, arrow.center());
      if (!QTest::qWaitForWindowExposed(list->view()->window())) return *why = QStringLiteral("the list did not open"), false;
    } else if (step.startsWith(QLatin1String("click ")) || step.startsWith(QLatin1String("point "))) {
      QAbstractItemView* entries = list->view();
      const int row = list->findText(step.mid(6));
      if (row < 0 || !entries->isVisible()) return *why = step + QStringLiteral(": no such entry in sight"), false;
      QWidget* viewport = entries->viewport();
      const QPoint at(viewport->width() / 2, entries->visualRect(list->model()->index(row, list->modelColumn())).center().y());
      // As the pointer passes over the entries (a move QTest makes is not always delivered).
      QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &move);
      if (step.startsWith(QLatin1String("click "))) QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    } else {
      static const QStringList keys = {"Alt+Down", "Down", "Up", "Return", "Escape"};
      static const Qt::Key codes[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Escape};
      const auto key = keys.indexOf(step);
      QWidget* at = QApplication::focusWidget();
      if (key < 0 || !at) return *why = step + QStringLiteral(": no such key, or nothing in focus"), false;
      QTest::keyClick(at, codes[key], key == 0 ? Qt::AltModifier : Qt::NoModifier);
      if (key == 0 && !QTest::qWaitForWindowExposed(list->view()->window()))
        return *why = QStringLiteral("Alt+Down did not open the list"), false;
    }
  }
  return true;
}

}  // namespace velmora::test
