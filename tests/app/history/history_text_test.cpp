#include <gtest/gtest.h>

#include <QFile>
#include <ctime>
#include <sys/stat.h>

#include "HistoryFixture.h"
#include "store/GbkText.h"
#include "app/history/HistoryCommands.h"
#include "app/history/HistoryText.h"
#include "support/OwnWords.h"
#include "support/ScriptedPrompter.h"
#include "support/Timing.h"

using namespace velmora;
using namespace velmora::test;
namespace t = velmora::history::texts;

namespace {

// Runs a whole read of `path` with the given answers after the question and the file choice.
bool wholeRead(Session& s, const QString& path, const QStringList& messages) {
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kWholeReadQuestion).expectOpenFile(path);
  for (const QString& m : messages) prompts.expectMessage(m);
  const bool read = history::wholeRead(test::scriptedSeam(), s);
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
  return read;
}

}  // namespace

// The line scanner: any non-digit separates, but a digit it cannot use makes the line bad
// instead of being dropped silently (which stored "24 100" as 24 10).
struct LineCase {
  const char* name;
  const char* line;
  std::vector<int> numbers;
  qint64 issue;  // 0: none
  bool clean;    // every digit used
  bool loneDigits = false;  // read as the profile's own text
};

class LineScan : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineScan, UsesEveryDigitOrSaysSo) {
  const LineCase& c = GetParam();
  const ParsedLine p = parseHistoryLine(QString::fromUtf8(c.line), c.loneDigits);
  EXPECT_EQ(p.numbers, c.numbers);
  EXPECT_EQ(p.hasIssue, c.issue != 0);
  if (c.issue) { EXPECT_EQ(p.issue, c.issue); }
  EXPECT_EQ(p.unusedDigits == 0, c.clean) << p.unusedDigits;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineScan,
    ::testing::Values(LineCase{"spaces", "2002001 01 05 12 20 28 ", {1, 5, 12, 20, 28}, 2002001, true},
                      LineCase{"dashes", "01-05-12-20-28", {1, 5, 12, 20, 28}, 0, true},
                      LineCase{"tabs", "2002001\t01\t05\t12\t20\t28", {1, 5, 12, 20, 28}, 2002001, true},
                      LineCase{"joined_pairs", "0105 12 20 28", {1, 5, 12, 20, 28}, 0, true},
                      LineCase{"three_digit_run", "01 02 03 24 100", {1, 2, 3, 24, 10}, 0, false},
                      LineCase{"decimal_point", "01 02 03 04 05.9", {1, 2, 3, 4, 5}, 0, false},
                      LineCase{"single_digit_inside", "01 2 03 04 05 06", {1, 3, 4, 5, 6}, 0, false},
                      LineCase{"nine_digit_issue", "200200010 01 02 03 04 05", {1, 2, 3, 4, 5}, 2002000, false},
                      LineCase{"eight_digit_issue", "20020010 01 02 03 04 05", {1, 2, 3, 4, 5}, 2002001, false},
                      LineCase{"two_issues", "2002001 2002002 01 02 03 04 05", {1, 2, 3, 4, 5}, 2002001, false},
                      // The profile's own text takes a digit standing alone as a number, and only that.
                      LineCase{"own_lone_digits", "2010001 1 5 7 9 19", {1, 5, 7, 9, 19}, 2010001, true, true},
                      LineCase{"own_lone_digit_last", "19 7 9 5 1", {19, 7, 9, 5, 1}, 0, true, true},
                      LineCase{"own_three_digit_run", "01 02 03 24 100", {1, 2, 3, 24, 10}, 0, false, true},
                      LineCase{"own_digit_after_issue", "20020011 2 3 4 5", {2, 3, 4, 5}, 2002001, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WholeRead, NewestFirstTextIsStoredInIssueOrderAndRepeatedIssuesAreReported) {
  HistoryProfile p(22);
  // As many sites publish it: newest first, and one draw listed twice.
  const QString path = writeRaw("newest_first.txt",
                                 "2002004 04 05 06 07 08\r\n2002003 03 04 05 06 07\r\n2002003 11 12 13 14 15\r\n"
                                 "2002002 02 03 04 05 06\r\n2002001 01 02 03 04 05\r\n");
  EXPECT_TRUE(wholeRead(p.s, path,
                        {QStringLiteral("读入了 4 期历史号码。有 1 行的期号与前面的行重复，没有读入（只保留前面那一行）；"
                                        "第一处在第 3 行：“2002003 11 12 13 14 15”")}));
  ASSERT_EQ(p.s.fig().intFigCount, 4);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(p.s.fig().lngFig[r][0], 2002000 + r);
  EXPECT_EQ(p.s.fig().lngFig[3], (std::array<qint32, 6>{2002003, 3, 4, 5, 6, 7}));  // the first one stays
  EXPECT_EQ(readGbkLines(historyTextPath(p.s.strUser())).value_or(QStringList()).value(0), "2002001 01 02 03 04 05 ");

  // The statistics are those of the draws in issue order.
  HistoryProfile q(22, false, "对照");
  ASSERT_TRUE(history::replaceHistory(q.s, {draw(2002001, 1, 2, 3, 4, 5), draw(2002002, 2, 3, 4, 5, 6),
                                            draw(2002003, 3, 4, 5, 6, 7), draw(2002004, 4, 5, 6, 7, 8)}));
  for (int c = 0; c < kStatCount; ++c) EXPECT_EQ(p.s.fig().FigArrays[c], q.s.fig().FigArrays[c]) << c;
  EXPECT_EQ(p.s.fig().intYlqs, q.s.fig().intYlqs);
}

// File-level refusals say what was wrong, and a refused text changes nothing.
struct FileCase {
  const char* name;
  std::function<QByteArray()> content;
  std::function<QString(const QByteArray&)> message;
};

class TextFileRefused : public ::testing::TestWithParam<FileCase> {};

TEST_P(TextFileRefused, SayingWhy) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2001001, 1, 2, 3, 4, 5)}));
  const QByteArray textBefore = readGbkLines(historyTextPath(p.s.strUser()))->join('\n').toUtf8();
  const QByteArray content = GetParam().content();
  const QString path = writeRaw("refused.txt", content);
  EXPECT_FALSE(wholeRead(p.s, path, {GetParam().message(content)}));
  EXPECT_EQ(p.s.fig().intFigCount, 1);
  EXPECT_EQ(p.scalar("SELECT count(*) FROM fig"), 1);
  EXPECT_EQ(readGbkLines(historyTextPath(p.s.strUser()))->join('\n').toUtf8(), textBefore);
}

