#pragma once
#include <QString>

class QWidget;

namespace velmora {

// Escape closes `window` (a tool window that is not a dialog box), as it closes every dialog box.
void closeOnEscape(QWidget* window);

// The help page (a file of the shipped help pages, "filter.html") that F1 opens in `window`.
void setHelpPage(QWidget* window, const QString& page);

// The help page `window` names, or that of the nearest window it lies over; "index.html" when none does.
QString helpPageOf(const QWidget* window);

// From now on F1 in any window of the program opens the help at that window's page, over that
// window, so that it can be read while a modal window is up. Installing it again changes nothing.
void installHelpKey();

}  // namespace velmora
