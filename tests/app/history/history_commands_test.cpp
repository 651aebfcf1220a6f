#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QCoreApplication>
#include <functional>

#include "HistoryFixture.h"
#include "LoopbackServer.h"
#include "store/GbkText.h"
#include "store/SettingsStore.h"
#include "app/AppSettings.h"
#include "app/history/HistoryCommands.h"
#include "engine/history/HistoryDownload.h"
#include "engine/history/StoredHistory.h"
#include "app/history/HistoryText.h"
#include "app/shell/ProfileOpener.h"
#include "support/ScriptedPrompter.h"
#include "support/Timing.h"

using namespace velmora;
using velmora::test::draw;
using velmora::test::HistoryProfile;
using velmora::test::ScriptedPrompter;
namespace t = velmora::history::texts;

using velmora::test::readRaw;
using velmora::test::rows;
using velmora::test::writeRaw;

namespace {
// The settings the download commands read and write (those of the test's own configuration folder).
AppSettings theSettings;
}  // namespace

// ---- manual entry ----

struct EntryCase {
  const char* name;
  std::array<const char*, 5> boxes;
  history::EntryOutcome outcome;
  const char* message;  // a piece of the message shown, or "" for none
};

class ManualEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ManualEntry, ChecksTheBoxes) {
  const EntryCase& c = GetParam();
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5)}));
  ScriptedPrompter prompts;
  if (*c.message) prompts.expectMessage(c.message);
  std::array<QString, 5> boxes;
  for (int i = 0; i < 5; ++i) boxes[i] = c.boxes[i];
  EXPECT_EQ(history::manualEntry(test::scriptedSeam(), p.s, boxes), c.outcome);
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
  EXPECT_EQ(p.s.fig().intFigCount, c.outcome == history::EntryOutcome::Appended ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ManualEntry,
    ::testing::Values(
        EntryCase{"valid", {"03", "07", "08", "09", "21"}, history::EntryOutcome::Appended, ""},
        EntryCase{"fifth_box_half_typed", {"03", "07", "08", "09", "2_"}, history::EntryOutcome::Waiting, ""},
        EntryCase{"second_box_empty", {"03", "__", "08", "09", "2_"}, history::EntryOutcome::Waiting, "请在前面加0"},
        EntryCase{"single_digit_first", {"_4", "07", "08", "09", "21"}, history::EntryOutcome::Waiting, "请在前面加0"},
        EntryCase{"fifth_box_blank_first", {"03", "07", "08", "09", "_1"}, history::EntryOutcome::Waiting, "请在前面加0"},
        // A refused draw names the number and the range (or the boxes that repeat it).
        EntryCase{"zero", {"00", "07", "08", "09", "21"}, history::EntryOutcome::Refused, "第1个号码00不在1到22之间"},
        EntryCase{"first_above_N", {"31", "07", "08", "09", "21"}, history::EntryOutcome::Refused, "第1个号码31不在1到22之间"},
        EntryCase{"above_N", {"03", "07", "08", "09", "23"}, history::EntryOutcome::Refused, "第5个号码23不在1到22之间"},
        EntryCase{"repeat", {"05", "08", "09", "05", "21"}, history::EntryOutcome::Refused, "第1个号码和第4个号码都是05"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManualEntryStore, StoresSortedWithNextIssueAndTextLine) {
  HistoryProfile p(22);
  ScriptedPrompter prompts;
  EXPECT_EQ(history::manualEntry(test::scriptedSeam(), p.s, {"12", "05", "20", "03", "08"}), history::EntryOutcome::Appended);
  EXPECT_EQ(p.s.fig().lngFig[1], (std::array<qint32, 6>{1, 3, 5, 8, 12, 20}));
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5)}));
  EXPECT_EQ(history::manualEntry(test::scriptedSeam(), p.s, {"03", "07", "08", "09", "21"}), history::EntryOutcome::Appended);
  EXPECT_EQ(p.s.fig().lngFig[3][0], 2002002);
  EXPECT_EQ(readGbkLines(historyTextPath(p.s.strUser()))->last(), "2002002 03 07 08 09 21 ");

  HistoryProfile sp(22, true, "特别");
  EXPECT_EQ(history::manualEntry(test::scriptedSeam(), sp.s, {"10", "02", "15", "07", "01"}), history::EntryOutcome::Appended);
  EXPECT_EQ(sp.s.fig().lngFig[1], (std::array<qint32, 6>{1, 2, 7, 10, 15, 1}));
}

// A draw typed onto a full history is refused as an entry, under the caption of the other refused
// entries: nothing is wrong with the database.
TEST(ManualEntryStore, ADrawOntoAFullHistoryIsRefusedAsAnEntry) {
  HistoryProfile p(22);
  std::vector<Draw> full;
  for (int i = 0; i < kMaxDraws; ++i) full.push_back(draw(2000001 + i, 1 + i % 17, 2 + i % 17, 3 + i % 17, 4 + i % 17, 5 + i % 17));
  ASSERT_TRUE(history::replaceHistory(p.s, full));
  ScriptedPrompter prompts;
  prompts.expectMessage(QStringLiteral("历史号码最多只能有32767期"));
  EXPECT_EQ(history::manualEntry(test::scriptedSeam(), p.s, {"03", "07", "08", "09", "21"}), history::EntryOutcome::Failed);
  EXPECT_TRUE(prompts.allAnswered());
  ASSERT_EQ(prompts.shown().size(), 1);
  EXPECT_EQ(prompts.shown()[0].section('|', 0, 0), t::kEntryTitle);
  EXPECT_EQ(p.s.fig().intFigCount, kMaxDraws);
}

// The history is stored but the profile's text cannot be rewritten after it (here a folder stands
// at its name): the command says so, as every other write tells its failure. It used to be silent.
TEST(ManualEntryStore, ATextThatCannotBeRewrittenIsTold) {
  struct Case {
    const char* name;
    std::function<bool(Session&)> command;
    const char* question;  // "" for none
  };
  const Case cases[] = {
      {"manual entry",
       [](Session& s) {
         return history::manualEntry(test::scriptedSeam(), s, {"03", "07", "08", "09", "21"}) == history::EntryOutcome::Appended;
       },
       ""},
      {"deleting the last draw", [](Session& s) { return history::deleteLast(test::scriptedSeam(), s); }, "确实要删除最后一期"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5), draw(2002002, 6, 7, 8, 9, 10)}));
    const QString text = historyTextPath(p.s.strUser());
    ASSERT_TRUE(QFile::remove(text));
    ASSERT_TRUE(QDir().mkpath(text));
    ScriptedPrompter prompts;
    if (*c.question) prompts.expectMessage(c.question);
    prompts.expectMessage(QStringLiteral("无法重写"));
    EXPECT_TRUE(c.command(p.s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_TRUE(prompts.shown().back().contains(text)) << prompts.shown().back().toStdString();
    EXPECT_NE(p.s.fig().intFigCount, 2);  // stored all the same
  }
}

namespace {
std::vector<Draw> draws(int count, qint32 first = 2003001) {
  std::vector<Draw> out;
  for (int i = 0; i < count; ++i) out.push_back(draw(first + i, 1 + i % 17, 3 + i % 17, 4 + i % 17, 5 + i % 17, 6 + i % 17));
  return out;
}

// The copies of the profile's history text kept aside under a dated name.
QStringList keptTexts(const Session& s) {
  return QDir(historyTextFolder()).entryList({s.strUser() + QStringLiteral(" 选5号码 *.TXT")}, QDir::Files);
}

const std::array<QString, 5> kTyped = {"02", "11", "14", "19", "21"};
}  // namespace

