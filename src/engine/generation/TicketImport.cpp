/*
 * Turns a text with one ticket per line into a ticket list. readTicketText loads the lines and
 * hands them to parseTicketLines, which gets numbers through ticketNumbersOfLine and keeps a line
 * when they form a valid ticket. Other non-blank lines are counted, and the first is remembered
 * for skippedLinesText to quote.
 */
#include "engine/generation/TicketImport.h"

#include <algorithm>

#include "store/GbkText.h"
#include "domain/OutsideText.h"
#include "domain/VbRules.h"
#include "engine/generation/Combinations.h"

namespace velmora {

namespace {
// An index past the end counts as no digit, so a number may end the line.
bool isDigit(const QString& s, qsizetype i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; }
}  // namespace

std::vector<int> ticketNumbersOfLine(const QString& line, int startColumn, int limit) {
  std::vector<int> out;
  for (qsizetype k = std::max(startColumn, 1) - 1; k + 1 < line.size() && static_cast<int>(out.size()) < limit; ++k) {
    // In "123 07" index 0 fails because a third digit follows, index 1 gives 23 and index 4 gives
    // 7.
    if (isDigit(line, k) && isDigit(line, k + 1) && !isDigit(line, k + 2))
      out.push_back((line[k].unicode() - u'0') * 10 + (line[k + 1].unicode() - u'0'));
  }
  return out;
}

TicketImport parseTicketLines(const QStringList& lines, int startColumn, int poolSize) {
  TicketImport out;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty()) continue;
    const std::vector<int> numbers = ticketNumbersOfLine(line, startColumn);
    // The default limit stops the reading at five numbers, so a sixth on the line is ignored and
    // does not make the ticket invalid.
    if (numbers.size() == 5 && numberListProblem(numbers, poolSize).isEmpty()) {
      for (int x : numbers) out.tickets.numbers.push_back(static_cast<quint8>(x));
      continue;
    }
    if (out.skippedLines++ == 0) {
      out.firstSkippedLine = static_cast<int>(i + 1);
      out.firstSkippedText = line;
    }
  }
  return out;
}

TicketImport readTicketText(const QString& path, int startColumn, int poolSize) {
  QString error;
  const auto lines = readGbkLines(path, &error, kMaxTicketTextBytes);
  if (!lines) {
    TicketImport out;
    out.error = error;
    return out;
  }
  return parseTicketLines(*lines, startColumn, poolSize);
}

std::optional<int> parseStartColumn(const QString& answer) {
  const std::optional<int> v = parseWholeNumber(answer);
  if (!v || *v < 1) return std::nullopt;
  return v;
}

QString skippedLinesText(const TicketImport& import) {
  if (import.skippedLines == 0) return {};
  // A long line is shown by its start; that is enough to find it in the file.
  return QStringLiteral("有 %1 行没有读出一注有效号码（每注须为5个不重复、不超出号码范围的两位数号码），已跳过。"
                        "第一个是第 %2 行：%3")
      .arg(import.skippedLines)
      .arg(import.firstSkippedLine)
      .arg(quotedOutside(import.firstSkippedText));
}

}  // namespace velmora
