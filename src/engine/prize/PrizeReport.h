#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "engine/prize/PrizeCheck.h"

namespace velmora::prize {

// Everything a report records of one finished check.
struct ReportInput {
  QString table;
  Draw draw;
  const PrizeRules* rules = nullptr;
  const PrizeCheck* check = nullptr;
  const PrizeRows* rows = nullptr;
  std::vector<int> boughtOrder;  // every bought row, in the order the bought list shows them
};

// The report's lines: date, time, how the combinations were made, the draw, the winners per
// level, the money, then the bought combinations two a line.
QStringList reportLines(const ReportInput& input, const QDateTime& when);

// The profile's report folder.
QString reportFolder(const QString& profile);

// "yy-m-d日h.m.s秒兑奖.txt"; with a suffix ("_2", "_3", ...) before "兑奖.txt" when a report of
// that name exists already, so no report replaces another.
QString reportPathFor(const QString& folder, const QDateTime& when);

// Writes the report into the folder (created when missing) as GBK text with CR LF line ends.
// Returns the file's path, or an empty text with `error` telling why nothing was written.
QString writeReport(const QString& folder, const ReportInput& input, const QDateTime& when, QString* error);

// True for a report's file name (any case of "兑奖.txt" at the end).
bool isReportName(const QString& fileName);

// One report as the viewer lists it.
struct ReportEntry {
  QString path;
  QString item;    // first line, five spaces, second line
  QDateTime when;  // from the file name, or the file's time when the name holds none
};

// Every report of the folder, newest first; an empty list when the folder is missing.
std::vector<ReportEntry> listReports(const QString& folder);

// A report as the viewer shows it: its lines quoted as text from outside (at most kQuotedLength
// characters of each, control characters written as escapes, "…" where a line goes on), and
// whether anything was left out.
struct ShownReport {
  QStringList lines;
  bool linesCut = false;      // a line was longer than shown
  bool stoppedEarly = false;  // lines after the last one shown were not read
};

// The report's lines read within a bound: at most `maxBytes` of the file and `maxLines` lines, so
// that a file of many megabytes (edited or put there by someone else) opens as quickly as a
// report of the program's. Nothing, with `error`, when the file is no text the program reads.
std::optional<ShownReport> readReportLines(const QString& path, qint64 maxBytes, int maxLines, QString* error = nullptr);

// The same read a part at a time, for a viewer that shows a long report while it reads on.
class ReportReader {
 public:
  // The report opened and its bytes within `maxBytes` read (no line decoded yet); nothing, with
  // `error`, when it cannot be opened.
  static std::optional<ReportReader> open(const QString& path, qint64 maxBytes, int maxLines, QString* error = nullptr);
  ReportReader(ReportReader&&) noexcept;
  ReportReader& operator=(ReportReader&&) noexcept;
  ~ReportReader();

  // Decodes up to `count` more lines into shown(); false, with `error`, when the file is no text
  // the program reads.
  bool readMore(qsizetype count, QString* error = nullptr);
  bool atEnd() const;
  // How far the reading got, in thousandths of the bytes read.
  qsizetype permille() const;
  const ShownReport& shown() const;
  ShownReport take();

 private:
  struct State;
  explicit ReportReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The bound of the viewer: more than a report of every ticket of a 30-number game holds.
inline constexpr qint64 kShownReportBytes = 4 * 1024 * 1024;
inline constexpr int kShownReportLines = 100000;
std::optional<ShownReport> readShownReport(const QString& path, QString* error = nullptr);

// Deletes the files; returns the names of those that could not be deleted.
QStringList deleteReports(const QStringList& paths);
// Deletes every report of the folder and nothing else; returns what could not be deleted.
QStringList deleteAllReports(const QString& folder);

}  // namespace velmora::prize