// The profile's text is the copy the history falls back on: after the history was cleared, or with
// a draw added to the text by hand, the next typed draw rewrote it down to the stored draws and
// nothing kept what it held. Such a text is kept aside first (and the player told where), and so
// is one that cannot be read; a text that holds no draw the database lacks is simply rewritten, as
// after a deletion, also where its lines are written by hand in another form.
TEST(ManualEntryStore, ATypedDrawNeverShrinksTheText) {
  struct Case {
    const char* name;
    std::function<void(Session&, const QString& text)> before;
    bool viaDeletion;  // the command is the deletion of the last draw, not a typed draw
    int keptLines;     // lines of the copy kept aside; 0: nothing kept, nothing told; -1: kept, not readable
    int linesAfter;
    const char* told = "已先把它保存为";
  };
  const Case cases[] = {
      {"history cleared", [](Session& s, const QString&) { ASSERT_TRUE(history::clearHistory(s)); }, false, 30, 1},
      {"draw added to the text by hand",
       [](Session&, const QString& text) {
         QStringList lines = *readGbkLines(text);
         lines << formatHistoryLine(2003031, {1, 2, 3, 4, 5});
         ASSERT_TRUE(writeGbkLines(text, lines));
       },
       false, 31, 31},
      {"text in step", [](Session&, const QString&) {}, false, 0, 31},
      {"text one draw behind",
       [](Session&, const QString& text) {
         QStringList lines = *readGbkLines(text);
         lines.removeLast();
         ASSERT_TRUE(writeGbkLines(text, lines));
       },
       false, 0, 31},
      {"last draw deleted", [](Session&, const QString&) {}, true, 0, 29},
      {"draws written by hand in another form",
       [](Session&, const QString& text) {
         QStringList lines = *readGbkLines(text);
         lines[1] = "02 04 05 06 07";                // no issue after a line in the program's form
         lines[2] = "2003003 3 5 6 7 8";             // one-digit numbers
         lines[3] = "  2003004\t09 04 07 06 08  ";  // out of order, tabs and blanks
         lines[4] = "05 07 08 09 10";                // no issue: the one after the line before
         ASSERT_TRUE(writeGbkLines(text, lines));
       },
       false, 0, 31},
      // The first draw the database lacks decides: a later line of a stored draw, written by
      // hand, does not make the text one to write over.
      {"a draw added by hand before a stored draw written by hand",
       [](Session&, const QString& text) {
         QStringList lines = *readGbkLines(text);
         lines[2] = "2003003 3 5 6 7 8";
         lines.insert(1, formatHistoryLine(2003100, {2, 3, 4, 5, 7}));
         ASSERT_TRUE(writeGbkLines(text, lines));
       },
       false, 31, 31},
      {"a line that cannot be read",
       [](Session&, const QString& text) {
         QByteArray bytes = readRaw(text);
         bytes.prepend("\xFF\xFF\r\n");
         writeRaw(QFileInfo(text).fileName(), bytes);
       },
       false, -1, 31, "无法读入"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    ASSERT_TRUE(history::replaceHistory(p.s, draws(30)));
    const QString text = historyTextPath(p.s.strUser());
    c.before(p.s, text);
    const QByteArray held = readRaw(text);
    ScriptedPrompter prompts;
    if (c.viaDeletion) prompts.expectMessage(t::kDeleteQuestion);
    if (c.keptLines != 0) prompts.expectMessage(QString::fromUtf8(c.told));
    if (c.viaDeletion)
      EXPECT_TRUE(history::deleteLast(test::scriptedSeam(), p.s));
    else
      EXPECT_EQ(history::manualEntry(test::scriptedSeam(), p.s, kTyped), history::EntryOutcome::Appended);
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(readGbkLines(text)->size(), c.linesAfter);
    const QStringList kept = keptTexts(p.s);
    ASSERT_EQ(kept.size(), c.keptLines != 0 ? 1 : 0);
    if (c.keptLines != 0) {
      ASSERT_FALSE(prompts.shown().isEmpty());
      const QString keptPath = QDir(historyTextFolder()).filePath(kept[0]);
      EXPECT_EQ(readRaw(keptPath), held);
      if (c.keptLines > 0) {
        EXPECT_EQ(readGbkLines(keptPath)->size(), c.keptLines);
      }
      EXPECT_TRUE(prompts.shown().back().contains(keptPath)) << prompts.shown().back().toStdString();
    }
  }
}

// Another program changed the stored draws after they were read: a copy without the newest five
// put in the file's place, or one number changed in place. The next typed draw wrote the copy in
// memory back over them (all 31 draws), or appended beside the changed number while the grid and
// the text kept the old one. It is refused and told, nothing is written, and the draws the file
// holds now are read in (the text follows them, the old one kept aside), so that the next draw is
// added to them. A file copied back unchanged, or a write to another table of the file, is no
// change to the draws.
TEST(ManualEntryStore, AnOutsideChangeOfTheDatabaseIsNotWrittenOver) {
  struct Case {
    const char* name;
    std::function<void(HistoryProfile&, const QString& copyAt25)> change;
    bool refused;
    int storedAfter;  // draws the file holds after the refused (or stored) entry
  };
  const auto putInPlace = [](HistoryProfile& p, const QString& copy) {
    ASSERT_TRUE(QFile::remove(p.s.strUserDb()));
    ASSERT_TRUE(QFile::copy(copy, p.s.strUserDb()));
  };
  const Case cases[] = {
      {"copy without the last five draws", putInPlace, true, 25},
      {"one number changed", [](HistoryProfile& p, const QString&) {
         test::writeBeside(*p.s.dbUser(), "UPDATE fig SET fig5 = 20 WHERE Idx = 7");
       }, true, 30},
      {"the same draws copied back",
       [&](HistoryProfile& p, const QString&) {
         const QString same = p.env.root() + "/same.mdb";
         ASSERT_TRUE(QFile::copy(p.s.strUserDb(), same));
         putInPlace(p, same);
       },
       false, 31},
      {"another table written", [](HistoryProfile& p, const QString&) {
         test::writeBeside(*p.s.dbUser(), "UPDATE Gailv SET Glnum = 0");
       }, false, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    const std::vector<Draw> all = draws(30);
    ASSERT_TRUE(history::appendDraws(p.s, {all.begin(), all.begin() + 25}));
    const QString copy = p.env.root() + "/copy.mdb";
    ASSERT_TRUE(QFile::copy(p.s.strUserDb(), copy));
    ASSERT_TRUE(history::appendDraws(p.s, {all.begin() + 25, all.end()}));
    const QByteArray text = readRaw(historyTextPath(p.s.strUser()));
    c.change(p, copy);

    ScriptedPrompter prompts;
    if (c.refused) prompts.expectMessage(QStringLiteral("本程序以外"));
    EXPECT_EQ(history::manualEntry(test::scriptedSeam(), p.s, kTyped),
              c.refused ? history::EntryOutcome::Failed : history::EntryOutcome::Appended);
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(p.scalar("SELECT count(*) FROM fig"), c.storedAfter);
    if (!c.refused) {
      EXPECT_EQ(p.s.fig().intFigCount, 31);
      continue;
    }
    // Told what the file holds now; the grid and the text show it, and the old text is kept.
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_TRUE(prompts.shown().back().contains(QStringLiteral("共 %1 期").arg(c.storedAfter))) << prompts.shown().back().toStdString();
    EXPECT_EQ(p.s.fig().intFigCount, c.storedAfter);
    EXPECT_EQ(p.scalar("SELECT fig5 FROM fig WHERE Idx = 7"), p.s.fig().lngFig[7][5]);
    EXPECT_EQ(p.s.fig().lngFig[7][5], c.storedAfter == 30 ? 20 : 12);
    EXPECT_EQ(compareHistoryText(historyTextPath(p.s.strUser()), {&p.s.fig()}, p.s.blnEspeSL()).kind,
              TextVerdict::Kind::Same);
    const QStringList kept = keptTexts(p.s);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readRaw(QDir(historyTextFolder()).filePath(kept[0])), text);
    EXPECT_TRUE(prompts.shown().back().contains(kept[0])) << prompts.shown().back().toStdString();

    // The next draw goes after the draws the file holds.
    EXPECT_EQ(history::manualEntry(test::scriptedSeam(), p.s, kTyped), history::EntryOutcome::Appended);
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(p.scalar("SELECT count(*) FROM fig"), c.storedAfter + 1);
    EXPECT_EQ(p.scalar("SELECT fig5 FROM fig WHERE Idx = 7"), p.s.fig().lngFig[7][5]);
    EXPECT_EQ(readGbkLines(historyTextPath(p.s.strUser()))->size(), c.storedAfter + 1);
  }
}

// ---- history text reads ----

TEST(TextParse, LineForms) {
  auto numbers = [](const QString& line) { return parseHistoryLine(line).numbers; };
  EXPECT_EQ(numbers("1 5 12 20 28"), (std::vector<int>{12, 20, 28}));
  EXPECT_EQ(numbers("01\t05\t12\t20\t28"), (std::vector<int>{1, 5, 12, 20, 28}));
  const ParsedLine withIssue = parseHistoryLine("2002001 01 05 12 20 28 ");
  EXPECT_TRUE(withIssue.hasIssue);
  EXPECT_EQ(withIssue.issue, 2002001);
  EXPECT_EQ(withIssue.numbers.size(), 5u);
  EXPECT_EQ(formatHistoryLine(2002001, {1, 5, 12, 20, 28}), "2002001 01 05 12 20 28 ");
  EXPECT_EQ(formatHistoryLine(17, {1, 5, 12, 20, 28}), "01 05 12 20 28 ");
}

TEST(WholeRead, ReadsAGbkFileInPlaceAndRewritesTheProfileText) {
  HistoryProfile p(28);
  const QByteArray content = "2002001 01 05 12 20 28\r\n01 05 12 20 28\r\n28 20 12 05 01\r\n\r\n";
  const QString chosen = writeRaw("下载的历史.txt", content);
  ScriptedPrompter prompts;
  prompts.expectMessage("确实要读入历史号码吗").expectOpenFile(chosen);
  EXPECT_TRUE(history::wholeRead(test::scriptedSeam(), p.s));
  EXPECT_TRUE(prompts.allAnswered());
  ASSERT_EQ(p.s.fig().intFigCount, 3);
  EXPECT_EQ(p.s.fig().lngFig[1][0], 2002001);
  EXPECT_EQ(p.s.fig().lngFig[2][0], 2002002);
  EXPECT_EQ(p.s.fig().lngFig[3], (std::array<qint32, 6>{2002003, 1, 5, 12, 20, 28}));  // stored ascending
  EXPECT_EQ(readRaw(chosen), content);  // the chosen file is neither renamed nor changed
  EXPECT_EQ(readRaw(historyTextPath(p.s.strUser())),
            "2002001 01 05 12 20 28 \r\n2002002 01 05 12 20 28 \r\n2002003 01 05 12 20 28 \r\n");

  // A text an editor saved with a UTF-8 mark in front reads the same.
  const QString marked = writeRaw("marked.txt", "\xEF\xBB\xBF" + content);
  prompts.expectMessage("确实要读入历史号码吗").expectOpenFile(marked);
  EXPECT_TRUE(history::wholeRead(test::scriptedSeam(), p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 3);
  EXPECT_EQ(p.s.fig().lngFig[1][0], 2002001);

  // Round trip: the profile's own text reads back into the same draws.
  const auto before = rows(p.s);
  prompts.expectMessage("确实要读入历史号码吗").expectOpenFile(historyTextPath(p.s.strUser()));
  EXPECT_TRUE(history::wholeRead(test::scriptedSeam(), p.s));
  EXPECT_EQ(rows(p.s), before);
}

struct BadText {
  const char* name;
  QByteArray content;
  const char* message;
  bool twoDigitsTold = false;  // the message says each number takes two digits
};

class WholeReadRefuses : public ::testing::TestWithParam<BadText> {};

TEST_P(WholeReadRefuses, AndLeavesTheHistoryAsItWas) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5), draw(2002002, 6, 7, 8, 9, 10)}));
  const auto before = rows(p.s);
  const QByteArray textBefore = readRaw(historyTextPath(p.s.strUser()));
  const QString chosen = writeRaw("bad.txt", GetParam().content);
  ScriptedPrompter prompts;
  prompts.expectMessage("确实要读入历史号码吗").expectOpenFile(chosen).expectMessage(
      QString::fromUtf8(GetParam().message).replace(QStringLiteral("<file>"), chosen));
  EXPECT_FALSE(history::wholeRead(test::scriptedSeam(), p.s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  ASSERT_FALSE(prompts.shown().isEmpty());
  EXPECT_EQ(prompts.shown().last().contains(QStringLiteral("每个号码都要写成两位数字（如 01）")), GetParam().twoDigitsTold)
      << prompts.shown().last().toStdString();
  // The chosen file is named once.
  EXPECT_EQ(prompts.shown().last().count(chosen), 1) << prompts.shown().last().toStdString();
  EXPECT_EQ(rows(p.s), before);
  EXPECT_EQ(p.scalar("SELECT count(*) FROM fig"), 2);
  EXPECT_EQ(readRaw(historyTextPath(p.s.strUser())), textBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WholeReadRefuses,
    ::testing::Values(BadText{"single_digits", "01 02 03 04 05\r\n1 5 12 20 28\r\n", "由5个号码组成", true},
                      // Five numbers separated by spaces, as the message asks: what is wrong is said.
                      BadText{"issue_and_single_digits", "2026001 1 5 9 14 20\r\n",
                              "中间由空格分开\n每个号码都要写成两位数字（如 01）。\n\n第 1 行：“2026001 1 5 9 14 20”", true},
                      BadText{"four_numbers", "01 02 03 04\r\n", "由5个号码组成"},
                      BadText{"single_digit_and_five_more", "01 02 03 04 05 6\r\n", "格式不正确"},
                      BadText{"spaces_only", "01 02 03 04 05\r\n   \r\n", "由5个号码组成"},
                      BadText{"six_numbers", "01 02 03 04 05 06\r\n", "格式不正确"},
                      BadText{"above_N", "01 02 03 04 23\r\n", "第 1 行：“01 02 03 04 23”：第5个号码23不在1到22之间。"},
                      BadText{"repeat", "01 02 03 04 04\r\n", "格式不正确"},
                      // A text without a draw: the system's format text, then why, naming the file.
                      BadText{"empty", "", "然后稍后再次读入.\n\n文件 <file> 中没有一行有效的历史号码。"},
                      BadText{"empty_lines", "\r\n\r\n", "然后稍后再次读入.\n\n文件 <file> 中没有一行有效的历史号码。"},
                      BadText{"not_gbk", "01 02 03 04 05 \xff\xff\r\n", "格式不正确"},
                      // Lines the scanner used to misread (stored as 24 10, 05, issue 2002000) are
                      // refused, naming the line.
                      BadText{"three_digit_run", "2002001 01 02 03 04 05\r\n01 02 03 24 100\r\n",
                              "第 2 行：“01 02 03 24 100”"},
                      BadText{"decimal_point", "01 02 03 04 05.9\r\n", "第 1 行：“01 02 03 04 05.9”"},
                      BadText{"nine_digit_issue", "2002001 01 02 03 04 05\r\n\r\n200200010 01 02 03 04 06\r\n",
                              "第 3 行：“200200010 01 02 03 04 06”"}),
    [](const auto& info) { return std::string(info.param.name); });

// A line read well with a number outside the game (a 30选5 text read into a 28选5 profile) is
// refused by both reads naming the number, counted as the line gives it, and the game's N, as a
// typed draw is; a line that does not read, or repeats a number, keeps the system's format text.
struct RangeText {
  const char* name;
  bool append;
  QByteArray content;
  QString shown;  // in the message, after the line's number
  bool formatText;
};

class TextNumbersOutsideTheGame : public ::testing::TestWithParam<RangeText> {};

TEST_P(TextNumbersOutsideTheGame, AreNamedWithTheGamesRange) {
  const RangeText& c = GetParam();
  HistoryProfile p(28);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2024001, 1, 2, 3, 4, 5), draw(2024002, 6, 7, 8, 9, 10)}));
  const auto before = rows(p.s);
  const QByteArray textBefore = readRaw(historyTextPath(p.s.strUser()));
  const QString chosen = writeRaw("other_game.txt", c.content);
  ScriptedPrompter prompts;
  prompts.expectMessage(c.append ? "确实要读入追加历史号码吗" : "确实要读入历史号码吗").expectOpenFile(chosen);
  prompts.expectMessage(c.shown);
  EXPECT_FALSE(c.append ? history::appendRead(test::scriptedSeam(), p.s) : history::wholeRead(test::scriptedSeam(), p.s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  ASSERT_FALSE(prompts.shown().isEmpty());
  const QString message = prompts.shown().last();
  EXPECT_EQ(message.contains(velmora::texts::kFormat), c.formatText) << message.toStdString();
  EXPECT_EQ(message.contains(velmora::texts::kOutOfRange), !c.formatText) << message.toStdString();
  EXPECT_EQ(rows(p.s), before);
  EXPECT_EQ(p.scalar("SELECT count(*) FROM fig"), 2);
  EXPECT_EQ(readRaw(historyTextPath(p.s.strUser())), textBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextNumbersOutsideTheGame,
    ::testing::Values(
        RangeText{"whole_read_30_into_28", false, "2025001 03 06 07 17 29\r\n2025002 01 02 03 04 30\r\n",
                  QStringLiteral("第 1 行：“2025001 03 06 07 17 29”：第5个号码29不在1到28之间。"), false},
        RangeText{"whole_read_counted_as_given", false, "2025001 01 02 03 04 05\r\n2025002 30 02 03 04 05\r\n",
                  QStringLiteral("第 2 行：“2025002 30 02 03 04 05”：第1个号码30不在1到28之间。"), false},
        RangeText{"whole_read_zero", false, "2025001 01 02 00 04 05\r\n",
                  QStringLiteral("第3个号码00不在1到28之间。"), false},
        RangeText{"append_read_30_into_28", true,
                  "2024002 06 07 08 09 10\r\n2025001 03 06 07 17 12\r\n2025002 03 06 29 17 12\r\n",
                  QStringLiteral("第 3 行：“2025002 03 06 29 17 12”：第3个号码29不在1到28之间。"), false},
        RangeText{"whole_read_unreadable_line", false, "2025001 03 06 07 17 290\r\n",
                  QStringLiteral("第 1 行：“2025001 03 06 07 17 290”"), true},
        RangeText{"whole_read_repeat", false, "2025001 03 06 07 17 17\r\n",
                  QStringLiteral("第 1 行：“2025001 03 06 07 17 17”"), true},
        RangeText{"append_read_line_without_issue", true, "03 06 07 17 29\r\n",
                  QStringLiteral("第 1 行：“03 06 07 17 29”"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WholeRead, CancelAndForeignFileChangeNothing) {
  HistoryProfile p(22);
  ScriptedPrompter prompts;
  prompts.expectMessage("确实要读入历史号码吗", MsgAnswer::Cancel);
  EXPECT_FALSE(history::wholeRead(test::scriptedSeam(), p.s));
  prompts.expectMessage("确实要读入历史号码吗").expectOpenFile("/tmp/a.dat");
  EXPECT_FALSE(history::wholeRead(test::scriptedSeam(), p.s));
  prompts.expectMessage("确实要读入历史号码吗").expectOpenFile(QDir(historyTextFolder()).filePath("missing.txt"));
  prompts.expectMessage("格式不正确");
  EXPECT_FALSE(history::wholeRead(test::scriptedSeam(), p.s));
  EXPECT_TRUE(prompts.allAnswered());
}

// The database refuses the new history after the old rows were deleted and part of the new ones
// written (the write runs beside the window): every old row stays, in the tables, in memory and in
// the text, and the player is told why.
TEST(WholeRead, AWriteTheDatabaseRefusesKeepsEveryOldRowAndSaysWhy) {
  test::TriggersAllowed triggers;  // the write is refused through one
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5), draw(2002002, 6, 7, 8, 9, 10),
                                         draw(2002003, 2, 4, 6, 8, 10)}));
  auto tables = [&p] {
    QStringList out;
    for (const char* sql : {"SELECT * FROM fig ORDER BY rowid", "SELECT * FROM Ylqs ORDER BY rowid",
                            "SELECT * FROM Gailv ORDER BY rowid"}) {
      auto q = p.s.dbUser()->prepare(sql);
      while (q.executeStep()) {
        QStringList cells;
        for (int c = 0; c < q.getColumnCount(); ++c) cells << QString::fromStdString(q.getColumn(c).getString());
        out << cells.join('|');
      }
    }
    return out;
  };
  const QStringList storedBefore = tables();
  const auto before = rows(p.s);
  const QByteArray textBefore = readRaw(historyTextPath(p.s.strUser()));
  test::writeBeside(*p.s.dbUser(), "CREATE TRIGGER refuse BEFORE INSERT ON fig WHEN NEW.Idx = 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const QString chosen = writeRaw("new.txt",
                                  "2003001 01 02 03 04 05\r\n2003002 03 04 05 06 07\r\n2003003 05 06 07 08 09\r\n"
                                  "2003004 07 08 09 10 11\r\n");
  ScriptedPrompter prompts;
  prompts.expectMessage("确实要读入历史号码吗").expectOpenFile(chosen).expectMessage(QStringLiteral("不符合数据库表的约束"));
  EXPECT_FALSE(history::wholeRead(test::scriptedSeam(), p.s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.shown().last().contains(QStringLiteral("历史号码没有写入数据库")));
  EXPECT_EQ(tables(), storedBefore);
  EXPECT_EQ(rows(p.s), before);
  EXPECT_EQ(p.s.fig().intFigCount, 3);
  EXPECT_EQ(readRaw(historyTextPath(p.s.strUser())), textBefore);

  // Once the database takes it, the same read replaces the history.
  test::writeBeside(*p.s.dbUser(), "DROP TRIGGER refuse");
  prompts.expectMessage("确实要读入历史号码吗").expectOpenFile(chosen);
  EXPECT_TRUE(history::wholeRead(test::scriptedSeam(), p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 4);
  EXPECT_EQ(p.scalar("SELECT count(*) FROM Ylqs"), 4);
  EXPECT_EQ(readRaw(historyTextPath(p.s.strUser())).count("\r\n"), 4);
}

TEST(AppendRead, TakesNewIssuesOnceInIssueOrder) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5), draw(2002002, 6, 7, 8, 9, 10)}));
  const QString chosen = writeRaw("new.txt",
                                  "2002001 01 02 03 04 05\r\n2002002 06 07 08 09 10\r\n2002004 04 05 06 07 08\r\n"
                                  "2002003 03 04 05 06 07\r\n2002004 11 12 13 14 15\r\n\r\n");
  ScriptedPrompter prompts;
  prompts.expectMessage("确实要读入追加历史号码吗").expectOpenFile(chosen).expectMessage("第 5 行：“2002004 11 12 13 14 15”");
  EXPECT_TRUE(history::appendRead(test::scriptedSeam(), p.s));
  ASSERT_EQ(p.s.fig().intFigCount, 4);
  EXPECT_EQ(p.s.fig().lngFig[3], (std::array<qint32, 6>{2002003, 3, 4, 5, 6, 7}));
  EXPECT_EQ(p.s.fig().lngFig[4], (std::array<qint32, 6>{2002004, 4, 5, 6, 7, 8}));
  // The omission counts continue the stored ones.
  EXPECT_EQ(p.s.fig().intYlqs[1], 3);
  EXPECT_EQ(p.s.fig().intGlnum[5], 3);

  // Nothing newer: nothing changes, and the player is told so.
  prompts.expectMessage("确实要读入追加历史号码吗").expectOpenFile(chosen).expectMessage(t::kNoNewerDraw.arg(2002004));
  EXPECT_FALSE(history::appendRead(test::scriptedSeam(), p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 4);

  // A text without issue numbers, or with a short one, is refused.
  for (const QByteArray& bad : {QByteArray("01 02 03 04 05\r\n"), QByteArray("200 01 02 03 04 05\r\n")}) {
    const QString path = writeRaw("noissue.txt", bad);
    prompts.expectMessage("确实要读入追加历史号码吗").expectOpenFile(path).expectMessage("格式不正确");
    EXPECT_FALSE(history::appendRead(test::scriptedSeam(), p.s));
  }
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_EQ(p.s.fig().intFigCount, 4);
}