// Draw i (from 0) of a text of distinct draws, without its line end.
QByteArray drawLine(int i) {
  return formatHistoryLine(2000001 + i, {1 + i % 18, 2 + i % 18, 3 + i % 18, 4 + i % 18, 5 + i % 18}).toLatin1();
}

QByteArray distinctDraws(int count) {
  QByteArray out;
  for (int i = 0; i < count; ++i) out += drawLine(i) + "\r\n";
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextFileRefused,
    ::testing::Values(
        // 50 MB of blank lines froze the window; anything over 8 MiB is refused before it is read.
        // One byte over is told in bytes: "8.0 MB" over "8 MB" tells the player nothing.
        FileCase{"over_8_MiB", [] { return QByteArray(kMaxHistoryTextBytes + 1, '\n'); },
                 [](const QByteArray&) { return QStringLiteral("有 8388609 字节，超过了 8388608 字节"); }},
        // The size to a tenth of a megabyte: 8.5 MB is not told as 8 or 9.
        FileCase{"size_to_a_tenth", [] { return QByteArray(kMaxHistoryTextBytes + 512 * 1024, '\n'); },
                 [](const QByteArray&) { return QStringLiteral("有 8.5 MB"); }},
        // Just under the limit: read as a stream, and it holds no draw.
        FileCase{"blank_lines_under_the_limit", [] { return QByteArray(kMaxHistoryTextBytes, '\n'); },
                 [](const QByteArray&) { return QStringLiteral("没有一行有效的历史号码"); }},
        FileCase{"not_gbk",
                 [] { return QByteArray("2002001 01 02 03 04 05\r\n2002002 01 02 03 04 05 \xff\xfe\r\n"); },
                 [](const QByteArray& c) { return QStringLiteral("第 %1 字节").arg(c.indexOf('\xff') + 1); }},
        FileCase{"too_many_draws", [] { return distinctDraws(kMaxDraws + 1); },
                 [](const QByteArray&) { return QStringLiteral("最多只能有 32767 期"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A named pipe or a folder chosen as a history text is refused at once: opening a pipe used to
// wait for a writer for good. Both reads and the profile's own text at entry are covered.
TEST(HistoryTextFile, ThatIsNoRegularFileIsRefusedWithoutWaiting) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2001001, 1, 2, 3, 4, 5)}));
  const QString fifo = QDir(historyTextFolder()).filePath("pipe.txt");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& path : {fifo, historyTextFolder()}) {
    const TextReadResult whole = readWholeText(path, 22, false);
    EXPECT_EQ(whole.problem, TextProblem::Unreadable) << path.toStdString();
    EXPECT_TRUE(whole.detail.contains(QStringLiteral("不是普通文件"))) << whole.detail.toStdString();
    const TextReadResult append = readAppendText(path, 2001001, 1, 22, false);
    EXPECT_EQ(append.problem, TextProblem::Unreadable) << path.toStdString();
  }
  // The profile's own text replaced by a pipe: entering the profile says it cannot be rewritten
  // and leaves the pipe alone.
  const QString own = historyTextPath(p.s.strUser());
  ASSERT_TRUE(QFile::remove(own));
  ASSERT_EQ(::mkfifo(QFile::encodeName(own).constData(), 0600), 0);
  const TextRewrite sync = bringHistoryTextInStep(p.s);
  EXPECT_TRUE(sync.keptAs.isEmpty());
  EXPECT_TRUE(sync.error.contains(QStringLiteral("不是普通文件"))) << sync.error.toStdString();
  EXPECT_FALSE(QFileInfo(own).isFile());
}

