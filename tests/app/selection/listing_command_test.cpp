#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <malloc.h>
#include <new>
#include <stdexcept>

#include "app/AppContext.h"
#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "app/selection/ListingCommand.h"
#include "app/selection/SelectionController.h"
#include "app/workspace/FilterDocument.h"
#include "app/workspace/Workspace.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/FilterModes.h"
#include "engine/generation/TicketImport.h"
#include "store/Database.h"
#include "store/Schemas.h"
#include "store/StoreWorker.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "Plays.h"

using namespace velmora;
using filter::FilterMode;
using filter::OpeningKind;

namespace {

// The main window's listing command over a selection, with a profile's filter database (unless
// `withDatabase` is false) and a launcher that records what it would open.
struct Listing {
  test::TestEnv env;
  test::Plays plays;
  AppContext ctx{plays.session, test::scriptedSeam()};
  SelectionController& selection = plays.open(30, QStringLiteral("listing"));
  struct Opened {
    const FilterMode* mode;
    std::optional<filter::CombinationTable> table;
  };
  std::vector<Opened> opened;
  bool openingFails = false;  // memory runs out while the window opens
  std::unique_ptr<ListingCommand> command;

  explicit Listing(bool withDatabase = true) {
    if (withDatabase) {
      auto db = Database::create(env.root() + "/filnum.mdb");
      templates::createFilnumSchema(*db);
      (void)plays.session.setDbFilnum(std::move(db));
    }
    command = std::make_unique<ListingCommand>(
        ctx, selection,
        [this](const FilterMode& mode, std::optional<filter::CombinationTable> table, QWidget*) {
          if (openingFails) throw std::bad_alloc();
          opened.push_back({&mode, std::move(table)});
        },
        nullptr);
  }
  ~Listing() {
    command.reset();
    (void)plays.session.setDbFilnum(nullptr);
  }
  int storedRows(const QString& table) {
    auto q = plays.session.dbFilnum()->prepare("SELECT count(*) FROM " + table);
    return q.executeStep() ? q.getColumn(0).getInt() : -1;
  }
};

ListingRequest request(ListingRequest::Kind kind, std::vector<int> numbers, std::vector<int> bankers = {},
                       bool fromSimulation = false) {
  ListingRequest r;
  r.kind = kind;
  r.numbers = std::move(numbers);
  r.bankers = std::move(bankers);
  r.listingSize = int(r.numbers.size());
  r.fromSimulation = fromSimulation;
  return r;
}

}  // namespace