// ---- delete, clear, grid edit ----

TEST(DeleteAndClear, AskFirst) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5), draw(2002002, 6, 7, 8, 9, 10)}));
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kDeleteQuestion, MsgAnswer::Cancel);
  EXPECT_FALSE(history::deleteLast(test::scriptedSeam(), p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 2);
  prompts.expectMessage(t::kDeleteQuestion);
  EXPECT_TRUE(history::deleteLast(test::scriptedSeam(), p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 1);
  EXPECT_EQ(p.s.fig().intYlqs[6], 1);
  prompts.expectMessage(t::kClearQuestion, MsgAnswer::Cancel);
  EXPECT_FALSE(history::clearAll(test::scriptedSeam(), p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 1);
  prompts.expectMessage(t::kClearQuestion);
  EXPECT_TRUE(history::clearAll(test::scriptedSeam(), p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 0);
  EXPECT_EQ(p.s.fig().intGlnum[1], 0);
  EXPECT_EQ(p.scalar("SELECT sum(Glnum) FROM Gailv"), 0);
  EXPECT_FALSE(history::deleteLast(test::scriptedSeam(), p.s));  // nothing to delete: no question
  EXPECT_TRUE(prompts.allAnswered());
}

TEST(CellEdit, RefusalsSayWhy) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2004001, 3, 8, 15, 21, 22)}));
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kEditOrder);
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 1, 3, "16"), history::EditResult::Refused);
  prompts.expectMessage(t::kEditOrder);
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 1, 3, "abc"), history::EditResult::Refused);
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 1, 3, "10"), history::EditResult::Ok);
  prompts.expectMessage(t::kEditOrder);
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 1, 2, "x"), history::EditResult::Refused);
  prompts.expectMessage(t::kEditIssue);
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 1, 1, "20041"), history::EditResult::Refused);
  // 1000000 would not survive the history text, which writes only issues above it.
  prompts.expectMessage(t::kEditIssue);
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 1, 1, "1000000"), history::EditResult::Refused);
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 1, 1, "2004100"), history::EditResult::Ok);
  EXPECT_EQ(p.s.fig().lngFig[1][0], 2004100);
  // Issues stay in draw order: a later draw may not take an issue at or before the one above it
  // (the text would read it back elsewhere, and an opening refuses the history).
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2004101, 1, 2, 3, 4, 5)}));
  prompts.expectMessage(QStringLiteral("期号必须在上一期的期号 2004100 之后"));
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 2, 1, "2004100"), history::EditResult::Refused);
  EXPECT_EQ(p.s.fig().lngFig[2][0], 2004101);
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
}

