#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "app/Session.h"
#include "app/StoreWait.h"
#include "app/workspace/Workspace.h"
#include "store/Database.h"
#include "store/StoreWorker.h"
#include "store/SettingsStore.h"
#include "app/selection/SelectionController.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "Plays.h"

using namespace velmora;

namespace {

const QString kQuestion = QStringLiteral("预测结果已经得出");

SelectionController& started(test::Plays& plays, std::initializer_list<int> nums, int N = 30) {
  SelectionController& c = plays.open(N, QStringLiteral("sim"));
  c.simulation().seedRandom(20261216);
  for (int n : nums) c.picking().numberLeftClick(n);
  return c;
}

// The enabled state of the start, pause, reset and listing commands across button, menu and toolbar.
struct Matrix {
  bool start, pause, reset, listing;
};

void expectMatrix(const SelectionController& c, Matrix m, const char* where) {
  SCOPED_TRACE(where);
  const SelectionView& v = const_cast<SelectionController&>(c).ui().view;
  const std::pair<const char*, const ControlState*> start[] = {
      {"ComSta", &v.startButton}, {"meuSta", &v.startItem}, {"Toolbar1_1", &v.startTool}};
  const std::pair<const char*, const ControlState*> pause[] = {
      {"ComSpd", &v.pauseButton}, {"meuSup", &v.pauseItem}, {"Toolbar1_2", &v.pauseTool}};
  const std::pair<const char*, const ControlState*> reset[] = {
      {"ComRst", &v.resetButton}, {"meuRst", &v.resetItem}, {"Toolbar1_3", &v.resetTool}};
  const std::pair<const char*, const ControlState*> listing[] = {{"meuAgarr", &v.listResultItem},
                                                                 {"Toolbar1_6", &v.listResultTool}};
  for (const auto& [n, s] : start) EXPECT_EQ(s->enabled, m.start) << n;
  for (const auto& [n, s] : pause) EXPECT_EQ(s->enabled, m.pause) << n;
  for (const auto& [n, s] : reset) EXPECT_EQ(s->enabled, m.reset) << n;
  for (const auto& [n, s] : listing) EXPECT_EQ(s->enabled, m.listing) << n;
}

// The start, pause, reset and listing commands as the buttons show them now.
Matrix matrixOf(SelectionController& c) {
  const SelectionView& v = c.ui().view;
  return {v.startButton.enabled, v.pauseButton.enabled, v.resetButton.enabled, v.listResultItem.enabled};
}

// Ticks until the timer stops (or the limit); returns the ticks made.
int runUntilStopped(SelectionController& c, int limit = 1000000) {
  int ticks = 0;
  while (c.timerOn() && ticks < limit) {
    c.simulation().tick();
    ++ticks;
  }
  return ticks;
}

}  // namespace

TEST(Simulation, ControlsFollowTheStateTable) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {1, 2, 3, 4, 5, 6, 7, 8});
  expectMatrix(c, {true, false, false, false}, "after choosing eight");
  c.simulation().comSta();
  EXPECT_TRUE(c.timerOn());
  expectMatrix(c, {false, true, true, false}, "running after start");
  for (int i = 0; i < 20; ++i) c.simulation().tick();
  EXPECT_EQ(c.sim().lngDraws, 20);
  c.simulation().comSpd();
  EXPECT_FALSE(c.timerOn());
  expectMatrix(c, {true, false, true, true}, "paused");
  EXPECT_EQ(c.ui().view.startButton.text, "继续(&G)");
  EXPECT_EQ(c.ui().view.startItem.text, "继续(&G)");
  EXPECT_EQ(c.ui().view.startTool.toolTip, "继续摇奖分析");
  c.simulation().tick();  // the timer is off: nothing happens
  EXPECT_EQ(c.sim().lngDraws, 20);
  c.simulation().comSta();  // continue keeps the statistics
  for (int i = 0; i < 5; ++i) c.simulation().tick();
  EXPECT_EQ(c.sim().lngDraws, 25);
  c.simulation().comSpd();
  c.simulation().comRst();  // reset while paused: runs again from zero, start stays "continue" but off
  EXPECT_TRUE(c.timerOn());
  EXPECT_EQ(c.sim().lngDraws, 0);
  EXPECT_EQ(c.ui().view.startButton.text, "继续(&G)");
  expectMatrix(c, {false, true, true, false}, "running after reset");
  c.simulation().comSpd();
  c.simulation().meuRst();
  expectMatrix(c, {false, true, true, true}, "running after menu reset keeps the listing");
  c.simulation().comSpd();
  c.simulation().meuSta();
  expectMatrix(c, {false, true, true, true}, "running after menu start");
  EXPECT_TRUE(c.ui().redLine);
}