// Each kind of request is generated, written into its mode's table and opened on those rows; what
// cannot be listed says why and opens nothing.
TEST(ListingCommand, ARequestIsWrittenIntoItsModeAndOpenedOrSaysWhyNot) {
  using K = ListingRequest::Kind;
  struct Case {
    const char* what;
    ListingRequest request;
    bool withDatabase;
    const FilterMode* mode;  // what opens; nullptr: nothing
    int rows;
    const char* message;     // a part of the message shown instead
  };
  const std::vector<Case> cases = {
      {"every five of six", request(K::Combinations, {1, 2, 3, 4, 5, 6}), true,
       &filter::modeOpenedBy(OpeningKind::GenerateCombinations), 6, nullptr},
      {"a banker with five drags", request(K::BankerDrag, {2, 3, 4, 5, 6}, {1}), true,
       &filter::modeOpenedBy(OpeningKind::GenerateBankerDrag), 5, nullptr},
      {"every six of seven", request(K::Groups6, {1, 2, 3, 4, 5, 6, 7}), true,
       &filter::sixNumberModeOpenedBy(OpeningKind::GenerateCombinations), 7, nullptr},
      {"two bankers with five drags in sixes", request(K::BankerDrag6, {3, 4, 5, 6, 7}, {1, 2}), true,
       &filter::sixNumberModeOpenedBy(OpeningKind::GenerateBankerDrag), 5, nullptr},
      {"a prediction not complete yet", request(K::Combinations, {1, 2, 0, 4, 5}, {}, true), true, nullptr, 0,
       "摇奖还没有得出完整的预测号码"},
      {"no filter database open", request(K::Combinations, {1, 2, 3, 4, 5, 6}), false, nullptr, 0,
       "用户的组合数据库没有打开"},
      {"a generator's refusal", request(K::Combinations, {1, 2, 3, 4, 5, 5}), true, nullptr, 0, "号码 5 重复出现"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listing l(c.withDatabase);
    test::ScriptedPrompter prompter;
    if (c.message) prompter.expectMessage(c.message);
    l.command->list(c.request);
    EXPECT_TRUE(prompter.allAnswered());
    if (!c.mode) {
      EXPECT_TRUE(l.opened.empty());
      continue;
    }
    ASSERT_EQ(l.opened.size(), 1u);
    EXPECT_EQ(l.opened[0].mode, c.mode);
    ASSERT_TRUE(l.opened[0].table);
    EXPECT_EQ(l.opened[0].table->rowCount(), c.rows);
    EXPECT_EQ(l.storedRows(c.mode->tableName()), c.rows);
    // The recall of six-number groups is captioned as they were listed.
    if (c.mode->width() == 6) { EXPECT_EQ(l.ctx.settings.sixNumberListing(QStringLiteral("listing")), c.mode->name); }
  }
}

// Memory running out while the rows are made is named, what is stored stays, and the next listing
// goes on: it used to show a warning box without any text.
TEST(ListingCommand, MemoryRunningOutIsNamedAndTheStoredRowsStay) {
  using K = ListingRequest::Kind;
  Listing l;
  test::ScriptedPrompter prompter;
  l.command->list(request(K::Groups6, {1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(l.storedRows("zuhef"), 7);
  prompter.expectMessage(QStringLiteral("zuhef 保持原样"));
  StoreWorker::setJobFault([] { throw std::bad_alloc(); });
  l.command->list(request(K::Groups6, {1, 2, 3, 4, 5, 6, 7, 8}));
  StoreWorker::setJobFault(nullptr);
  EXPECT_TRUE(prompter.allAnswered()) << prompter.pending().join(';').toStdString();
  ASSERT_EQ(prompter.shown().size(), 1);
  EXPECT_TRUE(prompter.shown().front().startsWith(QStringLiteral("排列组合|内存不足"))) << prompter.shown().front().toStdString();
  EXPECT_EQ(l.opened.size(), 1u);
  EXPECT_EQ(l.storedRows("zuhef"), 7);
  l.command->list(request(K::Groups6, {1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_EQ(l.opened.size(), 2u);
  EXPECT_EQ(l.storedRows("zuhef"), 28);
  // Memory running out while the window opens, after the rows were stored: what was stored is
  // told, never that everything stayed as it was.
  l.openingFails = true;
  prompter.expectMessage(QStringLiteral("新的 84 组组合已存入组合表 zuhef"));
  l.command->list(request(K::Groups6, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(prompter.allAnswered()) << prompter.pending().join(';').toStdString();
  EXPECT_FALSE(prompter.shown().back().contains(QStringLiteral("保持原样"))) << prompter.shown().back().toStdString();
  EXPECT_EQ(l.opened.size(), 2u);
  EXPECT_EQ(l.storedRows("zuhef"), 84);
}

// The selection's listing commands reach the command while it lives; the menu commands of the
// modes recall, read a ticket text, or refuse a generating mode.
TEST(ListingCommand, TakesTheSelectionsRequestsWhileItLivesAndOpensTheModesOfTheMenu) {
  Listing l;
  test::ScriptedPrompter prompter;
  for (int n : {9, 2, 12, 7, 1, 5}) l.selection.picking().cmdClk(n);
  EXPECT_TRUE(l.selection.listing().available());
  l.selection.picking().listSelection(ListingRequest::Kind::Combinations);
  ASSERT_EQ(l.opened.size(), 1u);
  EXPECT_EQ(l.opened[0].table->rowCount(), 6);

  const FilterMode& recall = *filter::filterMode(QStringLiteral("GAganMb"));
  ASSERT_EQ(recall.opening, OpeningKind::ListRemaining);
  l.command->open(recall);
  ASSERT_EQ(l.opened.size(), 2u);
  EXPECT_EQ(l.opened[1].mode, &recall);
  EXPECT_FALSE(l.opened[1].table);
  EXPECT_THROW(l.command->open(filter::modeOpenedBy(OpeningKind::GenerateCombinations)), std::logic_error);

  // A ticket text: its tickets go into the reading mode's table, which opens on them.
  const QString path = l.env.root() + "/tickets.txt";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("01 02 03 04 05\r\n06 07 08 09 10\r\nnothing\r\n");
  }
  const FilterMode& reading = filter::modeOpenedBy(OpeningKind::ReadTickets);
  prompter.expectOpenFile(path).expectInput(texts::kStartColumnPrompt.left(4), "1").expectMessage("第一个是第 3 行：nothing");
  l.command->open(reading);
  EXPECT_TRUE(prompter.allAnswered());
  ASSERT_EQ(l.opened.size(), 3u);
  EXPECT_EQ(l.opened[2].mode, &reading);
  EXPECT_EQ(l.opened[2].table->rowCount(), 2);
  EXPECT_EQ(l.storedRows(reading.tableName()), 2);

  l.command.reset();
  EXPECT_FALSE(l.selection.listing().available());
  l.selection.picking().listSelection(ListingRequest::Kind::Combinations);
  EXPECT_EQ(l.opened.size(), 3u);
}

// A table an open window holds gets no second window: a listing, a wheel or a ticket text into it
// writes nothing and asks nothing, and the window holding it is brought forward; the other tables
// list as ever, and once the window let go so does its table.
TEST(ListingCommand, ATableAnOpenWindowHoldsIsNotListedInto) {
  using K = ListingRequest::Kind;
  Listing l;
  test::ScriptedPrompter prompter;
  l.command->list(request(K::Combinations, {1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(l.storedRows("zuhe"), 6);
  filter::Workspace* ws = l.plays.session.workspace();
  ASSERT_TRUE(ws);
  int broughtForward = 0;
  auto hold = std::make_unique<filter::TableHold>(ws->holdForWindow(filter::TableId::Zuhe, [&] { ++broughtForward; }));
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case refused[] = {
      {"the prediction's listing", [&] { l.command->list(request(K::Combinations, {3, 4, 5, 6, 7}, {}, true)); }},
      {"a banker listing", [&] { l.command->list(request(K::BankerDrag, {2, 3, 4, 5, 6}, {1})); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    const int before = broughtForward;
    c.open();
    EXPECT_EQ(broughtForward, before + 1);
    EXPECT_EQ(l.opened.size(), 1u);
    EXPECT_EQ(l.storedRows("zuhe"), 6);
  }
  // The ticket text's table is held too: no file is asked for.
  auto readHold =
      std::make_unique<filter::TableHold>(ws->holdForWindow(filter::modeOpenedBy(OpeningKind::ReadTickets).table, {}));
  l.command->importTicketText();
  EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(';').toStdString();
  readHold.reset();
  // Another table lists over the open window.
  l.command->list(request(K::Groups6, {1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(l.opened.size(), 2u);
  EXPECT_EQ(l.storedRows("zuhef"), 7);
  hold.reset();
  l.command->list(request(K::Combinations, {3, 4, 5, 6, 7}, {}, true));
  ASSERT_EQ(l.opened.size(), 3u);
  EXPECT_EQ(l.storedRows("zuhe"), 1);
  EXPECT_EQ(broughtForward, 2);
  EXPECT_TRUE(prompter.allAnswered());
}

// Every six of 30 numbers, once the six-number groups' document holds them as a listing leaves it:
// the numbers are 6 bytes a group, and the table with what its store keeps to compare the next
// write stays within 60 (neither connection keeps the pages the write went through).
TEST(ListingCommand, EverySixOf30IsHeldInAtMost60BytesAGroup) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators count apart from malloc's";
#endif
  const auto heapInUse = [] {
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
  };
  Listing l;
  l.command = std::make_unique<ListingCommand>(
      l.ctx, l.selection,
      [&l](const FilterMode&, std::optional<filter::CombinationTable> table, QWidget*) {
        l.plays.session.workspace()->adopt(std::move(*table));
      },
      nullptr);
  std::vector<int> all(30);
  for (int n = 1; n <= 30; ++n) all[size_t(n - 1)] = n;
  const ListingRequest every = request(ListingRequest::Kind::Groups6, all);
  const qint64 before = heapInUse();
  l.command->list(every);
  const filter::FilterDocument* doc = l.plays.session.workspace()->document(filter::TableId::Zuhef);
  ASSERT_TRUE(doc);
  constexpr qint64 kGroups = 593775;
  ASSERT_EQ(doc->table().rowCount(), kGroups);
  const qint64 perGroup = (heapInUse() - before) / kGroups;
  RecordProperty("bytes_per_group", int(perGroup));
  EXPECT_LE(perGroup, 60);
}
