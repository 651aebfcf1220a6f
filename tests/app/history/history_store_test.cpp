#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "HistoryFixture.h"
#include "engine/analysis/HistoryStatistics.h"
#include "engine/analysis/Statistic.h"
#include "store/GbkText.h"
#include "support/Timing.h"
#include "app/history/HistoryText.h"
#include "app/history/StoredStatistics.h"
#include "app/AppSettings.h"
#include "app/shell/GameSettings.h"
#include "support/ScriptedPrompter.h"

using namespace velmora;
using velmora::test::draw;
using velmora::test::HistoryProfile;

namespace {

// Everything the tables hold, checked against memory and against a fresh computation.
void expectConsistent(HistoryProfile& p) {
  Session& s = p.s;
  const FigHistory& h = s.fig();
  const int D = h.intFigCount;
  ASSERT_EQ(p.scalar("SELECT count(*) FROM fig"), D);
  ASSERT_EQ(p.scalar("SELECT count(*) FROM Ylqs"), D);
  ASSERT_EQ(h.lngBallCount, 5 * D);

  // Independent walk over the draws.
  std::array<int, 31> om{}, occ{};
  auto fq = s.dbUser()->prepare("SELECT * FROM fig ORDER BY Idx");
  auto yq = s.dbUser()->prepare("SELECT * FROM Ylqs ORDER BY rowid");
  DrawNumbers prev{};
  for (int r = 1; r <= D; ++r) {
    ASSERT_TRUE(fq.executeStep());
    ASSERT_TRUE(yq.executeStep());
    EXPECT_EQ(fq.getColumn("Idx").getInt(), r);
    DrawNumbers n;
    for (int k = 0; k < 5; ++k) n[k] = fq.getColumn(QStringLiteral("fig%1").arg(k + 1).toUtf8().constData()).getInt();
    EXPECT_EQ(fq.getColumn("fig0").getInt(), h.lngFig[r][0]);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(n[k], h.lngFig[r][k + 1]);
    std::array<int, 5> before;
    for (int k = 0; k < 5; ++k) before[k] = om[n[k]];
    const auto ref = test::referenceStats(n, s.intBitnum(), s.dblPosMean(), prev, before);
    for (int c = 0; c < kStatCount; ++c) {
      const QByteArray col = figStatColumns()[c].toUtf8();
      EXPECT_NEAR(fq.getColumn(col.constData()).getDouble(), ref[c], 1e-5) << "row " << r << " " << col.constData();
      EXPECT_NEAR(h.FigArrays[c][r], ref[c], 1e-5) << "row " << r << " " << col.constData();
    }
    for (int x = 1; x <= 30; ++x) ++om[x];
    for (int x : n) {
      om[x] = 0;
      ++occ[x];
    }
    EXPECT_EQ(yq.getColumn("Qihao").getInt(), h.lngFig[r][0]);
    for (int x = 1; x <= 30; ++x)
      EXPECT_EQ(yq.getColumn(QStringLiteral("ylqs%1").arg(x).toUtf8().constData()).getInt(), om[x]) << r << "/" << x;
    prev = n;
  }
  auto gq = s.dbUser()->prepare("SELECT Number, gailv, Glnum FROM Gailv ORDER BY rowid");
  for (int x = 1; x <= 30; ++x) {
    ASSERT_TRUE(gq.executeStep());
    EXPECT_EQ(gq.getColumn(0).getInt(), x);
    EXPECT_EQ(gq.getColumn(2).getInt(), occ[x]) << x;
    EXPECT_EQ(h.intGlnum[x], occ[x]) << x;
    EXPECT_NEAR(gq.getColumn(1).getDouble(), D ? 100.0 * occ[x] / (5 * D) : 0.0, 1e-9);
    EXPECT_NEAR(h.dblGailv[x], D ? 100.0 * occ[x] / (5 * D) : 0.0, 1e-9);
    EXPECT_EQ(h.intYlqs[x], om[x]) << x;
  }

  // A reload yields the same in-memory history.
  FigHistory before = s.fig();
  ASSERT_TRUE(LoadFigArrays(s));
  EXPECT_EQ(s.fig().intFigCount, D);
  EXPECT_EQ(s.fig().lngFig, before.lngFig);
  for (int c = 0; c < kStatCount; ++c) EXPECT_EQ(s.fig().FigArrays[c], before.FigArrays[c]) << c;
  EXPECT_EQ(s.fig().intYlqs, before.intYlqs);
  EXPECT_EQ(s.fig().intGlnum, before.intGlnum);
}

// Three draws stored, then `sql` run on the file beside the profile's connection; returns the
// history as it was stored.
FigHistory threeDrawsThen(HistoryProfile& p, const char* sql) {
  EXPECT_TRUE(history::appendDraws(p.s, {draw(2004001, 1, 2, 3, 4, 5), draw(2004002, 3, 8, 15, 21, 22),
                                         draw(2004003, 4, 8, 16, 20, 22)}));
  FigHistory good = p.s.fig();
  test::writeBeside(*p.s.dbUser(), sql);
  return good;
}

QStringList historyText(const Session& s) { return readGbkLines(historyTextPath(s.strUser())).value_or(QStringList{"<missing>"}); }

}  // namespace

