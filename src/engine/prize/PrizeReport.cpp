#include "engine/prize/PrizeReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "domain/OutsideText.h"
#include "store/FileAccess.h"
#include "store/GbkText.h"
#include "store/Paths.h"
#include "domain/VbRules.h"
#include "engine/filter/FilterModes.h"

namespace velmora::prize {

namespace {

const QString kReportEnd = QStringLiteral("兑奖.txt");

// How the checked table's combinations were made, as the mode that checks it says.
QString methodLine(const QString& table) {
  const std::optional<filter::TableId> id = filter::tableNamed(table);
  const filter::FilterMode* mode = id ? filter::prizeQueryMode(*id) : nullptr;
  return mode ? mode->method : QString();
}

QString comboText(const quint8* numbers) {
  QStringList parts;
  for (int p = 0; p < 5; ++p) parts << twoDigits(numbers[p]);
  return QStringLiteral("    ") + parts.join(' ') + QStringLiteral("     ");
}

// The date and time a report's name carries, and its suffix number (1 without one).
struct NameStamp {
  QDateTime when;
  int suffix = 1;
};

std::optional<NameStamp> stampOf(const QString& fileName) {
  static const QRegularExpression re(
      QStringLiteral("^(\\d{2})-(\\d{1,2})-(\\d{1,2})日(\\d{1,2})\\.(\\d{1,2})\\.(\\d{1,2})秒(?:_(\\d+))?兑奖\\.txt$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(fileName);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(2000 + m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return NameStamp{QDateTime(date, time), m.captured(7).isEmpty() ? 1 : m.captured(7).toInt()};
}

QFileInfoList reportFiles(const QString& folder) {
  QFileInfoList out;
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
    if (isReportName(info.fileName())) out << info;
  return out;
}

// The first two lines of a report as the list shows them, quoted; empty when the file cannot be
// read as text. Only the start of the file is read: a report's own lines are short, and a file
// of megabytes (a report edited or put there by someone else) must not hold the window.
QString listedLines(const QString& path) {
  const std::optional<ShownReport> head = readReportLines(path, 4096, 2);
  if (!head || head->lines.isEmpty()) return {};
  return head->lines.value(0) + QStringLiteral("     ") + head->lines.value(1);
}

}  // namespace

QStringList reportLines(const ReportInput& input, const QDateTime& when) {
  const PrizeRules& rules = *input.rules;
  const PrizeCheck& check = *input.check;
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QStringList lines;
  lines << QStringLiteral("兑奖日期:") + chinese.toString(when.date(), QLocale::ShortFormat);
  lines << QStringLiteral("兑奖时间:") + when.time().toString(QStringLiteral("H:mm:ss"));
  if (const QString method = methodLine(input.table); !method.isEmpty()) lines << method;
  lines << QStringLiteral("开奖期数:") + QString::number(input.draw.issue);
  QStringList drawn;
  for (int n : input.draw.numbers) drawn << QString::number(n);
  lines << QStringLiteral("开奖结果") + drawn.join(' ');
  for (int k = 1; k <= rules.levelCount(); ++k)
    lines << QStringLiteral("中出%1%2注").arg(levelLabel(rules, k)).arg(check.boughtWins[static_cast<size_t>(k)]);
  lines << QStringLiteral("购买%1注").arg(check.bought);
  lines << QStringLiteral("支出%1圆").arg(check.spent);
  lines << QStringLiteral("收入%1圆").arg(check.income);
  lines << QStringLiteral("盈亏%1圆").arg(check.profit());
  lines << QStringLiteral("个人购买情况如下:");
  QString pending;
  int onLine = 0;
  for (int row : input.boughtOrder) {
    pending += comboText(input.rows->numbers(static_cast<size_t>(row)));
    if (++onLine == 2) {
      lines << pending;
      pending.clear();
      onLine = 0;
    }
  }
  if (onLine) lines << pending;
  return lines;
}

QString reportFolder(const QString& profile) { return profileDir(profile) + QStringLiteral("/duijiang"); }

QString reportPathFor(const QString& folder, const QDateTime& when) {
  const QString stem = dateStamp(when.date()) + timeStamp(when.time());
  QString path = folder + '/' + stem + kReportEnd;
  for (int n = 2; QFileInfo::exists(path); ++n) path = folder + '/' + stem + QStringLiteral("_%1").arg(n) + kReportEnd;
  return path;
}

QString writeReport(const QString& folder, const ReportInput& input, const QDateTime& when, QString* error) {
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("无法建立报告文件夹 %1").arg(QDir::toNativeSeparators(folder));
    return {};
  }
  const QString path = reportPathFor(folder, when);
  if (!writeGbkLines(path, reportLines(input, when), error)) return {};
  return path;
}

struct ReportReader::State {
  QByteArray head;
  bool whole = false;
  int maxLines = 0;
  qsizetype at = 0;  // where the next line starts
  bool atEnd = false;
  ShownReport shown;
  GbkDecoder decoder;
};

ReportReader::ReportReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReportReader::ReportReader(ReportReader&&) noexcept = default;
ReportReader& ReportReader::operator=(ReportReader&&) noexcept = default;
ReportReader::~ReportReader() = default;

std::optional<ReportReader> ReportReader::open(const QString& path, qint64 maxBytes, int maxLines, QString* error) {
  QFile file;
  if (!openRegularFile(file, path, -1, error)) return std::nullopt;
  auto state = std::make_unique<State>();
  state->head = file.read(std::max<qint64>(0, maxBytes));
  state->whole = file.atEnd();
  state->maxLines = maxLines;
  state->shown.stoppedEarly = !state->whole;
  return ReportReader(std::move(state));
}

bool ReportReader::atEnd() const { return state_->atEnd; }

qsizetype ReportReader::permille() const {
  return state_->atEnd || state_->head.isEmpty() ? 1000 : 1000 * state_->at / state_->head.size();
}

bool ReportReader::readMore(qsizetype count, QString* error) {
  State& s = *state_;
  if (s.atEnd) return true;
  const QByteArray& head = s.head;
  ShownReport& shown = s.shown;
  bool failed = false;
  // The line at `start` is shown; false once no more are (the bound, or the file is no text).
  auto take = [&](qsizetype start, qsizetype length, bool cut) {
    if (shown.lines.size() >= s.maxLines) {
      shown.stoppedEarly = true;
      return false;
    }
    // Only a line's start is shown, so no more of it is decoded than that.
    constexpr qsizetype kShownBytes = (kQuotedLength + 1) * 2;
    if (length > kShownBytes) {
      length = kShownBytes;
      cut = true;
    }
    const QByteArray bytes = head.mid(start, length);
    QString why;
    std::optional<QString> text = s.decoder.decode(bytes, &why, start);
    // A line cut short may end in the first byte of a character.
    if (!text && cut && !bytes.isEmpty()) text = s.decoder.decode(bytes.chopped(1));
    if (!text) {
      if (error) *error = why;
      failed = true;
      return false;
    }
    QString quoted = quotedOutside(*text);
    if (cut && !quoted.endsWith(QStringLiteral("…"))) quoted += QStringLiteral("…");
    shown.linesCut = shown.linesCut || cut || text->size() > kQuotedLength;
    shown.lines << quoted;
    return true;
  };
  // A line break is one byte that no GBK character holds, so the bytes are cut into lines first.
  qsizetype taken = 0;
  bool paused = false;
  const qsizetype from = s.at;
  const qsizetype used = forEachLine(head.constData() + from, head.size() - from, s.whole, [&](qsizetype start, qsizetype length) {
    if (taken == count) {
      // Enough for this part: the next one starts with this line.
      s.at = from + start;
      paused = true;
      return false;
    }
    ++taken;
    return take(from + start, length, false);
  });
  if (failed) return false;
  if (paused) return true;
  s.atEnd = true;
  if (used >= 0 && !s.whole && from + used < head.size()) {
    // A CR at the very end was kept back as the start of a CR LF: that line ends there.
    const bool ended = head.endsWith('\r');
    take(from + used, head.size() - from - used - (ended ? 1 : 0), !ended);
  }
  return !failed;
}

ShownReport ReportReader::take() { return std::move(state_->shown); }

const ShownReport& ReportReader::shown() const { return state_->shown; }

std::optional<ShownReport> readReportLines(const QString& path, qint64 maxBytes, int maxLines, QString* error) {
  std::optional<ReportReader> reader = ReportReader::open(path, maxBytes, maxLines, error);
  if (!reader || !reader->readMore(std::numeric_limits<qsizetype>::max(), error)) return std::nullopt;
  return reader->take();
}

std::optional<ShownReport> readShownReport(const QString& path, QString* error) {
  return readReportLines(path, kShownReportBytes, kShownReportLines, error);
}

bool isReportName(const QString& fileName) { return fileName.endsWith(kReportEnd, Qt::CaseInsensitive); }

std::vector<ReportEntry> listReports(const QString& folder) {
  struct Keyed {
    ReportEntry entry;
    int suffix;
  };
  std::vector<Keyed> found;
  for (const QFileInfo& info : reportFiles(folder)) {
    Keyed k{{info.absoluteFilePath(), {}, info.lastModified()}, 1};
    if (const auto stamp = stampOf(info.fileName())) {
      k.entry.when = stamp->when;
      k.suffix = stamp->suffix;
    }
    k.entry.item = listedLines(info.absoluteFilePath());
    // Unreadable or empty: the name at least lets it be found and deleted.
    if (k.entry.item.isEmpty()) k.entry.item = info.fileName();
    found.push_back(std::move(k));
  }
  std::sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) {
    if (a.entry.when != b.entry.when) return a.entry.when > b.entry.when;
    if (a.suffix != b.suffix) return a.suffix > b.suffix;
    return a.entry.path > b.entry.path;
  });
  std::vector<ReportEntry> out;
  out.reserve(found.size());
  for (Keyed& k : found) out.push_back(std::move(k.entry));
  return out;
}

QStringList deleteReports(const QStringList& paths) {
  QStringList failed;
  for (const QString& path : paths)
    if (QFileInfo::exists(path) && !QFile::remove(path)) failed << QFileInfo(path).fileName();
  return failed;
}

QStringList deleteAllReports(const QString& folder) {
  QStringList paths;
  for (const QFileInfo& info : reportFiles(folder)) paths << info.absoluteFilePath();
  return deleteReports(paths);
}

}  // namespace velmora::prize
