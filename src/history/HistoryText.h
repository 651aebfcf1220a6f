#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "history/HistoryStore.h"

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

// Reads a history text chosen by the player: GBK, lines ending in CR LF or LF. A UTF-8 byte-order
// mark that a text editor may have put in front is skipped (the content is digits and spaces).
std::optional<QStringList> readHistoryText(const QString& path, QString* error = nullptr);

// What one line yields: a seven-digit issue where the line has one, and its two-digit numbers.
struct ParsedLine {
  bool hasIssue = false;
  qint64 issue = 0;
  std::vector<int> numbers;
};
ParsedLine parseHistoryLine(const QString& line);

enum class TextProblem { None, FiveNumbers, Format };

struct TextReadResult {
  TextProblem problem = TextProblem::None;
  int lineNumber = 0;  // 1-based line of the problem
  std::vector<Draw> draws;
};

// Whole read: every non-empty line is a draw; a line without an issue follows the line before.
TextReadResult parseWholeText(const QStringList& lines, int poolSize, bool special);

// Append read: every non-empty line starts with a seven-digit issue; only issues newer than
// `newestIssue` are taken, each once, in issue order. `storedCount` bounds the history size.
TextReadResult parseAppendText(const QStringList& lines, qint64 newestIssue, int storedCount, int poolSize,
                               bool special);

namespace texts {
inline const QString kFiveNumbers = QStringLiteral("请检查您的历史号码文本都是由5个号码组成，中间由空格分开");
inline const QString kFiveNumbersTitle = QStringLiteral("历史号码文本错误");
inline const QString kFormat = QStringLiteral(
    "文件不存在,名字有冲突或格式不正确,请在本软件目录下察看是否存在历史号码的文本文件(前面顶格[可以有7位的历史期号{如2002001}]"
    "按顺序每行一期历史号码共计5个数[或者4+1基本号码按顺序，特别号码列最后]，中间用空格符分离).然后稍后再次读入.");
inline const QString kFormatTitle = QStringLiteral("输入错误");
}  // namespace texts

}  // namespace velmora