TEST(HistoryStore, AppendsComputeOmissionsAndFrequencies) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002001, 3, 7, 8, 9, 21)}));
  for (int x : {3, 7, 8, 9, 21}) EXPECT_EQ(p.s.fig().intYlqs[x], 0);
  EXPECT_EQ(p.s.fig().intYlqs[1], 1);
  EXPECT_EQ(p.s.fig().intYlqs[30], 1);  // numbers above N are counted too
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2002002, 1, 7, 10, 12, 22)}));
  EXPECT_EQ(p.s.fig().intYlqs[7], 0);
  for (int x : {3, 8, 9, 21}) EXPECT_EQ(p.s.fig().intYlqs[x], 1);
  EXPECT_EQ(p.s.fig().lngBallCount, 10);
  EXPECT_DOUBLE_EQ(p.s.fig().dblGailv[7], 20.0);
  EXPECT_FALSE(p.s.blnPicCurrent());
  expectConsistent(p);
  EXPECT_EQ(historyText(p.s), (QStringList{"2002001 03 07 08 09 21 ", "2002002 01 07 10 12 22 "}));
}

TEST(HistoryStore, ReplaceEditDeleteAndClearKeepEverythingInStep) {
  HistoryProfile p(30);
  std::vector<Draw> draws;
  std::mt19937 rng(3);
  for (int i = 0; i < 40; ++i) {
    std::vector<int> pool(30);
    std::iota(pool.begin(), pool.end(), 1);
    std::shuffle(pool.begin(), pool.end(), rng);
    DrawNumbers d{pool[0], pool[1], pool[2], pool[3], pool[4]};
    normalizeDraw(d, 30, false);
    draws.push_back({2010001 + i, d});
  }
  ASSERT_TRUE(history::replaceHistory(p.s, draws));
  expectConsistent(p);

  // Editing a draw in the middle recomputes it and every later draw, omission rows included.
  const int row = 17;
  auto& r = p.s.fig().lngFig[row];
  int value = r[3] + 1;
  while (value < r[4] && (value == r[2])) ++value;
  if (value < r[4]) {
    EXPECT_EQ(history::editNumber(p.s, row, 3, value), history::EditResult::Ok);
    EXPECT_EQ(p.s.fig().lngFig[row][3], value);
  }
  EXPECT_EQ(history::editNumber(p.s, 5, 1, 31), history::EditResult::Refused);
  EXPECT_EQ(history::editNumber(p.s, 5, 1, p.s.fig().lngFig[5][2] + 1), history::EditResult::Refused);
  expectConsistent(p);

  ASSERT_TRUE(history::deleteLastDraw(p.s));
  ASSERT_TRUE(history::deleteLastDraw(p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 38);
  expectConsistent(p);
  EXPECT_EQ(historyText(p.s).size(), 38);

  ASSERT_TRUE(history::clearHistory(p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 0);
  expectConsistent(p);
  EXPECT_EQ(historyText(p.s).size(), 38);  // clearing leaves the text, so a whole read restores it
  ASSERT_TRUE(history::clearHistory(p.s));  // an empty history stays empty
  ASSERT_TRUE(history::appendDraws(p.s, {draw(1, 3, 7, 8, 9, 21)}));
  EXPECT_EQ(p.scalar("SELECT Idx FROM fig"), 1);
  expectConsistent(p);
}

TEST(HistoryStore, EditOfMiddleDrawRecomputesLaterDraws) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(1, 1, 2, 3, 4, 9), draw(2, 2, 3, 4, 9, 10), draw(3, 5, 6, 7, 8, 9)}));
  const int lnum = figStatColumns().indexOf("Lnum"), cnum = figStatColumns().indexOf("Cnum");
  EXPECT_EQ(p.s.fig().FigArrays[lnum][1], 3);
  EXPECT_EQ(p.s.fig().FigArrays[cnum][2], 4);
  EXPECT_EQ(history::editNumber(p.s, 1, 4, 7), history::EditResult::Ok);  // 1 2 3 4 9 -> 1 2 3 7 9
  EXPECT_EQ(p.s.fig().FigArrays[lnum][1], 2);
  EXPECT_EQ(p.s.fig().FigArrays[cnum][2], 3);  // the next draw no longer repeats the 4
  EXPECT_EQ(p.s.fig().intGlnum[4], 1);
  EXPECT_EQ(p.s.fig().intGlnum[7], 2);
  expectConsistent(p);
  EXPECT_EQ(historyText(p.s)[0], "01 02 03 07 09 ");
}

