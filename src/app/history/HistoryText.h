#pragma once
#include <optional>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

#include "app/history/HistoryStore.h"

namespace velmora {

class Session;

// The folder of the history texts and the profile's own text in it.
QString historyTextFolder();
QString historyTextPath(const QString& profile);

// One line of the history text: the issue (only above 1000000) and the five numbers as two
// digits, each followed by a space.
QString formatHistoryLine(qint64 issue, const DrawNumbers& numbers);

// Rewrites the profile's history text from the stored history (GBK, CR LF).
bool SaveHistoryText(const Session& s, QString* error = nullptr);
// The same for the history `h` into the text at `path`; touches no session, so it may run beside
// the window.
bool SaveHistoryText(const QString& path, const FigHistory& h, QString* error = nullptr);

// A history of 32,767 draws is about 1 MB of text; a file far beyond that is no history text and
// is refused before a byte of it is read.
inline constexpr qint64 kMaxHistoryTextBytes = 8 * 1024 * 1024;

// Why a history text was refused. FiveNumbers, Format and OutOfRange (a line of five numbers, one
// of them outside 1..N) name a line; the others the file.
enum class TextProblem { None, FiveNumbers, Format, OutOfRange, Unreadable, TooLarge, NotGbk, TooManyDraws, NoDraw };

// Feeds the lines of a history text to `sink` one at a time (1-based number, text without its
// line end), reading the file in blocks: GBK, lines ending in CR LF, LF or a lone CR; a UTF-8 byte-order mark
// an editor may have put in front is skipped (the content is digits and spaces). Stops when `sink`
// returns false. Empty lines are counted but not handed on. Returns the file's own problem
// (Unreadable, TooLarge, NotGbk) with `detail`.
using TextLineSink = std::function<bool(int lineNumber, const QString& line)>;
// The size of the blocks it reads: a line end may fall on a block's edge (a CR LF split by it).
inline constexpr qint64 kHistoryTextBlockBytes = 1 << 16;
TextProblem forEachHistoryTextLine(const QString& path, const TextLineSink& sink, QString* detail = nullptr);

// What one line yields: a seven-digit issue where the line has one, its two-digit numbers, and
// how many digits the scan could not use (a single digit, the third digit of a run, the digit
// after a seven-digit issue, a second issue): a line with an unused digit is misread if taken.
// `loneDigits`: a digit standing alone is a number too (the profile's own text, where a line
// written by hand as "1 5 7 9 19" is a draw the program knows).
struct ParsedLine {
  bool hasIssue = false;
  qint64 issue = 0;
  std::vector<int> numbers;
  int unusedDigits = 0;
};
ParsedLine parseHistoryLine(const QString& line, bool loneDigits = false);

struct TextLine {
  int number = 0;  // 1-based
  QString text;
};

struct TextReadResult {
  TextProblem problem = TextProblem::None;
  QString detail;    // the cause of a refusal of the whole file; for OutOfRange the number outside 1..N
  TextLine badLine;  // the line refused (FiveNumbers, Format, OutOfRange)
  int skipped = 0;   // lines left out because their issue came earlier in the text
  TextLine firstSkipped;
  std::vector<Draw> repeated;  // the draws of those lines, in text order
  std::vector<Draw> draws;  // in issue order
};

// Whole read: every non-empty line is a draw; a line without an issue follows the line before.
// Each draw is put into its stored form under the game's N and rule.
TextReadResult readWholeText(const QString& path, int poolSize, bool special);

// The profile's own text read as the history's second copy, by every place that reads it back or
// compares it with the stored draws: lines as a whole read takes them, numbers of one or two
// digits in 1..30, none twice. A draw in a form the program stores (its first four numbers
// ascending) is taken as written: the text holds what was stored, under whatever rule was then in
// force. Any other (a line edited by hand) is put into the stored form under `special`, the rule
// in force, as a new draw is.
TextReadResult readOwnHistoryText(const QString& path, bool special);

// Append read: every non-empty line starts with a seven-digit issue; only issues newer than
// `newestIssue` are taken, each once. `storedCount` bounds the history size.
TextReadResult readAppendText(const QString& path, qint64 newestIssue, int storedCount, int poolSize, bool special);

// The message of a refused text: the system's message and, after it, the line or the cause.
QString textProblemMessage(const TextReadResult& read);
// The line or the cause alone, in a few words.
QString textProblemCause(const TextReadResult& read);
// "历史号码文本“<path>”无法读入（<cause>）", the path named once: left out where the cause names
// the file itself (too large, a read error).
QString unreadableTextClause(const QString& path, const QString& cause);

// How the profile's text at `path` stands against the stored draws, compared as
// readOwnHistoryText takes it: each of its draws (a repeated issue's too) against the stored draw
// of that issue in any of `stored` as the same five numbers, with the same
// special number where the stored draw has one (`special`: the game's rule; a draw stored under
// the rule keeps its form when the rule is turned off). It only reads, so it may run beside the
// window on the history's own copy.
struct TextVerdict {
  enum class Kind {
    Same,        // the program's own text of the first of `stored`, byte for byte
    Within,      // no draw the stored draws lack: another form, another order, fewer draws
    HoldsMore,   // a draw the stored draws lack (`why` names the earliest: its issue and numbers)
    Unreadable,  // a line or the file cannot be read (`why`)
    Missing,
    NotAFile,
  } kind = Kind::Same;
  QString why;
};
TextVerdict compareHistoryText(const QString& path, std::initializer_list<const FigHistory*> stored, bool special);

// How a rewrite of the profile's text went. The text is the copy the history falls back on: one
// that holds a draw the stored draws lack, or cannot be read, is kept under a dated name first and
// never written over; any other is written anew in the program's own form, without a word.
struct TextRewrite {
  QString keptAs;    // where the old text was kept; empty: nothing was kept
  TextVerdict kept;  // why it was kept: HoldsMore or Unreadable, with its `why`
  QString error;     // why the text could not be kept or written
};
// After a write replaced the draws `before` with `after`: the text is compared with both.
TextRewrite rewriteHistoryText(const QString& path, const FigHistory& before, const FigHistory& after, bool special);
// At opening, or after the draws were read afresh: the text follows the session's stored draws.
// `compared`: the text compared with them already (beside the window). An empty stored history
// leaves the text alone (clearing keeps it, so a whole read restores it).
TextRewrite bringHistoryTextInStep(const Session& s, std::optional<TextVerdict> compared = std::nullopt);
// What the player is told of that rewrite of the text at `path` (empty: nothing); `draws` is the
// number of stored draws the text now holds.
QString textRewriteMessage(const QString& path, const TextRewrite& r, int draws);
// What the player is told when the profile's text at `path` could not be rewritten from the
// stored history (`why`), and its title.
QString textNotRewrittenMessage(const QString& path, const QString& why);
inline const QString kTextNotRewrittenTitle = QStringLiteral("历史号码文本");

namespace texts {
inline const QString kFiveNumbers = QStringLiteral("请检查您的历史号码文本都是由5个号码组成，中间由空格分开");
inline const QString kFiveNumbersTitle = QStringLiteral("历史号码文本错误");
inline const QString kFormat = QStringLiteral(
    "文件不存在,名字有冲突或格式不正确,请在本软件目录下察看是否存在历史号码的文本文件(前面顶格[可以有7位的历史期号{如2002001}]"
    "按顺序每行一期历史号码共计5个数[或者4+1基本号码按顺序，特别号码列最后]，中间用空格符分离).然后稍后再次读入.");
inline const QString kFormatTitle = QStringLiteral("输入错误");
// A line read well whose numbers do not all belong to the game; the line and the number follow.
inline const QString kOutOfRange = QStringLiteral(
    "历史号码文本中的号码务必在当地的选号范围之内。若这是号码范围更大的另一种彩票的历史号码，"
    "请先在“用户设置”菜单的“彩票规则”中选择它的号码范围，再读入。");
}  // namespace texts

}  // namespace velmora
