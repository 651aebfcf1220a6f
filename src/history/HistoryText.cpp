/*
 * Writes the stored history as text and turns text back into draws. Reading goes in two steps:
 * readHistoryText yields decoded lines, then parseWholeText or parseAppendText makes draws of them
 * through parseHistoryLine and toDraw. Both parsers are all or nothing: the first bad line empties
 * the result and reports its number.
 */
#include "history/HistoryText.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <set>

#include "common/GbkText.h"
#include "common/Paths.h"
#include "common/Session.h"
#include "common/VbRules.h"

namespace velmora {

QString historyTextFolder() { return QDir(dataDir()).filePath(QStringLiteral("Tessan历史号码")); }

QString historyTextPath(const QString& profile) {
  return QDir(historyTextFolder()).filePath(profile + QStringLiteral(" 选5号码.TXT"));
}

QString formatHistoryLine(qint64 issue, const DrawNumbers& numbers) {
  QString line;
  // A smaller issue is left out, and a whole read then numbers that line from the one before.
  if (issue > 1000000) line = sevenDigits(issue) + ' ';
  for (int n : numbers) line += twoDigits(n) + ' ';
  return line;
}

bool SaveHistoryText(const Session& s, QString* error) {
  QStringList lines;
  lines.reserve(s.fig().intFigCount);
  // Row 0 is not a draw; stored draws start at 1.
  for (int r = 1; r <= s.fig().intFigCount; ++r) {
    const auto& row = s.fig().lngFig[r];
    lines << formatHistoryLine(row[0], {row[1], row[2], row[3], row[4], row[5]});
  }
  QDir().mkpath(historyTextFolder());
  return writeGbkLines(historyTextPath(s.strUser()), lines, error);
}

std::optional<QStringList> readHistoryText(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return std::nullopt;
  }
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  auto text = decodeGbk(bytes, error);
  if (!text) return std::nullopt;
  QStringList lines = text->split('\n');
  // The final line end leaves an empty piece after the split, which is not a line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  return lines;
}

// Scans from left to right, trying seven digits before two. "2002001 03 12" gives issue 2002001,
// skips the separator, then gives 3 and 12. A lone digit is passed over, so "3 12" yields only 12.
ParsedLine parseHistoryLine(const QString& line) {
  ParsedLine out;
  auto digit = [&](int i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  // The last character on its own is never looked at: a number needs two digits.
  int p = 0;
  while (p + 1 < line.size()) {
    bool seven = p + 7 <= line.size();
    for (int i = p; seven && i < p + 7; ++i) seven = digit(i);
    if (seven) {
      out.hasIssue = true;
      out.issue = line.mid(p, 7).toLongLong();
      p += 8;
    } else if (digit(p) && digit(p + 1)) {
      out.numbers.push_back(line.mid(p, 2).toInt());
      p += 2;
    } else {
      ++p;
    }
  }
  return out;
}

namespace {

// Checks the count and range of a parsed line and puts its numbers into stored form.
TextProblem toDraw(const ParsedLine& parsed, int poolSize, bool special, Draw& draw) {
  // Too few and too many numbers are different problems. Exactly five must remain here, because
  // the copy below fills a fixed array.
  if (parsed.numbers.size() < 5) return TextProblem::FiveNumbers;
  if (parsed.numbers.size() > 5) return TextProblem::Format;
  std::copy(parsed.numbers.begin(), parsed.numbers.end(), draw.numbers.begin());
  if (normalizeDraw(draw.numbers, poolSize, special) != DrawProblem::None) return TextProblem::Format;
  return TextProblem::None;
}

// Accepts exactly seven digits after optional blanks; an eighth digit makes it fail. The issue is
// written only on success.
bool startsWithIssue(const QString& line, qint64* issue) {
  int p = 0;
  while (p < line.size() && line[p] == ' ') ++p;
  const QString head = line.mid(p, 7);
  if (head.size() < 7) return false;
  for (QChar c : head)
    if (c < '0' || c > '9') return false;
  if (p + 7 < line.size() && line[p + 7].isDigit()) return false;
  *issue = head.toLongLong();
  return true;
}

}  // namespace

// Empty lines are skipped but still count in lineNumber. Without an issue, the first draw gets 1,
// and a draw after 2002001 gets 2002002.
TextReadResult parseWholeText(const QStringList& lines, int poolSize, bool special) {
  TextReadResult out;
  qint64 previous = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.isEmpty()) continue;
    const ParsedLine parsed = parseHistoryLine(line);
    Draw draw;
    out.problem = toDraw(parsed, poolSize, special, draw);
    if (out.problem == TextProblem::None && int(out.draws.size()) >= kMaxDraws) out.problem = TextProblem::Format;
    if (out.problem != TextProblem::None) {
      out.lineNumber = i + 1;
      out.draws.clear();
      return out;
    }
    draw.issue = static_cast<qint32>(parsed.hasIssue ? parsed.issue : previous + 1);
    previous = draw.issue;
    out.draws.push_back(draw);
  }
  return out;
}

// A line whose issue is not newer, or was already taken, is skipped without checking its numbers,
// so the first of two equal issues wins.
TextReadResult parseAppendText(const QStringList& lines, qint64 newestIssue, int storedCount, int poolSize,
                               bool special) {
  TextReadResult out;
  std::set<qint64> taken;
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.isEmpty()) continue;
    qint64 issue = 0;
    if (!startsWithIssue(line, &issue)) {
      out.problem = TextProblem::Format;
    } else if (issue > newestIssue && !taken.count(issue)) {
      Draw draw;
      out.problem = toDraw(parseHistoryLine(line), poolSize, special, draw);
      draw.issue = static_cast<qint32>(issue);
      if (out.problem == TextProblem::None) {
        taken.insert(issue);
        out.draws.push_back(draw);
        // Stored and new draws count together, and passing the limit rejects the whole text.
        if (storedCount + int(out.draws.size()) > kMaxDraws) out.problem = TextProblem::Format;
      }
    }
    if (out.problem != TextProblem::None) {
      out.lineNumber = i + 1;
      out.draws.clear();
      return out;
    }
  }
  // Draws are stored in issue order, whatever order the text gave them in.
  std::stable_sort(out.draws.begin(), out.draws.end(), [](const Draw& a, const Draw& b) { return a.issue < b.issue; });
  return out;
}

}  // namespace velmora