TEST(HistoryStore, OrderAndRangeOfAnEditAreChecked) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2004001, 3, 8, 15, 21, 22)}));
  EXPECT_EQ(history::editNumber(p.s, 1, 2, 16), history::EditResult::Refused);
  EXPECT_EQ(history::editNumber(p.s, 1, 5, 21), history::EditResult::Refused);
  EXPECT_EQ(history::editNumber(p.s, 1, 5, 23), history::EditResult::Refused);
  EXPECT_EQ(history::editNumber(p.s, 1, 2, 10), history::EditResult::Ok);
  EXPECT_EQ(p.s.fig().intGlnum[8], 0);
  EXPECT_EQ(p.s.fig().intGlnum[10], 1);

  HistoryProfile sp(22, true, "特别");
  ASSERT_TRUE(history::appendDraws(sp.s, {draw(1, 3, 8, 15, 21, 9)}));
  EXPECT_EQ(history::editNumber(sp.s, 1, 5, 1), history::EditResult::Ok);   // the special number is free
  EXPECT_EQ(history::editNumber(sp.s, 1, 5, 8), history::EditResult::Refused);  // but no repeat
  EXPECT_EQ(history::editNumber(sp.s, 1, 4, 2), history::EditResult::Refused);
}

TEST(HistoryStore, IssueEditRenumbersLaterDrawsEverywhere) {
  HistoryProfile p(22);
  std::vector<Draw> d;
  for (int i = 1; i <= 5; ++i) d.push_back(draw(2004000 + i, i, i + 1, i + 5, i + 9, i + 12));
  ASSERT_TRUE(history::appendDraws(p.s, d));
  EXPECT_EQ(history::editIssue(p.s, 3, 2004100), history::EditResult::Ok);
  EXPECT_EQ(p.s.fig().lngFig[2][0], 2004002);
  EXPECT_EQ(p.s.fig().lngFig[3][0], 2004100);
  EXPECT_EQ(p.s.fig().lngFig[5][0], 2004102);
  EXPECT_EQ(p.scalar("SELECT fig0 FROM fig WHERE Idx = 5"), 2004102);
  EXPECT_EQ(p.scalar("SELECT Qihao FROM Ylqs ORDER BY rowid DESC LIMIT 1"), 2004102);
  EXPECT_EQ(history::editIssue(p.s, 3, 0), history::EditResult::Refused);
  EXPECT_EQ(history::editIssue(p.s, 3, 99999), history::EditResult::Refused);
  expectConsistent(p);
  EXPECT_EQ(historyText(p.s)[4], "2004102 05 06 10 14 17 ");
}

