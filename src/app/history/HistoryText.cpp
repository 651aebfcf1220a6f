#include "app/history/HistoryText.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "store/FileAccess.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "app/Session.h"
#include "domain/OutsideText.h"
#include "domain/TicketList.h"
#include "domain/VbRules.h"

namespace velmora {

QString historyTextFolder() { return QDir(dataDir()).filePath(QStringLiteral("Tessan历史号码")); }

QString historyTextPath(const QString& profile) {
  return QDir(historyTextFolder()).filePath(profile + QStringLiteral(" 选5号码.TXT"));
}

QString formatHistoryLine(qint64 issue, const DrawNumbers& numbers) {
  QString line;
  if (issue > 1000000) line = sevenDigits(issue) + ' ';
  for (int n : numbers) line += twoDigits(n) + ' ';
  return line;
}

namespace {

// The whole text the program writes for `h`: ASCII, lines ending in CR LF.
QByteArray historyTextBytes(const FigHistory& h) {
  QByteArray out;
  out.reserve(qsizetype(h.intFigCount) * 26);
  for (int r = 1; r <= h.intFigCount; ++r) {
    const auto& row = h.lngFig[r];
    out += formatHistoryLine(row[0], {row[1], row[2], row[3], row[4], row[5]}).toLatin1() + "\r\n";
  }
  return out;
}

// Copies the text at `path` to a free dated name beside it; the name, or empty with `error`. A
// file far beyond any history text is renamed instead: a copy of gigabytes would hold the window
// and fill the disk.
QString keepTextAside(const QString& path, QString* error) {
  if (const QFileInfo file(path); !file.isSymLink() && file.size() > kMaxHistoryTextBytes)
    return moveAsideDated(path, QString(), error);
  const QString kept = datedSiblingPath(path, QString(), error);
  return !kept.isEmpty() && copyToNewFile(path, kept, error) ? kept : QString();
}

bool isAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool SaveHistoryText(const Session& s, QString* error) { return SaveHistoryText(historyTextPath(s.strUser()), s.fig(), error); }

bool SaveHistoryText(const QString& path, const FigHistory& h, QString* error) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return replaceFileContents(path, historyTextBytes(h), error);
}

TextProblem forEachHistoryTextLine(const QString& path, const TextLineSink& sink, QString* detail) {
  auto refuse = [&](TextProblem problem, const QString& why) {
    if (detail) *detail = why;
    return problem;
  };
  const auto tooLarge = [&](qint64 size) {
    const auto [has, limit] = sizesApart(size, kMaxHistoryTextBytes);
    return refuse(TextProblem::TooLarge,
                  QStringLiteral("文件 %1 有 %2，超过了 %3：这不是历史号码文本，%4 期历史号码也只有约 1 MB。")
                      .arg(path, has, limit, QString::number(kMaxDraws)));
  };
  // Not opened at all when it is no regular file: a pipe would keep the program waiting for a writer.
  QFile file;
  QString why;
  if (!openRegularFile(file, path, -1, &why)) return refuse(TextProblem::Unreadable, why);
  if (file.size() > kMaxHistoryTextBytes) return tooLarge(file.size());

  // Lines are cut in the raw bytes: no byte of a GBK character is CR or LF, so a cut never falls
  // inside one. Lines of digits and spaces need no decoding.
  QByteArray carry;
  qint64 carryStart = 0;  // position of carry's first byte in the file
  qint64 total = 0;
  int lineNumber = 0;
  bool first = true;
  std::optional<TextProblem> stop;
  const auto handle = [&](qsizetype start, qsizetype length) {
    if (length == 0) {
      ++lineNumber;  // an empty line: counted, not handed on
      return true;
    }
    const QByteArray bytes = carry.mid(start, length);
    QString text;
    if (isAscii(bytes)) {
      text = QString::fromLatin1(bytes);
    } else {
      QString why;
      auto decoded = decodeGbk(bytes, &why, carryStart + start);
      if (!decoded) {
        stop = refuse(TextProblem::NotGbk, QStringLiteral("文件 %1 不是 GBK 文本：%2").arg(path, why));
        return false;
      }
      text = *decoded;
    }
    if (!sink(++lineNumber, text)) stop = TextProblem::None;
    return !stop;
  };
  int readErrno = 0;
  while (true) {
    errno = 0;
    QByteArray block = file.read(kHistoryTextBlockBytes);
    readErrno = errno;
    if (block.isEmpty()) break;
    total += block.size();
    // Checked while reading too: a pipe or a growing file has no size to check beforehand.
    if (total > kMaxHistoryTextBytes) return tooLarge(total);
    if (first) {
      first = false;
      if (block.startsWith("\xEF\xBB\xBF")) {
        block.remove(0, 3);
        carryStart = 3;
      }
    }
    // What was carried over holds no line end, but its last byte may be the CR of a CR LF.
    const qsizetype searched = std::max<qsizetype>(carry.size() - 1, 0);
    carry += block;
    const qsizetype used = forEachLine(carry.constData(), carry.size(), false, handle, searched);
    if (stop) return *stop;
    carry.remove(0, used);
    carryStart += used;
  }
  if (file.error() != QFileDevice::NoError)
    return refuse(TextProblem::Unreadable, QStringLiteral("读取文件 %1 出错：%2").arg(path, fileCause(file, readErrno)));
  forEachLine(carry.constData(), carry.size(), true, handle);
  return stop.value_or(TextProblem::None);
}

ParsedLine parseHistoryLine(const QString& line, bool loneDigits) {
  ParsedLine out;
  auto digit = [&](int i) { return i >= 0 && i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  // A digit with no digit beside it, where such a digit is a number; otherwise it is left unused.
  auto single = [&](int i) {
    if (loneDigits && !digit(i - 1) && !digit(i + 1)) out.numbers.push_back(line[i].digitValue());
    else ++out.unusedDigits;
  };
  // Any character that is not part of an issue or of a two-digit number separates. The last
  // character on its own is never taken: a number needs two digits.
  int p = 0;
  while (p + 1 < line.size()) {
    bool seven = p + 7 <= line.size();
    for (int i = p; seven && i < p + 7; ++i) seven = digit(i);
    if (seven) {
      if (out.hasIssue) {
        out.unusedDigits += 7;  // a second issue would silently replace the first
      } else {
        out.hasIssue = true;
        out.issue = line.mid(p, 7).toLongLong();
      }
      if (digit(p + 7)) ++out.unusedDigits;  // the character after the issue is passed over
      p += 8;
    } else if (digit(p) && digit(p + 1)) {
      out.numbers.push_back(line.mid(p, 2).toInt());
      p += 2;
    } else {
      if (digit(p)) single(p);
      ++p;
    }
  }
  if (digit(p)) single(p);
  return out;
}

namespace {

// Checks a parsed line and puts its numbers into stored form under the game's rule (`special`).
// `ownText`: a line of the profile's own text already in a form the program stores under either
// rule (its first four numbers ascending) stays as written, since the rule in force when it was
// stored may not be today's. `fault` names the number of a line refused as OutOfRange, as a typed
// draw's is named.
TextProblem toDraw(const ParsedLine& parsed, int poolSize, bool special, bool ownText, Draw& draw, QString* fault) {
  if (parsed.numbers.size() < 5) return TextProblem::FiveNumbers;
  if (parsed.numbers.size() > 5 || parsed.unusedDigits > 0) return TextProblem::Format;
  std::copy(parsed.numbers.begin(), parsed.numbers.end(), draw.numbers.begin());
  const DrawNumbers given = draw.numbers;
  const bool storedForm = ownText && std::is_sorted(draw.numbers.begin(), draw.numbers.begin() + 4);
  switch (const DrawProblem problem = normalizeDraw(draw.numbers, poolSize, special || storedForm)) {
    case DrawProblem::None:
      return TextProblem::None;
    case DrawProblem::OutOfRange:
      *fault = drawProblemText(given, poolSize, problem);
      return TextProblem::OutOfRange;
    case DrawProblem::Repeat:
      break;
  }
  return TextProblem::Format;
}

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

// The state both reads share: the draws taken, the issues seen, the lines left out.
struct TextReader {
  TextReadResult out;
  std::unordered_set<qint64> seen;

  bool refuse(TextProblem problem, int number, const QString& line, const QString& fault = {}) {
    out.problem = problem;
    out.badLine = {number, line};
    out.detail = fault;
    return false;
  }
  // Takes a draw unless its issue came earlier in the text (the first one stays).
  bool take(const Draw& draw, int number, const QString& line, int limit) {
    if (!seen.insert(draw.issue).second) {
      if (out.skipped++ == 0) out.firstSkipped = {number, line};
      out.repeated.push_back(draw);
      return true;
    }
    out.draws.push_back(draw);
    if (int(out.draws.size()) > limit) {
      out.problem = TextProblem::TooManyDraws;
      out.detail = QStringLiteral("历史号码最多只能有 %1 期，读入这个文本会超过这个数目。").arg(kMaxDraws);
      return false;
    }
    return true;
  }
  TextReadResult finish(TextProblem fileProblem, QString fileDetail) {
    if (fileProblem != TextProblem::None) {
      out.problem = fileProblem;
      out.detail = std::move(fileDetail);
    }
    if (out.problem != TextProblem::None) {
      out.draws.clear();
      out.repeated.clear();
      return std::move(out);
    }
    // Draws are stored in issue order, whatever order the text gave them in (many texts list the
    // newest draw first).
    std::stable_sort(out.draws.begin(), out.draws.end(), [](const Draw& a, const Draw& b) { return a.issue < b.issue; });
    return std::move(out);
  }
};

// Every non-empty line a draw, a line without an issue following the line before.
TextReadResult readEveryLine(const QString& path, int poolSize, bool special, bool ownText) {
  TextReader reader;
  qint64 previous = 0;
  QString detail;
  const TextProblem fileProblem = forEachHistoryTextLine(
      path,
      [&](int number, const QString& line) {
        if (line.isEmpty()) return true;
        const ParsedLine parsed = parseHistoryLine(line, ownText);
        Draw draw;
        QString fault;
        if (const TextProblem p = toDraw(parsed, poolSize, special, ownText, draw, &fault); p != TextProblem::None)
          return reader.refuse(p, number, line, fault);
        draw.issue = static_cast<qint32>(parsed.hasIssue ? parsed.issue : previous + 1);
        previous = draw.issue;
        return reader.take(draw, number, line, kMaxDraws);
      },
      &detail);
  TextReadResult out = reader.finish(fileProblem, detail);
  if (out.problem == TextProblem::None && out.draws.empty()) {
    out.problem = TextProblem::NoDraw;
    out.detail = QStringLiteral("文件 %1 中没有一行有效的历史号码。").arg(path);
  }
  return out;
}

}  // namespace

TextReadResult readWholeText(const QString& path, int poolSize, bool special) {
  return readEveryLine(path, poolSize, special, false);
}

TextReadResult readOwnHistoryText(const QString& path, bool special) {
  return readEveryLine(path, kHighestNumber, special, true);
}

TextReadResult readAppendText(const QString& path, qint64 newestIssue, int storedCount, int poolSize, bool special) {
  TextReader reader;
  QString detail;
  const TextProblem fileProblem = forEachHistoryTextLine(
      path,
      [&](int number, const QString& line) {
        if (line.isEmpty()) return true;
        qint64 issue = 0;
        if (!startsWithIssue(line, &issue)) return reader.refuse(TextProblem::Format, number, line);
        // Lines up to the newest stored draw are the part already stored.
        if (issue <= newestIssue) return true;
        Draw draw;
        QString fault;
        if (const TextProblem p = toDraw(parseHistoryLine(line), poolSize, special, false, draw, &fault);
            p != TextProblem::None)
          return reader.refuse(p, number, line, fault);
        draw.issue = static_cast<qint32>(issue);
        return reader.take(draw, number, line, kMaxDraws - storedCount);
      },
      &detail);
  return reader.finish(fileProblem, detail);
}

QString textProblemMessage(const TextReadResult& read) {
  const QString line =
      QStringLiteral("\n\n第 %1 行：“%2”").arg(read.badLine.number).arg(quotedOutside(read.badLine.text));
  // A line of five numbers, some written with one digit, looks right to the player: say what is
  // missing.
  const ParsedLine withLoneDigits = parseHistoryLine(read.badLine.text, true);
  const bool oneDigitNumbers = withLoneDigits.numbers.size() == 5 && withLoneDigits.unusedDigits == 0;
  switch (read.problem) {
    case TextProblem::FiveNumbers:
      return texts::kFiveNumbers + (oneDigitNumbers ? QStringLiteral("\n每个号码都要写成两位数字（如 01）。") : QString()) +
             line;
    case TextProblem::Format:
      return texts::kFormat + line;
    case TextProblem::OutOfRange:
      return texts::kOutOfRange + line + QStringLiteral("：") + read.detail;
    default:
      return texts::kFormat + "\n\n" + read.detail;
  }
}

QString textProblemCause(const TextReadResult& read) { return textProblemMessage(read).section("\n\n", -1); }

QString unreadableTextClause(const QString& path, const QString& cause) {
  // Inside the brackets the cause is a clause, not a sentence of its own.
  const QString clause = cause.endsWith(QStringLiteral("。")) ? cause.chopped(1) : cause;
  if (clause.contains(path)) return QStringLiteral("历史号码文本无法读入（%1）").arg(clause);
  return QStringLiteral("历史号码文本“%1”无法读入（%2）").arg(path, clause);
}

namespace {

// Whether the text's draw `drawn` is the stored row `row`: the same five numbers, and the same
// special number where the stored draw has one (under the rule, or stored in its form: basic
// numbers ascending and a smaller special number last).
bool sameDraw(const DrawNumbers& drawn, const std::array<qint32, 6>& row, bool special) {
  DrawNumbers text = drawn;
  DrawNumbers stored{row[1], row[2], row[3], row[4], row[5]};
  if ((special || !std::is_sorted(stored.begin(), stored.end())) && text[4] != stored[4]) return false;
  std::sort(text.begin(), text.end());
  std::sort(stored.begin(), stored.end());
  return text == stored;
}

// Whether `h` stores `drawn` under its issue (stored issues ascend).
bool stores(const FigHistory& h, const Draw& drawn, bool special) {
  const auto first = h.lngFig.begin() + 1, last = h.lngFig.begin() + 1 + h.intFigCount;
  const auto at = std::lower_bound(first, last, drawn.issue, [](const auto& row, qint64 issue) { return row[0] < issue; });
  return at != last && (*at)[0] == drawn.issue && sameDraw(drawn.numbers, *at, special);
}

// The bytes of the text, when it is small enough to be one.
std::optional<QByteArray> textBytes(const QString& path) {
  QFile file;
  if (!openRegularFile(file, path, kMaxHistoryTextBytes)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

}  // namespace

TextVerdict compareHistoryText(const QString& path, std::initializer_list<const FigHistory*> stored, bool special) {
  using Kind = TextVerdict::Kind;
  const QFileInfo info(path);
  if (!info.exists()) return {Kind::Missing, {}};
  // A pipe or a folder in its place is left alone: it can be neither compared nor kept aside.
  if (!info.isFile()) return {Kind::NotAFile, {}};
  // The usual text is one the program wrote for these draws: no line of it need be read.
  if (const std::optional<QByteArray> bytes = textBytes(path)) {
    for (const FigHistory* h : stored)
      if (*bytes == historyTextBytes(*h)) return {h == *stored.begin() ? Kind::Same : Kind::Within, {}};
  }
  const TextReadResult read = readOwnHistoryText(path, special);
  if (read.problem == TextProblem::NoDraw) return {Kind::Within, {}};
  if (read.problem != TextProblem::None) return {Kind::Unreadable, textProblemCause(read)};
  // A second line under an issue, with another draw, is a draw the stored draws lack as much as
  // a line of an issue they do not hold.
  std::optional<Draw> lacked;
  const auto judge = [&](const Draw& d) {
    if ((!lacked || d.issue < lacked->issue) &&
        std::none_of(stored.begin(), stored.end(), [&](const FigHistory* h) { return stores(*h, d, special); }))
      lacked = d;
  };
  std::for_each(read.draws.begin(), read.draws.end(), judge);
  std::for_each(read.repeated.begin(), read.repeated.end(), judge);
  if (!lacked) return {Kind::Within, {}};
  return {Kind::HoldsMore,
          QStringLiteral("第 %1 期 %2").arg(lacked->issue).arg(formatHistoryLine(0, lacked->numbers).trimmed())};
}

namespace {

// Brings the text at `path` to `after`, as `verdict` says it stands.
TextRewrite rewriteAs(const QString& path, const TextVerdict& verdict, const FigHistory& after) {
  using Kind = TextVerdict::Kind;
  TextRewrite out;
  if (verdict.kind == Kind::Same) return out;
  // Nothing is copied or written for a text that leads out of its folder.
  out.error = writeRefusal(path);
  if (!out.error.isEmpty()) return out;
  if (verdict.kind == Kind::NotAFile) {
    out.error = QStringLiteral("%1 不是普通文件。").arg(path);
    return out;
  }
  if (verdict.kind == Kind::HoldsMore || verdict.kind == Kind::Unreadable) {
    out.keptAs = keepTextAside(path, &out.error);
    if (out.keptAs.isEmpty()) return out;
    out.kept = verdict;
  }
  SaveHistoryText(path, after, &out.error);
  return out;
}

}  // namespace

TextRewrite rewriteHistoryText(const QString& path, const FigHistory& before, const FigHistory& after, bool special) {
  // Not even read through a link that leads out of its folder.
  if (const QString refusal = writeRefusal(path); !refusal.isEmpty()) return {{}, {}, refusal};
  return rewriteAs(path, compareHistoryText(path, {&after, &before}, special), after);
}

TextRewrite bringHistoryTextInStep(const Session& s, std::optional<TextVerdict> compared) {
  if (!s.fig().blnFigLoaded || s.fig().intFigCount == 0) return {};
  const QString path = historyTextPath(s.strUser());
  return rewriteAs(path, compared ? *compared : compareHistoryText(path, {&s.fig()}, s.blnEspeSL()), s.fig());
}

QString textRewriteMessage(const QString& path, const TextRewrite& r, int draws) {
  QStringList told;
  const QString rewritten = r.error.isEmpty()
                                ? QStringLiteral("；历史号码文本已按数据库中的 %1 期历史号码重写。").arg(draws)
                                : QStringLiteral("。");
  if (!r.keptAs.isEmpty())
    told << (r.kept.kind == TextVerdict::Kind::Unreadable
                 ? QStringLiteral("本用户的%1，已先把它保存为：%2").arg(unreadableTextClause(path, r.kept.why), r.keptAs)
                 : QStringLiteral("本用户的历史号码文本 %1 中有数据库中没有的历史号码（最早的是%2），已先把它保存为：%3")
                       .arg(path, r.kept.why, r.keptAs)) +
                rewritten;
  if (!r.error.isEmpty()) told << textNotRewrittenMessage(path, r.error);
  return told.join("\n");
}

QString textNotRewrittenMessage(const QString& path, const QString& why) {
  return QStringLiteral("本用户的历史号码文本 %1 与数据库中的历史号码不一致，但无法重写：%2\n"
                        "请不要整体读取这个文本，它不是现在的历史号码。")
      .arg(path, why);
}

}  // namespace velmora