TEST(Simulation, StartRefusedWhenBallCountNotBelowSelection) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {1, 2, 3, 4, 5, 6});
  c.simulation().ballMenuOpened();
  c.simulation().chooseBallCount(6);  // exactly six chosen: listed at once, no simulation
  EXPECT_FALSE(c.timerOn());
  EXPECT_TRUE(c.listing().lastFromSimulation());
  EXPECT_EQ(c.sim().intDrawn[5], 6);
  expectMatrix(c, {false, false, false, false}, "nothing to draw");
  // The start's tip says the same as the refusal: both counts and where to choose another.
  EXPECT_TRUE(c.ui().view.startButton.toolTip.startsWith(QStringLiteral("每次摇出的号码现为6个，所选号码有6个")))
      << c.ui().view.startButton.toolTip.toStdString();
  test::ScriptedPrompter p;
  p.expectMessage(QStringLiteral("每次摇出的号码现为6个，所选号码有6个"));
  c.simulation().comSta();
  EXPECT_TRUE(p.allAnswered());
  EXPECT_FALSE(c.timerOn());
  expectMatrix(c, {false, false, false, false}, "start refused: nothing changed");
}

// A listing makes the chosen count the ball count: a start then draws nothing. It says so with both
// counts and the menu that chooses another ball count, and leaves every control as it was; the
// ball-count menu shows the count in force, none of its items when the count is not one of them.
TEST(Simulation, AStartAfterAListingSaysWhyAndChangesNothing) {
  const struct {
    const char* name;
    std::vector<int> numbers;
    int bankers;  // the first numbers made bankers
    ListingRequest::Kind kind;
    int ticked;  // 0: no item
    const char* says;
  } cases[] = {
      {"six listed", {1, 2, 3, 4, 5, 6}, 0, ListingRequest::Kind::Combinations, 6,
       "每次摇出的号码现为6个，所选号码有6个：所选号码须多于每次摇出的个数才能摇奖。请在“组号方式”菜单的“摇奖复选选择”中另选每次摇出的个数。"},
      {"fifteen listed", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0, ListingRequest::Kind::Groups6, 15,
       "每次摇出的号码现为15个，所选号码有15个"},
      {"sixteen listed", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0, ListingRequest::Kind::Combinations, 0,
       "每次摇出的号码现为16个，所选号码有16个"},
      {"banker listing", {1, 2, 3, 4, 5, 6, 7, 8}, 2, ListingRequest::Kind::BankerDrag, 6,
       "每次摇出的拖码现为6个，所选拖码有6个：所选拖码须多于每次摇出的个数才能摇奖。"
       "打开“组号方式”菜单即把每次摇出的拖码设回3个（5减胆码个数），可再在其中的“摇奖胆拖选择”中另选。"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    test::TestEnv env;
    test::Plays plays;
    auto& c = started(plays, {});
    for (size_t i = 0; i < k.numbers.size(); ++i) {
      const int n = k.numbers[i];
      if (int(i) < k.bankers) {
        c.picking().numberRightClick(n);
        c.picking().bankerToggle();
        c.picking().numberRightClickDone();
      } else {
        c.picking().numberLeftClick(n);
      }
    }
    if (!k.bankers) {
      for (int i = 5; i <= 15; ++i) EXPECT_EQ(c.ui().view.ballCount[size_t(i)].checked, i == 5) << i;
    }
    c.picking().listSelection(k.kind);
    for (int i = 5; i <= 15; ++i) EXPECT_EQ(c.ui().view.ballCount[size_t(i)].checked, i == k.ticked) << i;
    const Matrix before = matrixOf(c);
    EXPECT_TRUE(before.start);
    EXPECT_FALSE(before.pause);
    test::ScriptedPrompter p;
    p.expectMessage(QString::fromUtf8(k.says));
    c.simulation().comSta();
    EXPECT_TRUE(p.allAnswered());
    EXPECT_EQ(p.shown().size(), 1);
    EXPECT_FALSE(c.timerOn());
    EXPECT_EQ(c.sim().lngDraws, 0);
    expectMatrix(c, before, "start refused: as before the click");
    // With bankers, opening the menu sets the drag count back as the refusal said, and the start runs.
    if (k.bankers) {
      c.simulation().modeMenuOpened();
      EXPECT_EQ(c.capacity(), 3);
      for (int i = 1; i <= 14; ++i) EXPECT_EQ(c.ui().view.dragCount[size_t(i)].checked, i == 3) << i;
      c.simulation().comSta();
      EXPECT_TRUE(c.timerOn());
      EXPECT_EQ(p.shown().size(), 1);
    }
    // Another ball count from the menu, and the start runs.
    if (k.ticked == 6 && !k.bankers) {
      c.simulation().chooseBallCount(5);
      for (int i = 5; i <= 15; ++i) EXPECT_EQ(c.ui().view.ballCount[size_t(i)].checked, i == 5) << i;
      c.simulation().comSta();
      EXPECT_TRUE(c.timerOn());
      EXPECT_EQ(p.shown().size(), 1);
    }
  }
}

TEST(Simulation, StableRunEndsWithTheQuestion) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {3, 8, 11, 17, 22, 26, 29, 30});
  c.simulation().setStability(1);  // "50(&N)"
  EXPECT_EQ(SettingsStore::get(plays.session.profileApp(), "Initial", "Wd"), "50");
  EXPECT_TRUE(c.ui().view.stability[1].checked);
  int listed = 0;
  ListingRequest request;
  QObject taker;
  c.listing().setHandler(&taker, [&](const ListingRequest& r) {
    ++listed;
    request = r;
  });
  test::ScriptedPrompter p;
  p.expectMessage(kQuestion, MsgAnswer::Ok);
  c.simulation().comSta();
  const int ticks = runUntilStopped(c);
  EXPECT_TRUE(p.allAnswered());
  // The listing that follows combines the prediction.
  EXPECT_TRUE(request.fromSimulation);
  EXPECT_EQ(request.kind, ListingRequest::Kind::Combinations);
  EXPECT_EQ(request.listingSize, 5);
  EXPECT_EQ(request.numbers, std::vector<int>(c.sim().intDrawn.begin(), c.sim().intDrawn.begin() + 5));
  EXPECT_TRUE(request.multiTicketRows.empty());
  EXPECT_TRUE(c.listing().lastFromSimulation());
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(c.sim().intSteadyCount, 50);
  EXPECT_GT(ticks, 50);
  expectMatrix(c, {true, false, true, true}, "run ended");
  // The prediction: five distinct chosen numbers, ascending.
  std::vector<int> pred(c.sim().intDrawn.begin(), c.sim().intDrawn.begin() + 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(c.sel().blnIsSel[pred[i]]) << pred[i];
    if (i) { EXPECT_LT(pred[i - 1], pred[i]); }
    EXPECT_EQ(c.ui().view.ballDraws[size_t(i)].text, QString::number(pred[i]));
  }
  EXPECT_EQ(c.ui().view.draws.text, QString::number(c.sim().lngDraws));
  // Continuing an ended run stops again only after the prediction changed and settled anew.
  p.expectMessage(kQuestion, MsgAnswer::Cancel);
  c.simulation().comSta();
  c.simulation().tick();
  EXPECT_TRUE(c.timerOn() || c.sim().intSteadyCount == 50);
  runUntilStopped(c);
  EXPECT_TRUE(p.allAnswered());
  EXPECT_EQ(listed, 1);
}