TEST(HistoryStore, FailedWriteChangesNothing) {
  test::TriggersAllowed triggers;  // the write is refused through one
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2004001, 3, 8, 15, 21, 22)}));
  const FigHistory before = p.s.fig();
  const QStringList textBefore = historyText(p.s);
  test::writeBeside(*p.s.dbUser(), "CREATE TRIGGER refuse BEFORE INSERT ON Ylqs BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  QString error;
  EXPECT_FALSE(history::appendDraws(p.s, {draw(2004002, 1, 2, 3, 4, 5)}, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("不符合数据库表的约束")));
  EXPECT_EQ(p.s.fig().lngFig, before.lngFig);
  EXPECT_EQ(p.s.fig().intFigCount, 1);
  EXPECT_EQ(p.scalar("SELECT count(*) FROM fig"), 1);
  EXPECT_EQ(historyText(p.s), textBefore);
  EXPECT_EQ(history::editNumber(p.s, 1, 1, 1), history::EditResult::Failed);
  EXPECT_EQ(p.s.fig().lngFig[1][1], 3);
  test::writeBeside(*p.s.dbUser(), "CREATE TRIGGER keep BEFORE DELETE ON Ylqs BEGIN SELECT RAISE(ABORT, 'locked'); END");
  EXPECT_FALSE(history::deleteLastDraw(p.s));
  EXPECT_FALSE(history::clearHistory(p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 1);
}

// The download's record of its N, put in another form by another writer while the profile is open:
// a stored computed column grew the file by what it computes on every download. The download's
// write is refused naming it, and nothing is written.
TEST(HistoryStore, ADownloadRefusesAForeignFormOfItsRecord) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2004001, 3, 8, 15, 21, 22)}));
  test::writeBeside(*p.s.dbUser(), "CREATE TABLE downloadedGame (Bitnum INTEGER NOT NULL, "
                                   "pad BLOB GENERATED ALWAYS AS (zeroblob(5000000 + Bitnum)) STORED)");
  const qint64 size = QFileInfo(p.s.strUserDb()).size();
  QString error;
  EXPECT_FALSE(history::replaceHistoryOfGame(p.s, {draw(2005001, 1, 12, 13, 25, 26)}, 26, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("表 downloadedGame 的列“pad”带有本程序不设的计算值"))) << error.toStdString();
  EXPECT_EQ(p.scalar("SELECT count(*) FROM downloadedGame"), 0);
  EXPECT_EQ(p.scalar("SELECT fig0 FROM fig"), 2004001);
  EXPECT_EQ(QFileInfo(p.s.strUserDb()).size(), size);
}

TEST(FigLoader, LoadsOrderedRowsAndRefusesBadOnes) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(1, 1, 2, 3, 4, 5), draw(2, 6, 7, 8, 9, 10)}));
  // Rows stored out of Idx order still load by Idx; the statistics are the draws' own.
  test::writeBeside(*p.s.dbUser(), "CREATE TABLE t AS SELECT * FROM fig ORDER BY Idx DESC; DELETE FROM fig; INSERT INTO fig SELECT * FROM t;"
                   "UPDATE fig SET Znum = NULL WHERE Idx = 2");
  ASSERT_TRUE(LoadFigArrays(p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 2);
  EXPECT_EQ(p.s.fig().lngFig[1][1], 1);
  EXPECT_EQ(p.s.fig().FigArrays[kZnum][2], 40);
  EXPECT_EQ(p.s.fig().intGlnum[6], 1);

  test::writeBeside(*p.s.dbUser(), "UPDATE fig SET fig3 = 31 WHERE Idx = 2");
  QString error;
  EXPECT_FALSE(LoadFigArrays(p.s, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(p.s.fig().intFigCount, 0);

  p.s.setDbUser(nullptr);
  EXPECT_FALSE(LoadFigArrays(p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 0);
}

// The statistic columns of the file are not believed: whatever they hold (a value no draw can
// have sized a chart of a million bars, or stopped it as a fault of the program), the history
// reads with the statistics of its draws, and every distribution has the draws' own categories.
// The issue is read up to the highest one a history keeps.
TEST(FigLoader, StoredStatisticsAreTheDrawsOwnAndTheHighestIssueIsRead) {
  struct Stored {
    const char* name;
    const char* sql;
  };
  const Stored cases[] = {
      {"a sum of a million", "UPDATE fig SET Znum = 1000000 WHERE Idx = 2"},
      {"a sum of 1e300", "UPDATE fig SET Znum = 1e300 WHERE Idx = 3"},
      {"the ends of 64 bits", "UPDATE fig SET Znum = 9223372036854775807, Jnum = -9223372036854775808, "
                              "Zynum = -9.2e18 WHERE Idx = 1"},
      {"every statistic wrong", "UPDATE fig SET Znum = 1e15, Sumgwnum = -7, Cnum = 'x', Lnum = NULL, intYljz = 1e300, "
                                "R = 1e300, A = -1e300, Lcz5 = 12345"},
      {"the highest issue", "UPDATE fig SET fig0 = 2147483647 WHERE Idx = 3"},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(22);
    const FigHistory good = threeDrawsThen(p, c.sql);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(LoadFigArrays(p.s));
    EXPECT_EQ(p.s.fig().intFigCount, 3);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(p.s.fig().lngFig[3][k], good.lngFig[3][k]);
    if (QByteArray(c.name) == "the highest issue") { EXPECT_EQ(p.s.fig().lngFig[3][0], 2147483647); }
    for (int col = 0; col < kStatCount; ++col) EXPECT_EQ(p.s.fig().FigArrays[col], good.FigArrays[col]) << col;
    for (const analysis::StatisticRow& row : analysis::statistics()) {
      const analysis::Distribution shown = analysis::parameterDistribution(p.s.fig(), row.id);
      EXPECT_EQ(shown.categories, analysis::parameterDistribution(good, row.id).categories) << row.column;
    }
    EXPECT_LT(clock.elapsed(), test::boundMs(1000));
  }

  // Values no statistic can take, in a history in memory, size no bars.
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2004001, 1, 2, 3, 4, 5), draw(2004002, 3, 8, 15, 21, 22)}));
  for (const std::pair<double, double>& far : {std::pair{0.0, 1e15}, {-9.2e18, 9.2e18}, {0.0, 1e300}}) {
    FigHistory crafted = p.s.fig();
    crafted.FigArrays[kZnum][1] = far.first;
    crafted.FigArrays[kZnum][2] = far.second;
    EXPECT_TRUE(analysis::parameterDistribution(crafted, analysis::Statistic::Znum).categories.isEmpty()) << far.second;
  }
}