// A file that opens but whose reading fails (the system's memory file, read where nothing is
// mapped, fails as a failing disk does) was told "Input/output error": the cause is the program's.
TEST(WholeRead, AReadThatFailsIsToldInTheProgramsWords) {
  const QString path = QStringLiteral("/proc/self/mem");
  const TextReadResult whole = readWholeText(path, 22, false);
  ASSERT_EQ(whole.problem, TextProblem::Unreadable);
  const QString told = textProblemMessage(whole);
  EXPECT_EQ(told.count(path), 1) << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("读写磁盘出错"))) << told.toStdString();
  EXPECT_TRUE(inOwnWords(told, {path})) << told.toStdString();
}

// Lines end in CR LF, LF or a lone CR alike: a text saved with lone CRs was one line of 5,000
// draws, refused and quoted whole.
// A line end on the edge of a reading block, a CR on the block's last byte (a lone one, or the
// first half of a CR LF), is kept back and read with the next block: skipped, the lone CR joined
// two draws into one line, which was refused.
TEST(WholeRead, LongTextReadsAcrossTheReadingBlocks) {
  struct Case {
    const char* name;
    QByteArray lineEnd;
    bool crOnEdge;  // the CR of a line end on the last byte of the first block
  };
  const Case cases[] = {{"CR LF", "\r\n", false},
                        {"LF", "\n", false},
                        {"CR", "\r", false},
                        {"CR on the edge", "\r", true},
                        {"CR LF split by the edge", "\r\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    QByteArray content;
    int draws = 5000;
    std::vector<int> checked = {1, 2731, 5000};
    if (!c.crOnEdge) {
      // About 120 KB with a mark in front and no line end after the last line.
      content = "\xEF\xBB\xBF" + distinctDraws(5000).chopped(2).replace("\r\n", c.lineEnd);
    } else {
      int i = 0;
      while (content.size() + 2 * drawLine(i).size() + 2 * c.lineEnd.size() < kHistoryTextBlockBytes)
        content += drawLine(i++) + c.lineEnd;
      // This line's blanks bring its CR onto the block's last byte.
      const QByteArray line = drawLine(i++);
      content += line + QByteArray(kHistoryTextBlockBytes - 1 - content.size() - line.size(), ' ');
      ASSERT_EQ(content.size(), kHistoryTextBlockBytes - 1);
      content += c.lineEnd;
      for (int k = 0; k < 100; ++k) content += drawLine(i++) + c.lineEnd;
      draws = i;
      checked = {draws - 101, draws - 100, draws};
    }
    const QString path = writeRaw("long.txt", content);
    EXPECT_TRUE(wholeRead(p.s, path, {}));
    ASSERT_EQ(p.s.fig().intFigCount, draws);
    for (int r : checked) {
      const int i = r - 1;
      EXPECT_EQ(p.s.fig().lngFig[r], (std::array<qint32, 6>{2000001 + i, 1 + i % 18, 2 + i % 18, 3 + i % 18, 4 + i % 18,
                                                           5 + i % 18}));
    }
  }
}

// A line of megabytes is quoted by its start, and the message is there at once: quoted whole,
// building the box took a minute.
TEST(WholeRead, ALongLineIsQuotedByItsStartAtOnce) {
  struct Case {
    const char* name;
    QByteArray second;  // the line after a good first one
    QString shown;      // the quote in the message
    bool read;
  };
  constexpr double kLongLineSeconds = test::boundMs(1000) / 1000.0;
  const qsizetype tail = kMaxHistoryTextBytes - 1024;
  const Case cases[] = {
      {"bad line", "2002002 " + QByteArray(tail, '7'), QStringLiteral("“2002002 ") + QString(52, QChar('7')) + QStringLiteral("…”"), false},
      {"repeated issue with a long tail", "2002001 06 07 08 09 10" + QByteArray(tail, ' '),
       QStringLiteral("“2002001 06 07 08 09 10") + QString(38, QChar(' ')) + QStringLiteral("…”"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    const QString path = writeRaw("long_line.txt", "2002001 01 02 03 04 05\r\n" + c.second + "\r\n");
    ScriptedPrompter prompts;
    prompts.expectMessage(t::kWholeReadQuestion).expectOpenFile(path).expectMessage(QStringLiteral("第 2 行：") + c.shown);
    // The processor time the command takes, which a busy machine does not stretch.
    const std::clock_t start = std::clock();
    EXPECT_EQ(history::wholeRead(test::scriptedSeam(), p.s), c.read);
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, kLongLineSeconds);
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_LT(prompts.shown().back().size(), 400);
    EXPECT_EQ(p.s.fig().intFigCount, c.read ? 1 : 0);
  }
}

TEST(AppendRead, SaysWhenNothingIsNewer) {
  HistoryProfile p(22);
  const QString path = writeRaw("old.txt", "2002001 01 02 03 04 05\r\n");
  {
    // An empty history and a text without lines.
    ScriptedPrompter prompts;
    const QString empty = writeRaw("empty.txt", "");
    prompts.expectMessage(t::kAppendReadQuestion).expectOpenFile(empty).expectMessage(t::kNoDrawInText);
    EXPECT_FALSE(history::appendRead(test::scriptedSeam(), p.s));
    EXPECT_TRUE(prompts.allAnswered());
  }
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5), draw(2002002, 6, 7, 8, 9, 10)}));
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kAppendReadQuestion).expectOpenFile(path).expectMessage(QStringLiteral("（2002002）"));
  EXPECT_FALSE(history::appendRead(test::scriptedSeam(), p.s));
  EXPECT_TRUE(prompts.allAnswered());
  EXPECT_EQ(p.s.fig().intFigCount, 2);
  EXPECT_TRUE(prompts.shown().last().contains(QStringLiteral("历史号码没有改动")));
}