// The simulation's timer keeps firing inside a wait for the store worker (a close, a listing), but
// the run stands still there: its end asks, and lists on 确定, which must come after the wait.
TEST(Simulation, ARunEndingInsideAStoreWaitAsksAfterIt) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {3, 8, 11, 17, 22, 26, 29, 30});
  c.simulation().setStability(1);
  test::ScriptedPrompter p;
  p.expectMessage(kQuestion, MsgAnswer::Cancel);
  c.simulation().comSta();
  auto worker = StoreWorker::of(env.root() + "/wait.mdb");
  // The job ends once the timer has fired far more often than a run of this stability ticks, or
  // the run has ended (which it must not inside the wait).
  auto release = std::make_shared<std::atomic<bool>>(false);
  int fired = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    c.simulation().tick();
    if (++fired >= 5000 || !c.timerOn()) *release = true;
  });
  timer.start(0);
  const qint64 drawsBefore = c.sim().lngDraws;
  const quint64 job = worker->post(StoreWorker::Task([release] {
    while (!*release) QThread::msleep(1);
  }));
  waitForStoreJob(*worker, job, nullptr, QStringLiteral("正在写入"), QStringLiteral("测试"));
  timer.stop();
  *release = true;
  EXPECT_GT(fired, 0);
  EXPECT_EQ(c.sim().lngDraws, drawsBefore);
  EXPECT_FALSE(p.allAnswered()) << "the question came inside the wait";
  runUntilStopped(c);
  EXPECT_TRUE(p.allAnswered());
}

