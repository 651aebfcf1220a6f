/*
 * Drives a SelectionController through clicks, banker toggles, select all, invert and clear, then
 * compares its state with the texts and flags its view would show. Tests get a controller from
 * freshController, change it through the same calls the window's controls use, and read back sel()
 * and ui().view. Several end in expectInvariants, which cross-checks the lists, positions and
 * flags. Two tests need no controller: they check the ticket arithmetic and the sort on their own.
 */
#include <gtest/gtest.h>

#include "app/Session.h"
#include "app/selection/SelectionController.h"
#include "support/TestEnv.h"
#include "Plays.h"

using namespace velmora;

namespace {

SelectionController& freshController(test::Plays& plays, int N) { return plays.open(N, QStringLiteral("state")); }

// Order matters: numbers enter the chosen list in click order, and a number given a second time is
// taken out again.
void clickAll(SelectionController& c, std::initializer_list<int> nums) {
  for (int n : nums) c.numberLeftClick(n);
}
// The right click names the number the toggle then acts on, so the three calls belong together.
// Called on a number that is already a banker, this removes it.
void makeBanker(SelectionController& c, int n) {
  c.numberRightClick(n);
  c.bankerToggle();
  c.numberRightClickDone();
}

// Every list slot and position agree; no number is chosen and a banker at once.
void expectInvariants(const SelectionController& c) {
  const SelectionState& s = c.sel();
  // Slots count from 1, so the last one in use is the count itself.
  for (int k = 1; k <= s.intSelCount; ++k) {
    EXPECT_TRUE(s.blnIsSel[s.intSelNums[k]]);
    EXPECT_EQ(s.intSelPos[s.intSelNums[k]], k);
  }
  for (int k = 1; k <= s.intDanCount; ++k) {
    EXPECT_TRUE(s.blnIsDan[s.intDanNums[k]]);
    EXPECT_EQ(s.intDanPos[s.intDanNums[k]], k);
  }
  // The loops above go from list to flag only. Counting the flags over all 30 numbers also catches
  // one left set for a number that is in no list.
  int sel = 0, dan = 0;
  for (int n = 1; n <= 30; ++n) {
    EXPECT_FALSE(s.blnIsSel[n] && s.blnIsDan[n]) << n;
    sel += s.blnIsSel[n];
    dan += s.blnIsDan[n];
  }
  EXPECT_EQ(sel, s.intSelCount);
  EXPECT_EQ(dan, s.intDanCount);
}

}  // namespace

TEST(SelectionState, ZhushuTexts) {
  struct Case {
    // With bankers, b is the number of balls still drawn beside them. The count is the ways to
    // take b out of a: 6 and 3 with two bankers give 20, and the amount is twice that.
    int a, b, dan;
    const char* text;
  } cases[] = {
      {7, 5, 0, "7号，共计复选：21注,合计：42元"},
      {6, 3, 2, "2胆6拖，共计胆拖：20注,合计：40元"},
      {3, 0, 5, "5胆3拖，共计胆拖：1注,合计：2元"},
      {6, 5, 0, "6号，共计复选：6注,合计：12元"},
      {30, 5, 0, "30号，共计复选：142506注,合计：285012元"},
      {3, 5, 0, "3号，共计复选：0注,合计：0元"},
      {6, 4, 1, "1胆6拖，共计胆拖：15注,合计：30元"},
  };
  for (const Case& c : cases) EXPECT_EQ(zhushuText(c.a, c.b, c.dan), QString::fromUtf8(c.text));
  EXPECT_EQ(zhushuCount(8, 0), 1);
}

TEST(SelectionState, SelectionSortLeavesZerosInPlace) {
  // Only the slots holding 7, 3 and 5 take part, so they receive 3, 5 and 7 while slots 0 and 3
  // stay zero.
  std::vector<int> a{0, 7, 3, 0, 5};
  Selection_Sort(a);
  EXPECT_EQ(a, (std::vector<int>{0, 3, 5, 0, 7}));
  std::vector<int> z(5, 0);
  Selection_Sort(z);
  EXPECT_EQ(z, std::vector<int>(5, 0));
}