// ---- downloads against a server on loopback ----

namespace {

QByteArray historyDatabaseBytes(const std::vector<Draw>& draws, bool badNumber = false) {
  QTemporaryDir dir;
  const QString path = dir.filePath("g.mdb");
  {
    auto db = Database::create(path);
    templates::createHistorySchema(*db);
    auto ins = db->prepare("INSERT INTO fig (Idx, fig0, fig1, fig2, fig3, fig4, fig5, Znum) VALUES (?,?,?,?,?,?,?,999)");
    int idx = 0;
    for (const Draw& d : draws) {
      ins.bind(1, ++idx);
      ins.bind(2, d.issue);
      for (int k = 0; k < 5; ++k) ins.bind(3 + k, badNumber && idx == 2 && k == 4 ? 40 : d.numbers[k]);
      ins.exec();
      ins.reset();
    }
  }
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

const QString kGame = QStringLiteral("南粤风采26选5");
const int kGameIndex = 25;

}  // namespace

TEST(Downloads, GameNamesGiveTheirPool) {
  EXPECT_EQ(downloadGames().size(), 44);
  EXPECT_EQ(poolSizeFromGameName("辽宁风采25选4"), 25);
  EXPECT_EQ(poolSizeFromGameName("南粤风采26选5"), 26);
  EXPECT_EQ(poolSizeFromGameName("某地风采21选5ab"), 21);
  EXPECT_EQ(downloadGames()[kGameIndex], kGame);
}

TEST(Downloads, WithoutServiceTheCommandsSaySo) {
  HistoryProfile p(22);
  ScriptedPrompter prompts;
  // Each says where the service is set: the settings file, its section and key.
  const QString where = QDir::toNativeSeparators(SettingsStore::fileFor(QStringLiteral("TRNZ")));
  prompts.expectMessage(t::kNoService).expectMessage(t::kNoService);
  EXPECT_FALSE(history::downloadText(test::scriptedSeam(), AppSettings(), p.s, [] { return 3; }));
  EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return 3; }));
  EXPECT_TRUE(prompts.allAnswered());
  ASSERT_EQ(prompts.shown().size(), 2);
  for (const QString& shown : prompts.shown()) {
    EXPECT_TRUE(shown.contains(where)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("[Service]")) && shown.contains(QStringLiteral("HistoryHost="))) << shown.toStdString();
  }
}