// The question at a run's end lists into a combination table. While a window holds one (the
// player filters a list), it waits: asked once, from the event loop, after the last window let
// go; a main window started anew or the program's end drops it.
TEST(Simulation, ARunEndingWhileAWindowHoldsATableAsksAfterItCloses) {
  struct Case {
    const char* name;
    bool dropped;  // the program ends before the window closes
  };
  for (const Case& k : {Case{"window closes", false}, Case{"program ends first", true}}) {
    SCOPED_TRACE(k.name);
    test::TestEnv env;
    test::Plays plays;
    auto db = Database::create(env.root() + "/filnum.mdb");
    (void)plays.session.setDbFilnum(std::move(db));
    filter::Workspace* ws = plays.session.workspace();
    ASSERT_TRUE(ws);
    auto& c = started(plays, {3, 8, 11, 17, 22, 26, 29, 30});
    c.simulation().setStability(1);
    int listed = 0;
    QObject taker;
    c.listing().setHandler(&taker, [&](const ListingRequest&) { ++listed; });
    test::ScriptedPrompter p;
    p.expectMessage(kQuestion, MsgAnswer::Ok);
    auto hold = std::make_unique<filter::TableHold>(ws->holdForWindow(filter::TableId::Zuhe, {}));
    c.simulation().comSta();
    runUntilStopped(c);
    // A run continued and ended again meanwhile adds no second question.
    c.simulation().comSta();
    c.simulation().tick();
    runUntilStopped(c);
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('\n').toStdString();
    if (k.dropped) c.simulation().stopRun();
    hold.reset();
    // Not inside the window's teardown: from the event loop.
    EXPECT_TRUE(p.shown().isEmpty());
    QCoreApplication::processEvents();
    if (k.dropped) {
      EXPECT_TRUE(p.shown().isEmpty());
      EXPECT_EQ(listed, 0);
      (void)plays.session.setDbFilnum(nullptr);
      continue;
    }
    EXPECT_TRUE(p.allAnswered());
    EXPECT_EQ(p.shown().size(), 1);
    EXPECT_EQ(listed, 1);
    // With no window open the question comes at once, as before.
    p.expectMessage(kQuestion, MsgAnswer::Cancel);
    c.simulation().comSta();
    c.simulation().tick();
    runUntilStopped(c);
    EXPECT_TRUE(p.allAnswered());
    (void)plays.session.setDbFilnum(nullptr);
  }
}