TEST(SelectionState, ClicksKeepListOrderAndPositions) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = freshController(plays, 30);
  clickAll(c, {7, 3, 12, 5});
  EXPECT_EQ(c.ui().view.numbers.text, " 7 3 12 5");
  EXPECT_EQ(c.ui().view.numberCount.text, "4");
  EXPECT_TRUE(c.ui().view.number[12].checked);
  EXPECT_TRUE(c.ui().view.invert.enabled);
  c.numberLeftClick(3);
  EXPECT_EQ(c.ui().view.numbers.text, " 7 12 5");
  // Removing 3 closes the gap: 12 moves from slot 3 to slot 2, and its stored position must
  // follow.
  EXPECT_EQ(c.sel().intSelPos[12], 2);
  EXPECT_FALSE(c.ui().view.number[3].checked);
  expectInvariants(c);

  // Five numbers: start off and no ticket text; the sixth enables start and writes the text.
  c.numberLeftClick(9);
  c.numberLeftClick(1);
  EXPECT_FALSE(c.ui().view.startButton.enabled);
  EXPECT_EQ(c.ui().view.tickets.text, "");
  c.numberLeftClick(2);
  EXPECT_TRUE(c.ui().view.startButton.enabled);
  EXPECT_TRUE(c.ui().view.startItem.enabled);
  EXPECT_TRUE(c.ui().view.startTool.enabled);
  EXPECT_EQ(c.ui().view.tickets.text, "6号，共计复选：6注,合计：12元");
}

TEST(SelectionState, NumbersAboveNCannotBeClickedByHand) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = freshController(plays, 22);
  c.numberLeftClick(23);
  EXPECT_EQ(c.sel().intSelCount, 0);
  EXPECT_FALSE(c.ui().view.number[23].enabled);
  EXPECT_TRUE(c.ui().view.number[22].enabled);
}

TEST(SelectionState, BankerToggleAndLeftClickOnBanker) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = freshController(plays, 30);
  clickAll(c, {4, 8, 15});
  // A number cannot be in both lists, so becoming a banker takes 8 out of the chosen ones and
  // unchecks it.
  makeBanker(c, 8);  // chosen -> banker
  EXPECT_EQ(c.ui().view.numbers.text, " 4 15");
  EXPECT_EQ(c.ui().view.bankers.text, " 8");
  EXPECT_FALSE(c.ui().view.number[8].checked);
  makeBanker(c, 20);
  makeBanker(c, 21);
  EXPECT_EQ(c.ui().view.bankers.text, " 8 20 21");
  EXPECT_EQ(c.ui().view.bankerCount.text, "3");
  EXPECT_TRUE(c.sel().blnDanMode);
  // A left click on a banker makes it the last chosen number; the other bankers keep their order.
  c.numberLeftClick(20);
  EXPECT_EQ(c.ui().view.bankers.text, " 8 21");
  EXPECT_EQ(c.ui().view.numbers.text, " 4 15 20");
  EXPECT_TRUE(c.ui().view.number[20].checked);
  // The toggle on a banker removes it and leaves it unchosen.
  makeBanker(c, 21);
  EXPECT_EQ(c.ui().view.bankers.text, " 8");
  EXPECT_FALSE(c.sel().blnIsSel[21]);
  expectInvariants(c);
}

TEST(SelectionState, StartRuleWithBankers) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = freshController(plays, 30);
  clickAll(c, {1, 2, 3});
  for (int b : {10, 11, 12, 13, 14}) makeBanker(c, b);
  EXPECT_FALSE(c.ui().view.startButton.enabled);  // five bankers
  EXPECT_EQ(c.ui().view.tickets.text, "5胆3拖，共计胆拖：1注,合计：2元");
  EXPECT_GE(c.capacity(), 0);
  // Toggling 14 again leaves four bankers, so one ball is left to draw from three chosen numbers
  // and a start makes sense.
  makeBanker(c, 14);
  EXPECT_TRUE(c.ui().view.startButton.enabled);
  // Clearing the bankers (select all) leaves no banker; the mode menu sets 5 balls again.
  for (int b : {10, 11, 12, 13}) makeBanker(c, b);
  EXPECT_EQ(c.sel().intDanCount, 0);
  EXPECT_FALSE(c.sel().blnDanMode);
}