TEST(Downloads, TextIsStoredAndOfferedForReading) {
  HistoryProfile p(22);
  test::LoopbackServer server;
  AppSettings().setDownloadHost(server.host());
  const QString game = QStringLiteral("楚天风采22选5");
  server.put("/download/lshm/TXT/" + game + "历史开奖号码.Txt", "2002001 01 05 12 20 22\r\n2002002 03 07 08 09 21\r\n");
  const QString local = QDir(historyTextFolder()).filePath(game + ".Txt");
  writeRaw(game + ".Txt", "old");
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kTextDownloadQuestion)
      .expectMessage("成功下载")
      .expectMessage("确实要读入历史号码吗")
      .expectOpenFile(local);
  EXPECT_TRUE(history::downloadText(test::scriptedSeam(), AppSettings(), p.s, [] { return 3; }));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_EQ(p.s.fig().intFigCount, 2);
  EXPECT_FALSE(QFile::exists(QDir(historyTextFolder()).filePath(game + ".tmp")));

  // A failed transfer leaves the earlier text in place.
  server.put("/download/lshm/TXT/" + game + "历史开奖号码.Txt", "gone", 500);
  prompts.expectMessage(t::kTextDownloadQuestion).expectMessage(t::kDownloadFailed);
  EXPECT_FALSE(history::downloadText(test::scriptedSeam(), AppSettings(), p.s, [] { return 3; }));
  EXPECT_EQ(readRaw(local), "2002001 01 05 12 20 22\r\n2002002 03 07 08 09 21\r\n");
  // Closing the picker without a choice stops the command.
  prompts.expectMessage(t::kTextDownloadQuestion);
  EXPECT_FALSE(history::downloadText(test::scriptedSeam(), AppSettings(), p.s, [] { return -1; }));
  EXPECT_TRUE(prompts.allAnswered());
}

TEST(Downloads, DatabaseRowsAreCheckedAndCopiedAndNFollows) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5)}));
  test::LoopbackServer server;
  AppSettings().setDownloadHost(server.host());
  const std::vector<Draw> draws = {draw(2005001, 1, 9, 17, 25, 26), draw(2005002, 26, 2, 3, 4, 5), draw(2005003, 7, 8, 9, 10, 11)};
  server.put("/download/lshm/" + kGame + ".mdb", "<html>busy</html>");  // not a database: the fallback is fetched
  server.put(QStringLiteral("/download/lshm/Zintra%1.mdb").arg(kGameIndex), historyDatabaseBytes(draws));
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kDbDownloadQuestion).expectMessage("2005001 至 2005003期");
  EXPECT_TRUE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_EQ(server.requested().size(), 2);
  EXPECT_EQ(p.s.intBitnum(), 26);
  EXPECT_EQ(SettingsStore::get(p.s.profileApp(), "Initial", "Bitnum"), "26");
  EXPECT_EQ(SettingsStore::get(p.s.profileApp(), "Initial", "SelectHst"), kGame);
  EXPECT_EQ(SettingsStore::get(p.s.profileApp(), "Initial", "Selectint"), "25");
  ASSERT_EQ(p.s.fig().intFigCount, 3);
  EXPECT_EQ(p.s.fig().lngFig[2], (std::array<qint32, 6>{2005002, 2, 3, 4, 5, 26}));
  EXPECT_EQ(p.s.fig().FigArrays[kZnum][1], 78);  // recomputed, not the file's value
  EXPECT_EQ(readGbkLines(historyTextPath(p.s.strUser()))->size(), 3);
  p.reopen();
  EXPECT_EQ(p.s.fig().intFigCount, 3);

  // Remembered game: asked, then fetched. A malformed database on both paths changes nothing, N included.
  // The fallback address is the listed game's own, whatever place the settings file gives it.
  server.put("/download/lshm/" + kGame + ".mdb", historyDatabaseBytes(draws, true));
  server.put(QStringLiteral("/download/lshm/Zintra%1.mdb").arg(kGameIndex), "", 404);
  SettingsStore::set(p.s.profileApp(), "Initial", "Selectint", "3");
  p.s.setPoolSize(22);
  SettingsStore::set(p.s.profileApp(), "Initial", "Bitnum", "22");
  const auto before = rows(p.s);
  prompts.expectMessage(t::kDbDownloadQuestion).expectMessage("您将更新的历史号码文件：" + kGame).expectMessage(t::kDownloadFailed);
  EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return -1; }));
  EXPECT_EQ(server.requested().mid(2), (QStringList{"/download/lshm/" + kGame + ".mdb",
                                                     QStringLiteral("/download/lshm/Zintra%1.mdb").arg(kGameIndex)}));
  EXPECT_EQ(rows(p.s), before);
  EXPECT_EQ(p.s.intBitnum(), 22);
  EXPECT_EQ(SettingsStore::get(p.s.profileApp(), "Initial", "Bitnum"), "22");

  // Declining the range keeps the history.
  server.put("/download/lshm/" + kGame + ".mdb", historyDatabaseBytes({draw(2006001, 1, 2, 3, 4, 5)}));
  prompts.expectMessage(t::kDbDownloadQuestion).expectMessage("您将更新的历史号码文件：").expectMessage("2006001", MsgAnswer::Cancel);
  EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return -1; }));
  EXPECT_EQ(rows(p.s), before);
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
}

// The download stored the new history and only then the game's N: when the settings cannot take
// it (or the program ends in between) the next start listed a 26-number game's draws under N 22.
// The draws' N is kept with them; the next opening takes it into the settings.
TEST(Downloads, ASettingsFileThatCannotBeWrittenLeavesTheDrawsWithTheirN) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5)}));
  SettingsStore::set(p.s.profileApp(), "Initial", "Bitnum", "22");
  test::LoopbackServer server;
  AppSettings().setDownloadHost(server.host());
  const std::vector<Draw> draws = {draw(2005001, 1, 12, 13, 25, 26), draw(2005002, 2, 3, 4, 5, 26)};
  server.put("/download/lshm/" + kGame + ".mdb", historyDatabaseBytes(draws));
  // A folder where the profile's settings file goes: every write of it fails.
  const QString ini = SettingsStore::fileFor(p.s.profileApp());
  ASSERT_TRUE(QFile::remove(ini));
  ASSERT_TRUE(QDir().mkpath(ini));

  ScriptedPrompter prompts;
  prompts.expectMessage(t::kDbDownloadQuestion).expectMessage("2005001 至 2005002期").expectMessage("无法保存到设置中");
  EXPECT_TRUE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_EQ(p.s.intBitnum(), 26);
  EXPECT_EQ(p.s.fig().intFigCount, 2);
  p.s.closeProfile();

  // The next start: the settings (written again) still say 22.
  ASSERT_TRUE(QDir().rmdir(ini));
  SettingsStore::set(p.s.profileApp(), "Initial", "Bitnum", "22");
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    Session s;
    s.setUser(p.s.strUser());
    s.setPoolSize(AppSettings().poolSize(s.strUser()));
    // Told at the first start only: the settings hold the N from then on.
    if (start == 0) prompts.expectMessage(QStringLiteral("上次下载的历史号码是 26选5"));
    ASSERT_TRUE(openProfileDatabases(test::scriptedSeam(), s));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(s.intBitnum(), 26);
    EXPECT_EQ(SettingsStore::get(s.profileApp(), "Initial", "Bitnum"), "26");
    ASSERT_EQ(s.fig().intFigCount, 2);
    EXPECT_EQ(s.fig().FigArrays[kMornum][1], 2);  // the statistics of N 26: 12 and 13 are in its lower half
    s.closeProfile();
  }
}

