/*
 * Builds the text of a printed list from ticket rows or rotation lines. Both builders hand a
 * shared loop only the body of an entry; the loop numbers the entries, wraps them and lets the
 * caller stop the work. What comes out keeps the time line last, an order printedDocumentLines
 * relies on when it moves that line to the top for paper.
 */
#include "engine/filter/PrintList.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <functional>

namespace velmora {

namespace {

// `n` in decimal, zero-padded to `width` digits, appended to `out` (as arg(n, width, 10, '0') writes it).
void appendPadded(QString& out, qsizetype n, int width) {
  char digits[24];
  int count = 0;
  // Digits come out lowest first, so they are written back to front below; 7 at width 2 gives
  // "07", 123 stays whole, and 0 still gets one digit because the body runs before the test.
  do {
    digits[count++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  for (int k = count; k < width; ++k) out += QLatin1Char('0');
  while (count > 0) out += QLatin1Char(digits[--count]);
}

// Header, the entries grouped `perLine` to a printed line (the last line takes what is left), time
// line. Each entry is "<k>" and what `appendBody` appends for it; `part` hears of every part.
QStringList printLines(qsizetype count, int perLine, qint64 issue, const QDateTime& when,
                       const std::function<void(QString&, qsizetype)>& appendBody, const PrintLinesPart& part) {
  constexpr qsizetype kPart = 5000;
  const int digits = int(QString::number(count).size());
  const qsizetype step = std::max(perLine, 1);
  QStringList lines = {QStringLiteral("购买期数:%1").arg(issue)};
  lines.reserve(count / step + 3);
  QString line;
  for (qsizetype k = 1; k <= count; ++k) {
    // Asked before entries 1, 5001, 10001 and so on: 12000 entries report 0, 5000 and 10000, with
    // no call at the end. A stopped list lacks even the header, while one without entries still
    // has header and time line.
    if (part && k % kPart == 1 && !part(k - 1, count)) return {};
    line += QLatin1Char('<');
    appendPadded(line, k, digits);
    line += QLatin1Char('>');
    appendBody(line, k - 1);
    if (k % step == 0 || k == count) {
      // The next line is about as long as this one.
      const qsizetype length = line.size();
      lines << std::move(line);
      line = QString();
      line.reserve(length);
    }
  }
  lines << printTimeLine(when);
  return lines;
}

}  // namespace

QStringList comboPrintLines(const TicketList& rows, int perLine, qint64 issue, const QDateTime& when,
                            const QStringList& marks, const PrintLinesPart& part) {
  return printLines(qsizetype(rows.size()), perLine, issue, when, [&rows, &marks](QString& line, qsizetype i) {
    const quint8* numbers = rows.row(std::size_t(i));
    for (int k = 0; k < rows.width; ++k) {
      if (k) line += QLatin1Char(' ');
      appendPadded(line, numbers[k], 2);
    }
    // `marks` may be shorter than the rows; rows past its end go unmarked.
    if (i < marks.size() && !marks[i].isEmpty()) {
      line += QLatin1Char(' ');
      line += marks[i];
    }
    line += QLatin1StringView("    ");
  }, part);
}

bool beginsEntry(QStringView text) {
  if (!text.startsWith(QLatin1Char('<'))) return false;
  qsizetype at = 1;
  while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9')) ++at;
  // At least one digit is required: "<>" and an unclosed "<12" are refused.
  return at > 1 && at < text.size() && text[at] == QLatin1Char('>');
}

QString filteredMark(const QString& reason) {
  return reason.isEmpty() ? QStringLiteral("[已过滤]") : QStringLiteral("[已过滤:%1]").arg(reason);
}

QStringList rotePrintLines(const QStringList& roteLines, int lineCount, int perLine, qint64 issue,
                           const QDateTime& when, const PrintLinesPart& part) {
  // Keeps each index within roteLines; the entry numbers are padded to this clamped count, not to
  // lineCount.
  const qsizetype n = std::clamp<qsizetype>(lineCount, 0, roteLines.size());
  return printLines(n, perLine, issue, when, [&roteLines](QString& line, qsizetype i) {
    line += roteLines[i];
    line += QLatin1StringView("  ");
  }, part);
}

QStringList printedDocumentLines(const QStringList& fileLines) {
  // Also passes on the empty list of a stopped printing.
  if (fileLines.size() < 2) return fileLines;
  QStringList out = {fileLines.last(), fileLines.first(), QString()};
  out += fileLines.mid(1, fileLines.size() - 2);
  return out;
}

QString printTimeLine(const QDateTime& when) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  return QStringLiteral("打印时间:") + chinese.toString(when.date(), QLocale::ShortFormat) + ' ' +
         chinese.toString(when.time(), QStringLiteral("H:mm:ss"));
}

QString printTextPath(const QString& profileFolder) { return QDir(profileFolder).filePath(QStringLiteral("Print.txt")); }

}  // namespace velmora
