#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "domain/TicketList.h"

namespace velmora {

// What a ticket text gave: its tickets in file order (each in the order its numbers stand on the
// line), and the lines that held something but no valid ticket. With no ticket the caller keeps the
// table it read last.
struct TicketImport {
  TicketList tickets;
  int skippedLines = 0;
  int firstSkippedLine = 0;  // 1-based line number of the first skipped line, 0 when none
  QString firstSkippedText;
  QString error;  // the file could not be read; no tickets then
  bool ok() const { return error.isEmpty(); }
};

// The numbers a line yields from 1-based character `startColumn` on, at most `limit` of them: a
// number is two digits not followed by a third, so a longer run of digits gives its last two and a
// single digit gives none.
std::vector<int> ticketNumbersOfLine(const QString& line, int startColumn, int limit = 5);

// Every line that yields five numbers, all from 1 to `poolSize` and different, is a ticket. A line
// that yields fewer, or a number outside the game or twice, is skipped and counted; blank lines are
// not counted.
TicketImport parseTicketLines(const QStringList& lines, int startColumn, int poolSize);

// Every ticket the program can hold (all C(30,5) groups, each line with room for a note) fits in
// 16 MB of text; a larger file is refused before it is read.
inline constexpr qint64 kMaxTicketTextBytes = 16 * 1024 * 1024;

// Reads a GBK ticket text (CR LF or LF) of at most kMaxTicketTextBytes and parses it as above.
TicketImport readTicketText(const QString& path, int startColumn, int poolSize);

// The start column as typed into its prompt: a whole number of at least 1; nullopt otherwise.
std::optional<int> parseStartColumn(const QString& answer);

// The player's report of the skipped lines: how many, and the first one's number and text. Empty
// when no line was skipped.
QString skippedLinesText(const TicketImport& import);

namespace texts {
inline const QString kStartColumnPrompt = QStringLiteral(
    "该功能每行读取一注，该文本文件每行从第几个字符开始读取。（如果每注前面有序号，应该避免将序号作为号码读入，"
    "如果没有序号可以从第一个字符也就是顶格读取）");
inline const QString kStartColumnTitle = QStringLiteral("读取设置");
inline const QString kStartColumnDefault = QStringLiteral("1");
}  // namespace texts

}  // namespace velmora