TEST(Downloads, FetchRefusesOversizedAnswers) {
  test::TestEnv env;
  test::LoopbackServer server;
  server.put("/big", QByteArray(5000, 'x'));
  EXPECT_FALSE(fetchFile(QUrl(server.host() + "/big"), 1000).ok);
  EXPECT_TRUE(fetchFile(QUrl(server.host() + "/big"), 10000).ok);
  EXPECT_FALSE(fetchFile(QUrl(server.host() + "/missing"), 10000).ok);
  EXPECT_FALSE(fetchFile(QUrl("file:///etc/passwd"), 10000).ok);
  // An exit of the application inside the transfer ends every event loop of the thread, not the wait.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  const FetchResult whole = fetchFile(QUrl(server.host() + "/big"), 10000);
  EXPECT_TRUE(whole.ok) << whole.error.toStdString();
  EXPECT_EQ(whole.data.size(), 5000);
  // What the exit asked for is done: the application's loop ends at once, and starts afresh.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

// ---- what the download takes from outside ----

namespace {

// A history database file with the given rows (issue and five numbers, any 64-bit values), in
// write-ahead-log mode when asked.
QByteArray figDatabaseBytes(const std::vector<std::array<qint64, 6>>& rows, bool wal = false) {
  QTemporaryDir dir;
  const QString path = dir.filePath("g.mdb");
  {
    auto db = Database::create(path);
    templates::createHistorySchema(*db);
    if (wal) db->exec("PRAGMA journal_mode=WAL");
    auto ins = db->prepare("INSERT INTO fig (Idx, fig0, fig1, fig2, fig3, fig4, fig5) VALUES (?,?,?,?,?,?,?)");
    int idx = 0;
    for (const auto& r : rows) {
      ins.bind(1, ++idx);
      for (int k = 0; k < 6; ++k) ins.bind(2 + k, static_cast<int64_t>(r[size_t(k)]));
      ins.exec();
      ins.reset();
    }
  }
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The files directly in a folder, hidden ones too.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

}  // namespace

// The remembered game of the settings file names the downloaded file: one outside the list (here
// a path climbing out of the profile folder) is not taken, so nothing outside is written or
// deleted, whether the transfer fails or succeeds. A 404 used to delete the file it named. A game
// of the list whose file in the profile folder is a link to a file outside is not written through.
TEST(Downloads, RememberedGameOutsideTheListTouchesNothingOutside) {
  struct Case {
    const char* name;
    bool served;
    bool linked;  // the remembered game is listed, its file in the profile folder a link outside
  };
  for (const Case c : {Case{"failed_transfer", false, false}, Case{"valid_transfer", true, false},
                       Case{"link_in_the_profile_folder", true, true}}) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5)}));
    test::LoopbackServer server;
    AppSettings().setDownloadHost(server.host());
    const QString victim = p.env.root() + QStringLiteral("/victim/important22选5");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(victim).path()));
    {
      QFile f(victim + ".mdb");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("precious");
    }
    const QString climbing = QDir(profileDir(p.s.strUser())).relativeFilePath(victim);
    ASSERT_TRUE(climbing.startsWith(QStringLiteral("../")));
    if (c.linked) {
      ASSERT_TRUE(QFile::link(victim + ".mdb", QDir(profileDir(p.s.strUser())).filePath(kGame + ".mdb")));
    }
    SettingsStore::set(p.s.profileApp(), "Initial", "SelectHst", c.linked ? kGame : climbing);
    // The same path as the service would see it, so a server serves it in the valid case.
    for (const QString& game : {climbing, kGame})
      if (c.served) server.put("/download/lshm/" + game + ".mdb", historyDatabaseBytes({draw(2006001, 1, 2, 3, 4, 5)}));
    ScriptedPrompter prompts;
    prompts.expectMessage(t::kDbDownloadQuestion);
    if (c.linked)
      prompts.expectMessage(QStringLiteral("您将更新的历史号码文件：") + kGame)
          .expectMessage(kGame + " 2006001 至 2006001期", MsgAnswer::Cancel);
    else if (c.served)
      prompts.expectMessage(kGame + " 2006001 至 2006001期", MsgAnswer::Cancel);
    else
      prompts.expectMessage(t::kDownloadFailed);
    EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(readRaw(victim + ".mdb"), "precious");
    EXPECT_EQ(filesIn(QFileInfo(victim).path()), QStringList{QStringLiteral("important22选5.mdb")});
    EXPECT_EQ(SettingsStore::get(p.s.profileApp(), "Initial", "SelectHst"), kGame);
    EXPECT_EQ(p.s.fig().intFigCount, 1);
  }
}

// Every downloaded draw is checked as a typed one: one bad row refuses the whole download, and the
// message names it. Repeated issues, 0, negative and 64-bit numbers used to be stored.
struct BadRowCase {
  const char* name;
  std::array<qint64, 6> second;  // the row after a good first one
  const char* named;             // what the message says of it
};

class DownloadedRows : public ::testing::TestWithParam<BadRowCase> {};

TEST_P(DownloadedRows, ABadRowRefusesTheDownloadNamingIt) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5)}));
  test::LoopbackServer server;
  AppSettings().setDownloadHost(server.host());
  const auto before = rows(p.s);
  server.put("/download/lshm/" + kGame + ".mdb",
             figDatabaseBytes({{2005001, 1, 9, 17, 25, 26}, GetParam().second, {2005009, 3, 4, 5, 6, 7}}));
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kDbDownloadQuestion).expectMessage(QStringLiteral("下载的历史号码第 2 行：") + QString::fromUtf8(GetParam().named));
  EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
  EXPECT_EQ(rows(p.s), before);
  EXPECT_EQ(p.s.intBitnum(), 22);
  EXPECT_EQ(filesIn(profileDir(p.s.strUser())), filesIn(profileDir(p.s.strUser())).filter(QStringLiteral("楚天")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DownloadedRows,
    ::testing::Values(BadRowCase{"repeated_issue", {2005001, 2, 3, 4, 5, 6}, "期号 2005001 不在上一行的期号 2005001 之后"},
                      BadRowCase{"earlier_issue", {2004999, 2, 3, 4, 5, 6}, "期号 2004999 不在上一行"},
                      BadRowCase{"zero", {2005002, 0, 3, 4, 5, 6}, "期号 2005002 的号码 0 不在 1 到 26 之间"},
                      BadRowCase{"negative", {2005002, -3, 3, 4, 5, 6}, "期号 2005002 的号码 -3 不在 1 到 26 之间"},
                      BadRowCase{"above_n", {2005002, 2, 3, 4, 5, 27}, "期号 2005002 的号码 27 不在 1 到 26 之间"},
                      // 2^32 + 1 was cut to 1 and stored.
                      BadRowCase{"sixty_four_bits", {2005002, 4294967297LL, 3, 4, 5, 6}, "期号 2005002 的号码 4294967297 不在 1 到 26 之间"},
                      BadRowCase{"sixty_four_bit_issue", {4294967297LL + 2005002, 2, 3, 4, 5, 6}, "期号 4296972299 不是7位数"},
                      BadRowCase{"eight_digit_issue", {20050002, 2, 3, 4, 5, 6}, "期号 20050002 不是7位数"},
                      BadRowCase{"repeated_number", {2005002, 5, 3, 4, 5, 6}, "期号 2005002 的号码有重复"}),
    [](const auto& info) { return std::string(info.param.name); });

// A text in a number's cell is quoted by its start: quoted whole, a cell of 7 MB or of 200,000
// line ends took minutes to show (the quote of a 60 MB cell is timed where it is made).
TEST(Downloads, ATextCellIsQuotedByItsStart) {
  struct Case {
    const char* name;
    QByteArray cell;
    QString shown;
  };
  const Case cases[] = {
      {"7 MB", "2005002" + QByteArray(7 * 1024 * 1024, 'x'), QStringLiteral("（2005002") + QString(53, QChar('x')) + QStringLiteral("…）")},
      {"200,000 line ends", QByteArray(200000, '\n'), QStringLiteral("（") + QString("\\n").repeated(30) + QStringLiteral("…）")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    test::LoopbackServer server;
    AppSettings().setDownloadHost(server.host());
    QByteArray file;
    {
      QTemporaryDir dir;
      const QString path = dir.filePath("g.mdb");
      {
        auto db = Database::create(path);
        templates::createHistorySchema(*db);
        db->exec("INSERT INTO fig (Idx, fig0, fig1, fig2, fig3, fig4, fig5) VALUES (1, 2005001, 1, 2, 3, 4, 5)");
        auto ins = db->prepare("INSERT INTO fig (Idx, fig0, fig1, fig2, fig3, fig4, fig5) VALUES (2, ?, 2, 3, 4, 5, 6)");
        ins.bind(1, c.cell.toStdString());
        ins.exec();
      }
      file = readRaw(path);
    }
    server.put("/download/lshm/" + kGame + ".mdb", file);
    server.put(QStringLiteral("/download/lshm/Zintra%1.mdb").arg(kGameIndex), "", 404);
    ScriptedPrompter prompts;
    prompts.expectMessage(t::kDbDownloadQuestion).expectMessage(QStringLiteral("下载的历史号码第 2 行：期号 不是整数") + c.shown);
    EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_LT(prompts.shown().back().size(), 600);
    EXPECT_EQ(p.s.fig().intFigCount, 0);
  }
}

// A download never writes the name it would take through whatever stands at it. The database goes
// into a new file of its own, read and removed there: a link at "<game>.mdb" to a neighbour
// (the saved selections, the open history database) or to a file outside leaves every file as it
// was, whether the player declines the download or it is refused for a bad row. The text is
// renamed onto its name, which replaces a link to a neighbour (the profile's own history text)
// instead of writing it; a link leading out of the data folder is refused, as for every write. The
// saved selections, the history database and the profile's text used to be replaced through such
// a link.
TEST(Downloads, ALinkAtTheDownloadsNameIsNeverWrittenThrough) {
  enum class Kind { DeclinedDatabase, RefusedDatabase, Text };
  enum class Target { Numsave, HistoryDatabase, HistoryText, Outside, OutsideNotYetThere };
  struct Case {
    const char* name;
    Kind kind;
    Target target;
  };
  const QString textGame = QStringLiteral("楚天风采22选5");
  for (const Case c : {Case{"declined, to the saved selections", Kind::DeclinedDatabase, Target::Numsave},
                       Case{"declined, to a file outside", Kind::DeclinedDatabase, Target::Outside},
                       Case{"declined, to nothing outside yet", Kind::DeclinedDatabase, Target::OutsideNotYetThere},
                       Case{"bad row, to the history database", Kind::RefusedDatabase, Target::HistoryDatabase},
                       Case{"bad row, to the saved selections", Kind::RefusedDatabase, Target::Numsave},
                       Case{"text, to the profile's history text", Kind::Text, Target::HistoryText},
                       Case{"text, to a file outside", Kind::Text, Target::Outside}}) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5)}));
    test::LoopbackServer server;
    AppSettings().setDownloadHost(server.host());
    server.put("/download/lshm/TXT/" + textGame + "历史开奖号码.Txt", "2006001 01 05 12 20 22\r\n");
    server.put("/download/lshm/" + kGame + ".mdb", c.kind == Kind::RefusedDatabase
                                                       ? figDatabaseBytes({{2006001, 1, 2, 3, 4, 5}, {2006002, 0, 2, 3, 4, 5}})
                                                       : historyDatabaseBytes({draw(2006001, 1, 2, 3, 4, 5)}));
    const QString folder = profileDir(p.s.strUser());
    const QString numsave = QDir(folder).filePath(QStringLiteral("numsave.mdb"));
    const QString outside = p.env.root() + "/outside.bin";
    {
      QFile n(numsave), o(outside);
      ASSERT_TRUE(n.open(QIODevice::WriteOnly) && o.open(QIODevice::WriteOnly));
      n.write("saved selections");
      o.write("precious");
    }
    const QString profileText = historyTextPath(p.s.strUser());
    const QString missing = p.env.root() + "/not-yet.bin";
    const QString target = c.target == Target::Numsave           ? numsave
                           : c.target == Target::HistoryDatabase ? p.s.strUserDb()
                           : c.target == Target::HistoryText     ? profileText
                           : c.target == Target::Outside         ? outside
                                                                 : missing;
    auto files = [&] { return QList<QByteArray>{readRaw(numsave), readRaw(outside), readRaw(p.s.strUserDb()), readRaw(profileText)}; };
    const QList<QByteArray> before = files();
    ASSERT_TRUE(QDir().mkpath(historyTextFolder()));
    const QString link = c.kind == Kind::Text ? QDir(historyTextFolder()).filePath(textGame + ".Txt")
                                              : QDir(folder).filePath(kGame + ".mdb");
    ASSERT_TRUE(QFile::link(target, link));
    ScriptedPrompter prompts;
    bool done = false;
    const bool textRefused = c.kind == Kind::Text && c.target == Target::Outside;
    if (c.kind == Kind::Text) {
      prompts.expectMessage(t::kTextDownloadQuestion);
      if (textRefused)
        prompts.expectMessage(link);
      else
        prompts.expectMessage(t::kTextDownloaded, MsgAnswer::Cancel);
      done = history::downloadText(test::scriptedSeam(), AppSettings(), p.s, [] { return 3; });
    } else {
      prompts.expectMessage(t::kDbDownloadQuestion);
      if (c.kind == Kind::DeclinedDatabase)
        prompts.expectMessage(kGame + " 2006001 至 2006001期", MsgAnswer::Cancel);
      else
        prompts.expectMessage(QStringLiteral("下载的历史号码第 2 行："));
      done = history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; });
    }
    EXPECT_FALSE(done);
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(p.s.fig().intFigCount, 1);
    if (c.kind == Kind::Text && !textRefused) {
      // The text took the name: the link there is now the downloaded file itself.
      EXPECT_FALSE(QFileInfo(link).isSymLink());
      EXPECT_EQ(readRaw(link), "2006001 01 05 12 20 22\r\n");
    } else {
      EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
  }
}