TEST(Simulation, SameSeedSameRun) {
  test::TestEnv env;
  test::Plays plays;
  std::vector<qint64> hits[2];
  for (int round = 0; round < 2; ++round) {
    auto& c = started(plays, {2, 4, 6, 8, 10, 12, 14});
    c.simulation().comSta();
    for (int i = 0; i < 300; ++i) c.simulation().tick();
    hits[round].assign(c.sim().lngHits.begin(), c.sim().lngHits.end());
  }
  EXPECT_EQ(hits[0], hits[1]);
}

TEST(Simulation, DrawsAreUniformAmongChosenNumbers) {
  test::TestEnv env;
  test::Plays plays;
  // N = 30 and eight chosen numbers: every position equally likely (no bias toward early clicks).
  auto& c = started(plays, {1, 2, 3, 4, 5, 6, 7, 8});
  c.simulation().comSta();
  for (int i = 0; i < 20000; ++i) c.simulation().tick();
  const double expected = 20000.0 * 5 / 8;
  for (int n = 1; n <= 8; ++n) EXPECT_NEAR(double(c.sim().lngHits[n]), expected, expected * 0.04) << n;
  for (int n = 9; n <= 30; ++n) EXPECT_EQ(c.sim().lngHits[n], 0);
}

TEST(Simulation, PredictionNeverHoldsUndrawnNumbers) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {5, 9, 13, 21, 27, 28});
  c.simulation().comSta();
  c.simulation().tick();
  for (int i = 0; i < 5; ++i) {
    const int v = c.sim().intDrawn[i];
    if (v != 0) {
      EXPECT_GT(c.sim().lngHits[v], 0);
      EXPECT_TRUE(c.sel().blnIsSel[v]);
    }
  }
  // Deselecting a number while running drops it from the prediction at the next tick.
  for (int i = 0; i < 50; ++i) c.simulation().tick();
  const int gone = c.sim().intDrawn[0];
  c.picking().numberLeftClick(gone);
  c.simulation().tick();
  for (int i = 0; i < 5; ++i) EXPECT_NE(c.sim().intDrawn[i], gone);
}

TEST(Simulation, NothingChosenStopsWithAMessage) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {1, 2, 3, 4, 5, 6});
  c.simulation().comSta();
  c.simulation().tick();
  for (int n : {1, 2, 3, 4, 5, 6}) c.picking().numberLeftClick(n);
  test::ScriptedPrompter p;
  p.expectMessage(QStringLiteral("没有选择任何号码"));
  c.simulation().tick();
  EXPECT_FALSE(c.timerOn());
  EXPECT_FALSE(c.ui().view.pauseButton.enabled);
  EXPECT_TRUE(p.allAnswered());
}

