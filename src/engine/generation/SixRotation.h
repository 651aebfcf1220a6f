#pragma once
#include <QString>
#include <QStringList>

#include "domain/TicketList.h"

namespace velmora {

// The six-number rotation list: the groups of a six-number wheel over the chosen numbers, shown
// five to a grid row and printed, never stored.

// One six-number group costs 12 yuan (six bets of 2).
inline constexpr qint64 kSixGroupPrice = 12;
// Lines to a row of the list's grid, and entries to a line of its direct printout.
inline constexpr int kRotationLinesPerRow = 5;

// The text of each group: for each number, in the order the wheel row gives them, a blank and the
// number as two digits (" 01 05 12 18 23 30").
QStringList rotationLines(const TicketList& groups);

// What the list costs: the groups times 12, then "圆".
QString rotationCost(qsizetype lineCount);

// Rows of the grid for `lineCount` lines: one row for every five lines begun, and one row when
// there is none.
int rotationGridRows(qsizetype lineCount);

// The lines of the direct printout: entries "<i>" (i zero-padded to the digits of the line count),
// the line and two blanks, five to a printed line. Entries past the last line are empty and fill
// the last printed line up to five; nothing is printed for a list without lines.
QStringList directPrintLines(const QStringList& lines);

}  // namespace velmora