TEST(SelectionState, SelectAllInvertClear) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = freshController(plays, 22);
  makeBanker(c, 3);
  c.selectAll();
  EXPECT_EQ(c.sel().intSelCount, 22);
  EXPECT_EQ(c.sel().intDanCount, 0);
  EXPECT_EQ(c.ui().view.bankers.text, "");
  EXPECT_EQ(c.ui().view.bankerCount.text, "0");
  // All 22 numbers are chosen and the banker is gone, so the text counts plain fives out of 22.
  EXPECT_EQ(c.ui().view.tickets.text, "22号，共计复选：26334注,合计：52668元");
  expectInvariants(c);

  auto& d = freshController(plays, 10);
  clickAll(d, {2, 5});
  makeBanker(d, 7);
  d.invert();
  // Ten numbers less the two chosen and the banker leave seven; invert passes over bankers.
  EXPECT_EQ(d.ui().view.numbers.text, " 1 3 4 6 8 9 10");
  EXPECT_EQ(d.ui().view.bankers.text, " 7");
  for (int n : {2, 5, 7}) EXPECT_FALSE(d.ui().view.number[size_t(n)].checked) << n;
  d.numberLeftClick(7);
  EXPECT_EQ(d.ui().view.numbers.text, " 1 3 4 6 8 9 10 7");
  expectInvariants(d);

  // Start comes first so that the clear is also checked against a running simulation.
  d.comSta();
  d.clearSelection();
  EXPECT_FALSE(d.timerOn());
  EXPECT_EQ(d.sel().intSelCount, 0);
  EXPECT_EQ(d.ui().view.tickets.text, "");
  EXPECT_FALSE(d.ui().view.startButton.enabled);
  EXPECT_FALSE(d.ui().view.resetButton.enabled);
  EXPECT_TRUE(d.ui().view.ballCount[5].checked);
  // ball counts from 0 while ballCount is indexed by the count itself, so five balls end at
  // ball[4].
  EXPECT_TRUE(d.ui().view.ball[4].visible);
  EXPECT_FALSE(d.ui().view.ball[5].visible);
  EXPECT_EQ(d.capacity(), 5);
}

TEST(SelectionState, InvertAfterNLoweredDropsNumbersAboveN) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = freshController(plays, 30);
  clickAll(c, {2, 25, 28});
  makeBanker(c, 27);
  // The session takes the new size before the controller is told to adapt to it.
  plays.session.setPoolSize(10);
  c.poolSizeChanged();
  EXPECT_EQ(c.ui().view.numbers.text, " 2");
  EXPECT_EQ(c.sel().intDanCount, 0);
  c.invert();
  EXPECT_EQ(c.ui().view.numbers.text, " 1 3 4 5 6 7 8 9 10");
  EXPECT_EQ(c.sel().intSelCount, 9);
  // The check runs to 30, so a flag still set for 25, 27 or 28 would show here.
  expectInvariants(c);
}

TEST(SelectionState, SortedSelectionThenClickRemovesExactlyThatNumber) {
  test::TestEnv env;
  test::Plays plays;
  auto& c = freshController(plays, 30);
  clickAll(c, {7, 3, 12});
  // Opening the menu sorts the list, moving 7 from slot 1 to slot 2. With a stale position, the
  // next click would take out 3 instead.
  c.ballMenuOpened();
  EXPECT_EQ(c.ui().view.numbers.text, " 3 7 12");
  c.numberLeftClick(7);
  EXPECT_EQ(c.ui().view.numbers.text, " 3 12");
  expectInvariants(c);
}
