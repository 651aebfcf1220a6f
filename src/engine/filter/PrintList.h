#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "domain/TicketList.h"

namespace velmora {

// The printed form of a ticket list: the issue the tickets are for ("购买期数:2024001"), the
// tickets as numbered entries `perLine` to a line, and the time of printing. Entry numbers are
// zero-padded to the digits of the entry count ("<03>" of 12).

// The lines are made a part of the entries at a time: `part`, when given, hears before each part
// how many entries of how many are made, and stops the making (an empty list) by answering false.
using PrintLinesPart = std::function<bool(qsizetype made, qsizetype entries)>;

// Combination entries: "<nn>" and the row's numbers as two digits separated by blanks, then four
// blanks; six numbers for a six-number list (the rows' width). A perLine below 1 counts as 1.
// `marks`, when given, holds one text per row, printed after its numbers where it is not empty
// (filteredMark() for a ticket the filters took out).
QStringList comboPrintLines(const TicketList& rows, int perLine, qint64 issue, const QDateTime& when,
                            const QStringList& marks = {}, const PrintLinesPart& part = {});

// Whether `text`, a part of a printed line, begins with an entry: "<", its number, ">".
bool beginsEntry(QStringView text);

// What a printed list says after the numbers of a ticket the filters took out, so that a list of
// every ticket is not bought whole: "[已过滤:" and the reason the list shows, "]".
QString filteredMark(const QString& reason);

// Rotation entries: "<n>" and the rotation line as it stands, then two blanks, for the first
// `lineCount` lines.
QStringList rotePrintLines(const QStringList& roteLines, int lineCount, int perLine, qint64 issue,
                           const QDateTime& when, const PrintLinesPart& part = {});

// The same text as printed on paper: the time line first, then the issue header, a blank line and
// the printed lines ("Print.txt" keeps the time line last).
QStringList printedDocumentLines(const QStringList& fileLines);

// "打印时间:" with the date and time in the Chinese form.
QString printTimeLine(const QDateTime& when);

// "Print.txt" in the profile folder: what a print leaves when no printer takes it.
QString printTextPath(const QString& profileFolder);

}  // namespace velmora