TEST(Simulation, MultiTicketBatchOfThree) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {1, 3, 5, 7, 9, 11, 13, 15, 17});
  c.simulation().setStability(1);
  {
    test::ScriptedPrompter p;
    p.expectInput(QStringLiteral("单词摇奖生成注数"), "abc")
        .expectMessage(QStringLiteral("请输入整数数字"))
        .expectInput(QStringLiteral("单词摇奖生成注数"), "0")
        .expectMessage(QStringLiteral("请输入整数数字"))
        .expectInput(QStringLiteral("单词摇奖生成注数"), "3");
    c.simulation().multiTicketSetting();
    EXPECT_TRUE(p.allAnswered());
  }
  EXPECT_EQ(c.sim().intMultiNum, 3);
  EXPECT_TRUE(c.sim().blnMulti);
  std::vector<std::vector<int>> listedRows;
  QObject taker;
  c.listing().setHandler(&taker, [&](const ListingRequest& r) { listedRows = r.multiTicketRows; });
  test::ScriptedPrompter p;
  p.expectMessage(kQuestion, MsgAnswer::Ok);  // only after the third run
  c.simulation().comSta();
  int guard = 0;
  while (c.sim().intMultiRun < 3 && guard++ < 1000000) c.simulation().tick();
  EXPECT_FALSE(c.timerOn());
  EXPECT_TRUE(p.allAnswered());
  ASSERT_EQ(listedRows.size(), 3u);
  for (const auto& row : listedRows) EXPECT_EQ(row.size(), 5u);
  // A later listing lists the selection again, not the batch.
  EXPECT_TRUE(c.simulation().takeMultiTicketRows().empty());
}

TEST(Simulation, MultiTicketCancelChangesNothing) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {1, 2, 3, 4, 5, 6});
  c.sim().intMultiNum = 0;
  c.sim().blnMulti = false;
  test::ScriptedPrompter p;
  p.expectInput(QStringLiteral("单词摇奖生成注数"), "");
  c.simulation().multiTicketSetting();
  EXPECT_EQ(c.sim().intMultiNum, 0);
  EXPECT_FALSE(c.sim().blnMulti);
}

TEST(Simulation, ChartSweepsAndClearsEvery5000Draws) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {1, 2, 3, 4, 5, 6, 7});
  c.simulation().comSta();
  c.ui().takeChartOps();
  for (int i = 0; i < 4999; ++i) c.simulation().tick();
  auto ops = c.ui().takeChartOps();
  ASSERT_FALSE(ops.empty());
  EXPECT_FALSE(ops.back().clear);
  EXPECT_EQ(ops.back().x1, 4999);
  c.simulation().tick();
  ops = c.ui().takeChartOps();
  ASSERT_FALSE(ops.empty());
  EXPECT_TRUE(ops.back().clear);
  c.simulation().tick();
  ops = c.ui().takeChartOps();
  EXPECT_EQ(ops.front().x1, 1);
  EXPECT_EQ(ops.size(), 5u);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(ops[j].colour, j);
}

TEST(Simulation, BallCountAndBankerModes) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {1, 2, 3, 4, 5, 6, 7, 8});
  c.simulation().modeMenuOpened();
  for (int k = 5; k <= 15; ++k) EXPECT_EQ(c.ui().view.ballCount[size_t(k)].enabled, k <= 8) << k;
  EXPECT_TRUE(c.ui().view.ballMenu.enabled);
  EXPECT_TRUE(c.ui().view.list.enabled);
  EXPECT_TRUE(c.ui().view.list6.enabled);
  EXPECT_FALSE(c.ui().view.dragMenu.enabled);
  EXPECT_FALSE(c.ui().view.listDrag.enabled);
  c.simulation().ballMenuOpened();
  c.simulation().chooseBallCount(5);
  EXPECT_EQ(c.ui().view.tickets.text, "5号，共计复选：1注,合计：2元");
  EXPECT_TRUE(c.ui().view.ballCount[5].checked);
  expectMatrix(c, {true, false, true, false}, "ball count chosen");
  c.simulation().chooseBallCount(7);
  EXPECT_EQ(c.capacity(), 7);
  EXPECT_TRUE(c.ui().view.ballDraws[6].visible);
  EXPECT_FALSE(c.ui().view.ballDraws[7].visible);

  // One banker and six chosen: four drag balls, items 4..6 only, simulation stopped.
  auto& d = started(plays, {1, 2, 3, 4, 5, 6});
  d.simulation().comSta();
  d.picking().numberRightClick(9);
  d.picking().bankerToggle();
  d.picking().numberRightClickDone();
  d.simulation().modeMenuOpened();
  EXPECT_EQ(d.capacity(), 4);
  EXPECT_TRUE(d.ui().view.dragCount[4].checked);
  for (int k = 1; k <= 14; ++k) EXPECT_EQ(d.ui().view.dragCount[size_t(k)].enabled, k >= 4 && k <= 6) << k;
  EXPECT_FALSE(d.timerOn());
  EXPECT_EQ(d.ui().view.tickets.text, "1胆6拖，共计胆拖：15注,合计：30元");
  EXPECT_TRUE(d.ui().view.ball[3].visible);
  EXPECT_FALSE(d.ui().view.ball[4].visible);
  // Banker mode keeps the one default stop count.
  EXPECT_EQ(d.sim().lngStopCount, 30000);
}