// A window about to show the history asks for it: it is read once, when nothing has loaded it.
TEST(FigLoader, EnsureHistoryReadsOnlyWhatIsNotInMemory) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(1, 1, 2, 3, 4, 5), draw(2, 6, 7, 8, 9, 10)}));
  int announced = 0;
  QObject::connect(&p.s, &Session::historyChanged, [&] { ++announced; });

  // Loaded already: the copy in memory stays as it is, even where the tables differ.
  test::writeBeside(*p.s.dbUser(), "DELETE FROM fig WHERE Idx = 2");
  EXPECT_TRUE(p.s.ensureHistory());
  EXPECT_EQ(p.s.fig().intFigCount, 2);
  EXPECT_EQ(announced, 0);

  // Not loaded: read from the tables, with counts from the draws.
  p.s.setFig(FigHistory{});
  QString error;
  EXPECT_TRUE(p.s.ensureHistory(&error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(p.s.fig().blnFigLoaded);
  EXPECT_EQ(p.s.fig().intFigCount, 1);
  EXPECT_EQ(p.s.fig().intGlnum[3], 1);
  EXPECT_EQ(p.s.fig().intYlqs[6], 1);
  EXPECT_EQ(announced, 2);

  // Unreadable: an empty history and the reason.
  test::writeBeside(*p.s.dbUser(), "UPDATE fig SET fig3 = 31");
  p.s.setFig(FigHistory{});
  EXPECT_FALSE(p.s.ensureHistory(&error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(p.s.fig().blnFigLoaded);
  EXPECT_EQ(p.s.fig().intFigCount, 0);

  // No profile open: nothing to read, and nothing is told.
  p.s.setDbUser(nullptr);
  error.clear();
  EXPECT_TRUE(p.s.ensureHistory(&error));
  EXPECT_TRUE(error.isEmpty());
}

TEST(FigLoader, NothingOfAnEarlierProfileSurvives) {
  HistoryProfile first(22, false, "甲");
  ASSERT_TRUE(history::appendDraws(first.s, {draw(1, 1, 2, 3, 4, 5), draw(2, 6, 7, 8, 9, 10), draw(3, 11, 12, 13, 14, 15)}));
  HistoryProfile second(22, false, "乙");
  ASSERT_TRUE(history::appendDraws(second.s, {draw(7, 2, 4, 6, 8, 10)}));
  // The same session moves from the first profile to the second.
  Session& s = first.s;
  s.setDbUser(Database::open(second.s.strUserDb()));
  ASSERT_TRUE(LoadFigArrays(s));
  EXPECT_EQ(s.fig().intFigCount, 1);
  EXPECT_EQ(s.fig().lngFig.size(), 2u);
  for (const auto& column : s.fig().FigArrays) EXPECT_EQ(column.size(), 2u);
  EXPECT_EQ(s.fig().intYlqs[1], 1);
  EXPECT_EQ(s.fig().intYlqs[2], 0);
  EXPECT_EQ(s.fig().intGlnum[11], 0);
  EXPECT_EQ(s.fig().lngBallCount, 5);
}

// An older or hand-edited file whose omission rows are missing or wrong, or whose positions have
// gaps: the counts in memory still follow the draws, and the next write puts the tables in step.
TEST(HistoryStore, TablesOutOfStepAreMendedByTheNextWrite) {
  struct Damage {
    const char* name;
    const char* sql;
  };
  for (const Damage& d : {Damage{"omission rows missing", "DELETE FROM Ylqs WHERE rowid > 1"},
                          Damage{"newest omission row stale", "UPDATE Ylqs SET ylqs1 = 99, ylqs3 = 7 WHERE rowid = 3"},
                          Damage{"gap in the positions", "UPDATE fig SET Idx = Idx + 10 WHERE Idx >= 2"},
                          Damage{"frequency rows wrong", "UPDATE Gailv SET Glnum = 50, gailv = 3"}}) {
    SCOPED_TRACE(d.name);
    HistoryProfile p(22);
    const FigHistory good = threeDrawsThen(p, d.sql);
    ASSERT_TRUE(LoadFigArrays(p.s));
    EXPECT_EQ(p.s.fig().intYlqs, good.intYlqs);
    EXPECT_EQ(p.s.fig().intGlnum, good.intGlnum);
    EXPECT_EQ(p.s.fig().lngFig, good.lngFig);
    ASSERT_TRUE(history::appendDraws(p.s, {draw(2004004, 5, 9, 17, 19, 21)}));
    expectConsistent(p);
  }
}

// A stored history the loader refuses stays stored: appending to the empty copy in memory would
// write over it. A whole replacement is still possible.
TEST(HistoryStore, UnreadableHistoryIsNeverWrittenOver) {
  HistoryProfile p(22);
  ASSERT_TRUE(history::appendDraws(p.s, {draw(2004001, 1, 2, 3, 4, 5), draw(2004002, 6, 7, 8, 9, 10)}));
  test::writeBeside(*p.s.dbUser(), "UPDATE fig SET fig5 = NULL WHERE Idx = 2");
  EXPECT_FALSE(LoadFigArrays(p.s));
  EXPECT_EQ(p.s.fig().intFigCount, 0);
  QString error;
  EXPECT_FALSE(history::appendDraws(p.s, {draw(2004003, 3, 8, 15, 21, 22)}, &error));
  EXPECT_FALSE(error.isEmpty());
  history::deleteLastDraw(p.s);
  EXPECT_EQ(p.scalar("SELECT count(*) FROM fig"), 2);
  EXPECT_EQ(p.scalar("SELECT count(*) FROM Ylqs"), 2);
  ASSERT_TRUE(history::replaceHistory(p.s, {draw(2004003, 3, 8, 15, 21, 22)}));
  expectConsistent(p);
}

// The game's N or special-number rule changed in the run (彩票规则): the statistics of the history
// in memory and those stored beside the draws follow at once, all under the new game, and the
// windows hear of it; the draws stay as they are. A row changed from outside keeps what it holds.
TEST(HistoryStore, StatisticsFollowAChangeOfTheGame) {
  struct Case {
    const char* what;
    int poolSize;
    bool special;
  };
  const std::vector<Draw> draws = {draw(2004001, 1, 2, 3, 4, 5), draw(2004002, 3, 8, 15, 21, 22),
                                   draw(2004003, 4, 8, 13, 20, 25)};
  for (const Case& c : {Case{"25选5", 25, false}, Case{"有特别号", 30, true}, Case{"25选5 有特别号", 25, true}}) {
    SCOPED_TRACE(c.what);
    HistoryProfile p(30);
    AppSettings settings;
    ASSERT_TRUE(history::appendDraws(p.s, draws));
    const FigHistory before = p.s.fig();
    int announced = 0;
    QObject::connect(&p.s, &Session::historyChanged, [&] { ++announced; });
    if (c.poolSize != 30) game::setPoolSize(settings, p.s, c.poolSize);
    if (c.special) game::toggleSpecialNumber(settings, p.s);
    EXPECT_EQ(announced, int(c.poolSize != 30) + int(c.special));
    EXPECT_EQ(p.s.fig().lngFig, before.lngFig);
    expectConsistent(p);
    // In step now: nothing is left to rewrite, so an entry with this game writes nothing.
    EXPECT_EQ(rewriteStoredStatistics(*p.s.dbUser(), p.s.fig()), 0);
  }

  HistoryProfile p(30);
  AppSettings settings;
  ASSERT_TRUE(history::appendDraws(p.s, draws));
  const FigHistory before = p.s.fig();
  test::writeBeside(*p.s.dbUser(), "UPDATE fig SET fig3 = 14 WHERE Idx = 2");
  game::setPoolSize(settings, p.s, 25);
  auto q = p.s.dbUser()->prepare("SELECT Mornum, DZnum, Lcz3 FROM fig ORDER BY Idx");
  for (int r = 1; r <= 3; ++r) {
    ASSERT_TRUE(q.executeStep());
    const FigHistory& expected = r == 2 ? before : p.s.fig();
    EXPECT_EQ(q.getColumn(0).getInt(), int(expected.FigArrays[kMornum][r])) << r;
    EXPECT_EQ(q.getColumn(1).getInt(), int(expected.FigArrays[kDZnum][r])) << r;
    EXPECT_DOUBLE_EQ(q.getColumn(2).getDouble(), expected.FigArrays[kLcz3][r]) << r;
  }
  EXPECT_NE(before.FigArrays[kMornum][3], p.s.fig().FigArrays[kMornum][3]);
}

// Draws 2, 3, 5, 6, 7 and 8 hold numbers above 25, the largest 30; 6 and 7 above 28.
std::vector<Draw> drawsUpTo30() {
  return {draw(2025001, 1, 2, 3, 4, 5),  draw(2025002, 1, 2, 3, 4, 26), draw(2025003, 1, 2, 3, 4, 27),
          draw(2025004, 6, 7, 8, 9, 10), draw(2025005, 1, 2, 3, 4, 26), draw(2025006, 1, 2, 3, 4, 29),
          draw(2025007, 1, 2, 3, 4, 30), draw(2025008, 1, 2, 3, 4, 28)};
}

// A smaller N chosen over stored draws with larger numbers (which the change allows) says at the
// change which draws those are, how many, and that they stay stored, shown and counted as drawn.
// A change that leaves no draw above N, or no change at all, says nothing.
TEST(PoolSizeChange, NamesTheStoredDrawsAboveTheNewN) {
  struct Case {
    const char* name;
    int before;  // chosen first, without a word (30: none)
    int chosen;
    QString told;  // empty: nothing
  };
  const Case cases[] = {
      {"to 25", 30, 25,
       QStringLiteral("号码范围已改为 25选5。本用户的历史号码中有 6 期含有大于 25 的号码（最大是 30）："
                      "第 2025002、2025003、2025005、2025006、2025007 期等。")},
      {"to 28", 30, 28, QStringLiteral("有 2 期含有大于 28 的号码（最大是 30）：第 2025006、2025007 期。")},
      {"up to 30", 25, 30, QString()},
      {"the same N again", 25, 25, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryProfile p(30);
    AppSettings settings;
    ASSERT_TRUE(history::appendDraws(p.s, drawsUpTo30()));
    if (c.before != 30) game::setPoolSize(settings, p.s, c.before);
    const auto stored = p.s.fig().lngFig;
    test::ScriptedPrompter prompts;
    if (!c.told.isEmpty()) prompts.expectMessage(c.told);
    game::setPoolSize(settings, p.s, c.chosen, &test::scriptedSeam());
    EXPECT_TRUE(prompts.allAnswered()) << prompts.pending().join(';').toStdString();
    EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(';').toStdString();
    EXPECT_EQ(prompts.shown().size(), c.told.isEmpty() ? 0 : 1);
    if (!c.told.isEmpty() && !prompts.shown().isEmpty()) {
      const QString& message = prompts.shown().first();
      for (const char* part : {"照原样保存", "照样显示", "计算在内"})
        EXPECT_TRUE(message.contains(QString::fromUtf8(part))) << part << " in " << message.toStdString();
    }
    EXPECT_EQ(p.s.intBitnum(), c.chosen);
    EXPECT_EQ(p.s.fig().lngFig, stored);
  }
}