// The profile folder the downloaded database would be made in leads out of the data folder: the
// download's own check refuses it, before anything is fetched.
TEST(Downloads, AProfileFolderLeadingOutOfTheDataFolderGetsNoDownload) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5)}));
  test::LoopbackServer server;
  AppSettings().setDownloadHost(server.host());
  server.put("/download/lshm/" + kGame + ".mdb", historyDatabaseBytes({draw(2006001, 1, 2, 3, 4, 5)}));
  const QString folder = profileDir(p.s.strUser());
  const QString elsewhere = p.env.root() + "/elsewhere";
  ASSERT_TRUE(QFile::rename(folder, elsewhere));
  ASSERT_TRUE(QFile::link(elsewhere, folder));
  const QStringList before = filesIn(elsewhere);
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kDbDownloadQuestion).expectMessage(QStringLiteral("经由链接指向数据文件夹"));
  EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
  EXPECT_TRUE(server.requested().isEmpty()) << server.requested().join(';').toStdString();
  EXPECT_EQ(filesIn(elsewhere), before);
  EXPECT_EQ(p.s.fig().intFigCount, 1);
}

// The download host is a setting, outside text: the addresses built from it are quoted short in
// the failure message. A host of a million characters gave a box of four million after 42 s.
TEST(Downloads, AnAddressFromAnEndlessHostIsQuotedShort) {
  HistoryProfile p(22);
  // A service that refuses at once, under a path of a million characters.
  AppSettings().setDownloadHost(QStringLiteral("http://127.0.0.1:1/") + QString(1000000, QChar('h')));
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kDbDownloadQuestion).expectMessage(t::kDownloadFailed);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }));
  EXPECT_LT(clock.elapsed(), test::boundMs(2000));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  ASSERT_FALSE(prompts.shown().isEmpty());
  EXPECT_LT(prompts.shown().back().size(), 600) << prompts.shown().back().left(300).toStdString();
}

// A database in write-ahead-log mode leaves no "-wal" or "-shm" file in the profile folder, and
// the downloaded file itself goes once its draws are taken. What a download killed midway left
// there goes with it; the player's files stay.
TEST(Downloads, NothingOfTheDownloadedFileStaysBehind) {
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "stored" : "declined");
    HistoryProfile p(22);
    test::LoopbackServer server;
    AppSettings().setDownloadHost(server.host());
    const QStringList players = {QStringLiteral("下载的历史号码.Ab12Cd.mdb"), "mine.mdb.backup"};
    for (const QString& name : players + QStringList{".velmora-download-k1ll3d.mdb", ".velmora-download-k1ll3d.mdb-journal"}) {
      QFile f(QDir(profileDir(p.s.strUser())).filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("left");
    }
    QStringList before = filesIn(profileDir(p.s.strUser()));
    before.removeIf([](const QString& name) { return name.startsWith(".velmora-"); });
    server.put("/download/lshm/" + kGame + ".mdb", figDatabaseBytes({{2005001, 1, 9, 17, 25, 26}}, true));
    ScriptedPrompter prompts;
    prompts.expectMessage(t::kDbDownloadQuestion)
        .expectMessage("2005001 至 2005001期", accepted ? MsgAnswer::Ok : MsgAnswer::Cancel);
    EXPECT_EQ(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }), accepted);
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_EQ(p.s.fig().intFigCount, accepted ? 1 : 0);
    EXPECT_EQ(filesIn(profileDir(p.s.strUser())), before);
  }
}

// Redirects are followed only within the configured host and port; what another port serves is
// never stored.
TEST(Downloads, RedirectsStayWithTheService) {
  struct Case {
    const char* name;
    bool otherPort;
    bool stored;
  };
  for (const Case c : {Case{"same_service", false, true}, Case{"other_port", true, false}}) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    test::LoopbackServer server, other;
    AppSettings().setDownloadHost(server.host());
    const QString moved = QStringLiteral("/moved/") + kGame + ".mdb";
    (c.otherPort ? other : server).put(moved, historyDatabaseBytes({draw(2005001, 1, 9, 17, 25, 26)}));
    server.redirect("/download/lshm/" + kGame + ".mdb", (c.otherPort ? other : server).host() + moved);
    server.redirect(QStringLiteral("/download/lshm/Zintra%1.mdb").arg(kGameIndex), (c.otherPort ? other : server).host() + moved);
    ScriptedPrompter prompts;
    prompts.expectMessage(t::kDbDownloadQuestion);
    if (c.stored)
      prompts.expectMessage("2005001 至 2005001期");
    else
      prompts.expectMessage(QStringLiteral("没有跟随"));
    EXPECT_EQ(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }), c.stored);
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(p.s.fig().intFigCount, c.stored ? 1 : 0);
    EXPECT_TRUE(other.requested().isEmpty());
  }
}