TEST(Simulation, BankerCountSetsDragBalls) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {1, 2, 3, 4, 5, 6, 7});
  auto toggle = [&](int n) {
    c.picking().numberRightClick(n);
    c.picking().bankerToggle();
    c.picking().numberRightClickDone();
  };
  for (int b : {20, 21, 22, 23}) toggle(b);
  EXPECT_EQ(c.capacity(), 1);
  EXPECT_TRUE(c.ui().view.dragCount[1].checked);
  EXPECT_TRUE(c.ui().view.ballDraws[0].visible);
  EXPECT_FALSE(c.ui().view.ballDraws[1].visible);
  toggle(24);  // five bankers: no drag ball, start off, the earlier mark stays
  EXPECT_EQ(c.capacity(), 0);
  EXPECT_TRUE(c.ui().view.dragCount[1].checked);
  EXPECT_FALSE(c.ui().view.startButton.enabled);
  // Removing them one by one leaves the count for one banker until a ball count is chosen.
  for (int b : {24, 23, 22, 21, 20}) toggle(b);
  EXPECT_EQ(c.sel().intDanCount, 0);
  EXPECT_EQ(c.capacity(), 4);
  c.simulation().modeMenuOpened();
  EXPECT_EQ(c.capacity(), 4);
  // Five bankers then select all: the mode menu puts the ball count back to 5.
  for (int b : {20, 21, 22, 23, 24}) toggle(b);
  c.picking().selectAll();
  c.simulation().modeMenuOpened();
  EXPECT_EQ(c.capacity(), 5);
  EXPECT_TRUE(c.ui().view.ball[4].visible);
}

// The listings of the selection hand over the chosen numbers sorted, all of them, with the bankers;
// the five-number ones combine the selection even after a listing of the simulation result.
TEST(Listing, SelectionListingsHandOverTheSortedChoice) {
  test::TestEnv env;
  test::Plays plays;
  struct Case {
    ListingRequest::Kind kind;
    bool fromDrawAfter;  // the source flag after the listing, when it was set before
  } cases[] = {{ListingRequest::Kind::Combinations, false},
               {ListingRequest::Kind::BankerDrag, false},
               {ListingRequest::Kind::Groups6, true},
               {ListingRequest::Kind::BankerDrag6, true}};
  for (const Case& k : cases) {
    auto& c = started(plays, {9, 4, 17, 1, 12, 6, 30});
    c.picking().numberRightClick(20);
    c.picking().bankerToggle();
    c.picking().numberRightClickDone();
    std::vector<ListingRequest> got;
    EXPECT_FALSE(c.listing().available());
    // A listing of the simulation result, with nobody to take it, still sets the source.
    c.simulation().listSimulationResult();
    ASSERT_TRUE(c.listing().lastFromSimulation());
    QObject taker;
    c.listing().setHandler(&taker, [&](const ListingRequest& r) { got.push_back(r); });
    EXPECT_TRUE(c.listing().available());
    c.picking().listSelection(k.kind);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, k.kind);
    EXPECT_FALSE(got[0].fromSimulation);
    EXPECT_EQ(got[0].numbers, (std::vector<int>{1, 4, 6, 9, 12, 17, 30}));
    EXPECT_EQ(got[0].bankers, (std::vector<int>{20}));
    EXPECT_EQ(got[0].listingSize, 7);
    EXPECT_TRUE(got[0].multiTicketRows.empty());
    EXPECT_EQ(c.capacity(), 7);
    EXPECT_EQ(c.ui().view.numbers.text, " 1 4 6 9 12 17 30");
    EXPECT_EQ(c.listing().lastFromSimulation(), k.fromDrawAfter);
    c.listing().clearHandler(&taker);
    EXPECT_FALSE(c.listing().available());
  }
}

// In banker mode the listing of the simulation result is a banker-drag listing of the prediction.
TEST(Listing, SimulationResultInBankerMode) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {2, 4, 6, 8, 10, 12});
  c.picking().numberRightClick(25);
  c.picking().bankerToggle();
  c.picking().numberRightClickDone();
  c.simulation().comSta();
  for (int i = 0; i < 200; ++i) c.simulation().tick();
  c.simulation().comSpd();
  std::vector<ListingRequest> got;
  QObject taker;
  c.listing().setHandler(&taker, [&](const ListingRequest& r) { got.push_back(r); });
  c.simulation().listSimulationResult();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, ListingRequest::Kind::BankerDrag);
  EXPECT_TRUE(got[0].fromSimulation);
  EXPECT_EQ(got[0].listingSize, 4);
  EXPECT_EQ(got[0].numbers, std::vector<int>(c.sim().intDrawn.begin(), c.sim().intDrawn.begin() + 4));
  EXPECT_EQ(got[0].bankers, (std::vector<int>{25}));
  // The selection is left as the simulation set it: unsorted, the ball count unchanged.
  EXPECT_EQ(c.sel().selected(), (std::vector<int>{2, 4, 6, 8, 10, 12}));
}

// The listing commands are usable while a taker's handler is set. A destroyed taker clears its own
// handler (and only its own), the availability signal tells each change once, and a request made
// after the taker went reaches nobody.
TEST(Listing, AvailabilityFollowsTheTaker) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = started(plays, {3, 7, 11, 19, 23, 28});
  std::vector<bool> told;
  QObject::connect(&c.listing(), &ListingOutlet::availableChanged, [&](bool on) { told.push_back(on); });
  int handled = 0;
  auto taker = std::make_unique<QObject>();
  c.listing().setHandler(taker.get(), [&](const ListingRequest&) { ++handled; });
  EXPECT_TRUE(c.listing().available());
  EXPECT_TRUE(c.listing().property("available").toBool());
  c.picking().listSelection(ListingRequest::Kind::Combinations);
  EXPECT_EQ(handled, 1);
  taker.reset();
  EXPECT_FALSE(c.listing().available());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  c.picking().listSelection(ListingRequest::Kind::Combinations);
  EXPECT_EQ(handled, 1);

  // A replaced taker going later leaves the new one's handler alone.
  auto first = std::make_unique<QObject>();
  QObject second;
  int secondHandled = 0;
  c.listing().setHandler(first.get(), [&](const ListingRequest&) { ++handled; });
  c.listing().setHandler(&second, [&](const ListingRequest&) { ++secondHandled; });
  first.reset();
  c.listing().clearHandler(first.get());
  EXPECT_TRUE(c.listing().available());
  c.picking().listSelection(ListingRequest::Kind::BankerDrag);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(secondHandled, 1);
}

// The controller may go before its taker (the main window's panels go before its commands): the
// taker's later destruction must not reach it.
TEST(Listing, TakerOutlivingTheController) {
  test::TestEnv env;
  QObject taker;
  {
    test::Plays plays;
    auto& c = started(plays, {3, 7, 11, 19, 23, 28});
    c.listing().setHandler(&taker, [](const ListingRequest&) {});
    EXPECT_TRUE(c.listing().available());
  }
}