// The rule each redirect is judged by, for the addresses no loopback server can serve (https).
TEST(Downloads, ARedirectTargetOutsideTheServiceIsRefused) {
  const struct Case {
    const char* from;
    const char* to;
    bool followed;
  } cases[] = {
      {"https://h.example/a.mdb", "https://h.example/b.mdb", true},
      {"https://h.example/a.mdb", "https://H.EXAMPLE:443/b.mdb", true},
      {"http://h.example/a.mdb", "http://h.example:80/b.mdb", true},
      {"https://h.example/a.mdb", "http://h.example:443/b.mdb", false},  // down from https to http
      {"https://h.example/a.mdb", "http://h.example/b.mdb", false},
      {"https://h.example/a.mdb", "https://other.example/b.mdb", false},
      {"https://h.example/a.mdb", "https://h.example:8443/b.mdb", false},
      {"https://h.example/a.mdb", "ftp://h.example/b.mdb", false},
      {"https://h.example/a.mdb", "file:///etc/passwd", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(redirectStaysWithService(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to))), c.followed)
        << c.from << " -> " << c.to;
}

// A failed download says why, and runs under a progress dialog, waiting through the event loop of
// the window's thread (the loopback server answers on the same loop).
TEST(Downloads, FailuresNameTheirCause) {
  struct Case {
    const char* name;
    std::function<void(test::LoopbackServer&, const QString& path)> serve;
    const char* cause;
    int timeoutMs;  // what the transfer may take: short where the time-out is the case
  };
  const Case cases[] = {
      {"not_found", [](test::LoopbackServer&, const QString&) {}, "服务器回答 404", 5000},
      // The server's own words are quoted by their start.
      {"long_reason", [](test::LoopbackServer& s, const QString& path) { s.put(path, "", 503, QByteArray(300, 'r')); },
       "服务器回答 503（rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr…）", 5000},
      {"too_large", [](test::LoopbackServer& s, const QString& path) { s.put(path, QByteArray(kMaxTextDownload + 1, '1')); },
       "下载的文件太大（超过 8 MB）", 10000},
      {"timed_out", [](test::LoopbackServer& s, const QString& path) { s.silence(path); }, "下载超时", 500},
      // Nothing listens there: told in the program's words, not the toolkit's.
      {"refused",
       [](test::LoopbackServer&, const QString&) { AppSettings().setDownloadHost(QStringLiteral("http://127.0.0.1:1")); },
       "无法连接到服务器：服务器拒绝了连接", 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setDownloadTimeout(c.timeoutMs);
    HistoryProfile p(22);
    test::LoopbackServer server;
    AppSettings().setDownloadHost(server.host());
    c.serve(server, "/download/lshm/TXT/" + kGame + "历史开奖号码.Txt");
    ScriptedPrompter prompts;
    prompts.expectMessage(t::kTextDownloadQuestion).expectMessage(QStringLiteral("原因：") + QString::fromUtf8(c.cause));
    EXPECT_FALSE(history::downloadText(test::scriptedSeam(), AppSettings(), p.s, [] { return kGameIndex; }));
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(prompts.progressShown(), QStringList{t::kUpdateTitle + QStringLiteral("|正在下载 ") + kGame + " …"});
    EXPECT_FALSE(QFileInfo::exists(QDir(historyTextFolder()).filePath(kGame + ".Txt")));
  }
  setDownloadTimeout(30000);
}

// Cancelling the progress dialog stops a transfer that would otherwise wait for its time limit,
// and changes nothing.
TEST(Downloads, CancelStopsAWaitingTransfer) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 1, 2, 3, 4, 5)}));
  test::LoopbackServer server;
  AppSettings().setDownloadHost(server.host());
  server.silence("/download/lshm/" + kGame + ".mdb");
  const auto before = rows(p.s);
  ScriptedPrompter prompts;
  prompts.expectMessage(t::kDbDownloadQuestion).cancelProgress(QStringLiteral("正在下载"));
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }));
  EXPECT_LT(clock.elapsed(), 15000);  // the time limit is 30 s
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
  EXPECT_EQ(rows(p.s), before);
  EXPECT_EQ(filesIn(profileDir(p.s.strUser())), filesIn(profileDir(p.s.strUser())).filter(QStringLiteral("楚天")));
}

// ---- the busy pointer ----

namespace {

// Stands between the commands and the scripted answers and notes whether the busy pointer was up
// while the player was asked something.
class BusyWatch final : public Prompter {
 public:
  explicit BusyWatch(ScriptedPrompter& inner) : inner_(inner) {
    Prompter::install(this);
  }
  ~BusyWatch() override { Prompter::install(&inner_); }
  BusyToken showBusy() override {
    ++started;
    ++alive;
    return BusyToken(nullptr, [this](void*) { --alive; });
  }
  // A transfer shows a progress dialog instead of the busy pointer: it covers its step the same way.
  bool runCancellable(const QString& text, const QString& title, const CancellableWork& work) override {
    ++started;
    ++alive;
    const bool finished = Prompter::runCancellable(text, title, work);
    --alive;
    return finished;
  }
  MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override {
    note(title + "|" + text);
    return inner_.message(text, title, icon, buttons);
  }
  QString input(const QString& prompt, const QString& title, const QString& text, bool password) override {
    note(prompt);
    return inner_.input(prompt, title, text, password);
  }
  QString openFile(const QString& title, const QString& folder, const QString& filter) override {
    note(title);
    return inner_.openFile(title, folder, filter);
  }
  QString saveFile(const QString& title, const QString& path, const QString& filter) override {
    note(title);
    return inner_.saveFile(title, path, filter);
  }

  int started = 0;
  int alive = 0;
  QStringList askedWhileBusy;

 private:
  void note(const QString& what) {
    if (alive > 0) askedWhileBusy << what;
  }
  ScriptedPrompter& inner_;
};

}  // namespace

TEST(BusyPointer, CoversTheLongStepsButNeverAQuestion) {
  HistoryProfile p(26);
  test::LoopbackServer server;
  AppSettings().setDownloadHost(server.host());
  ScriptedPrompter prompts;
  BusyWatch watch(prompts);
  const QString good = writeRaw("good.txt", "2002001 01 05 12 20 22\r\n2002002 03 07 08 09 21\r\n");
  const QString bad = writeRaw("bad.txt", "2002001 01 05 12 20 22\r\n1 5 12 20 22\r\n");
  const QString newer = writeRaw("newer.txt", "2002003 01 02 03 04 05\r\n");

  prompts.expectMessage(t::kWholeReadQuestion).expectOpenFile(good);
  EXPECT_TRUE(history::wholeRead(test::scriptedSeam(), p.s));
  // The refusal names the file as well as its line.
  prompts.expectMessage(t::kWholeReadQuestion).expectOpenFile(bad).expectMessage(QDir::toNativeSeparators(bad));
  EXPECT_FALSE(history::wholeRead(test::scriptedSeam(), p.s));
  EXPECT_TRUE(prompts.shown().last().contains(velmora::texts::kFiveNumbers)) << prompts.shown().last().toStdString();
  EXPECT_TRUE(prompts.shown().last().contains(QStringLiteral("1 5 12 20 22"))) << prompts.shown().last().toStdString();
  prompts.expectMessage(t::kAppendReadQuestion).expectOpenFile(newer);
  EXPECT_TRUE(history::appendRead(test::scriptedSeam(), p.s));
  prompts.expectMessage(t::kEditOrder);
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 1, 3, "30"), history::EditResult::Refused);
  EXPECT_EQ(history::commitCellEdit(test::scriptedSeam(), p.s, 1, 3, "06"), history::EditResult::Ok);
  prompts.expectMessage(t::kDeleteQuestion);
  EXPECT_TRUE(history::deleteLast(test::scriptedSeam(), p.s));

  server.put("/download/lshm/TXT/" + kGame + "历史开奖号码.Txt", "2002001 01 05 12 20 22\r\n");
  prompts.expectMessage(t::kTextDownloadQuestion).expectMessage(t::kTextDownloaded, MsgAnswer::Cancel);
  EXPECT_FALSE(history::downloadText(test::scriptedSeam(), AppSettings(), p.s, [] { return kGameIndex; }));
  server.put("/download/lshm/TXT/" + kGame + "历史开奖号码.Txt", "", 500);
  prompts.expectMessage(t::kTextDownloadQuestion).expectMessage(t::kDownloadFailed);
  EXPECT_FALSE(history::downloadText(test::scriptedSeam(), AppSettings(), p.s, [] { return kGameIndex; }));
  prompts.expectMessage(t::kDbDownloadQuestion).expectMessage(t::kDownloadFailed);
  EXPECT_FALSE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return kGameIndex; }));
  server.put("/download/lshm/" + kGame + ".mdb", historyDatabaseBytes({draw(2005001, 1, 9, 17, 25, 26)}));
  prompts.expectMessage(t::kDbDownloadQuestion).expectMessage(kGame).expectMessage("2005001 至 2005001期");
  EXPECT_TRUE(history::downloadDatabase(test::scriptedSeam(), theSettings, p.s, [] { return -1; }));

  prompts.expectMessage(t::kClearQuestion);
  EXPECT_TRUE(history::clearAll(test::scriptedSeam(), p.s));
  EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
  EXPECT_GE(watch.started, 10);
  EXPECT_EQ(watch.alive, 0);
  EXPECT_TRUE(watch.askedWhileBusy.isEmpty()) << watch.askedWhileBusy.join('\n').toStdString();
}
