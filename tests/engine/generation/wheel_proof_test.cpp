// Proves every shipped wheel: each table of the four wheel files keeps its guarantee for every
// possible draw, and its rows meet what the expansion and the six-number list rely on.

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/Paths.h"

namespace {

using Mask = uint32_t;

constexpr int kFiveLimit = 7515;   // rows the five-number expansion holds
constexpr int kSixLimit = 18500;   // lines the six-number list holds

// Pascal's triangle up to 32. Entries with r above n stay zero, which the sum needs at r = n and
// which gives colexIndex a zero term for them.
struct Binomials {
  uint64_t c[33][33] = {};
  Binomials() {
    for (int n = 0; n <= 32; ++n) {
      c[n][0] = 1;
      for (int r = 1; r <= n; ++r) c[n][r] = c[n - 1][r - 1] + c[n - 1][r];
    }
  }
};
// Filled before the tests run and only read afterwards, so the worker threads share it without a
// lock.
const Binomials kBinom;

// Index of a set among all sets of its size in colex order (the order of increasing masks).
uint32_t colexIndex(Mask s) {
  // Adds C(b, i) for the i-th lowest bit b. The set {2 4} has bits 1 and 3, so its index is C(1,1)
  // + C(3,2) = 1 + 3 = 4, after {1 2}, {1 3}, {2 3} and {1 4}. The sets of t out of v numbers thus
  // fill 0 to C(v,t) - 1 without gaps.
  uint32_t r = 0;
  int i = 0;
  for (; s; s &= s - 1) r += static_cast<uint32_t>(kBinom.c[__builtin_ctz(s)][++i]);
  return r;
}

// Calls f once for each r-element subset of `from`, in lexicographic order of the elements. With r
// = 0 it calls f once with the empty set, and with r negative or above the size of `from` not at
// all; proveGuarantee relies on both.
template <class F>
void forEachSubset(Mask from, int r, F&& f) {
  std::vector<int> el;
  for (Mask s = from; s; s &= s - 1) el.push_back(__builtin_ctz(s));
  const int n = static_cast<int>(el.size());
  if (r < 0 || r > n) return;
  std::vector<int> idx(r);
  for (int i = 0; i < r; ++i) idx[i] = i;
  for (;;) {
    Mask m = 0;
    for (int i = 0; i < r; ++i) m |= 1u << el[idx[i]];
    f(m);
    int i = r - 1;
    while (i >= 0 && idx[i] == n - r + i) --i;
    // No index can rise any more, so the last subset has been given. For r = 0 this holds after
    // the first call.
    if (i < 0) return;
    ++idx[i];
    for (int j = i + 1; j < r; ++j) idx[j] = idx[j - 1] + 1;
  }
}

// Bit 0 is number 1, so the bits 1 and 3 are written as {2 4}.
std::string setText(Mask m) {
  std::string s;
  for (; m; m &= m - 1) s += (s.empty() ? "" : " ") + std::to_string(__builtin_ctz(m) + 1);
  return "{" + s + "}";
}

// Every t-subset A of the v numbers must meet some ticket in at least m numbers. Marks, ticket by
// ticket, every A it serves, then walks all t-subsets. Returns "" or the first draw left out.
std::string proveGuarantee(int v, int t, int m, const std::vector<Mask>& tickets) {
  // Comes before the next check, so that a wheel without tickets fails even where nothing would
  // have to be won.
  if (tickets.empty()) return "no tickets";
  // Nothing to win, or no draw of that size. Five bankers make t and m zero or negative, so this
  // must return before t is used as an index.
  if (m <= 0 || t > v) return "";
  // Shifting a 32-bit value by 32 is undefined, hence the separate case.
  const Mask all = (v >= 32) ? ~0u : ((1u << v) - 1);
  // One byte for each possible draw, found by its colex index. The largest case, 7 of 30 numbers,
  // takes 2,035,800 bytes.
  std::vector<uint8_t> served(kBinom.c[v][t], 0);
  for (Mask T : tickets) {
    const int k = __builtin_popcount(T);
    // Builds the draws that share exactly j numbers with the ticket: j from inside it and t - j
    // from outside. For a line of 3 among 7 numbers with t = 3 and m = 2, that is 3 * 4 = 12
    // triples for j = 2 and 1 for j = 3. This avoids comparing each ticket with each draw.
    for (int j = m; j <= std::min(k, t); ++j)
      forEachSubset(T, j, [&](Mask s) { forEachSubset(all & ~T, t - j, [&](Mask r) { served[colexIndex(s | r)] = 1; }); });
  }
  uint32_t i = 0;
  std::string missed;
  forEachSubset(all, t, [&](Mask A) {
    if (missed.empty() && !served[colexIndex(A)]) missed = "the draw " + setText(A) + " wins less than " + std::to_string(m);
    ++i;
  });
  // A check on the walk itself: it must have visited exactly C(v,t) draws, or an empty `missed`
  // would prove nothing.
  if (missed.empty() && i != served.size()) missed = "draw count mismatch";
  return missed;
}

// What a table name promises.
struct Wheel {
  std::string file, table;
  int numbers = 0;     // positions run 1..numbers
  int bankers = 0;     // positions 1..bankers are in every row
  int columns = 5;
  int a = 0, g = 0;    // 中a保g over all the numbers (bankers assumed drawn for banker-drag)
  int limit = kFiveLimit;
  // Off for banker-drag, whose rows may list their positions in any order; the proof looks at them
  // as sets.
  bool ascending = true;
};

// False for an empty text too, so after this check parseName can read the first character and call
// std::stoi, which throws on text without digits.
bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Wheel> parseName(const std::string& file, const std::string& table) {
  Wheel w;
  w.file = file;
  w.table = table;
  // Takes the two closing digits only if the file's list has them, and sets both values at once:
  // "43" gives a = 4 and g = 3.
  auto code = [&](const std::string& c, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
      if (c == a) {
        w.a = c[0] - '0';
        w.g = c[1] - '0';
        return true;
      }
    return false;
  };
  if (file == "Xuanzhuanjb") {
    // A leading zero is refused, so 09 cannot pass as a second name for 9.
    if (!allDigits(table) || table[0] == '0') return std::nullopt;
    w.numbers = std::stoi(table);
    w.a = 4;
    w.g = 3;
    if (w.numbers < 9 || w.numbers > 22) return std::nullopt;
    return w;
  }
  if (file == "Xuanzhuancj") {
    if (table.size() != 4 || !allDigits(table)) return std::nullopt;
    w.numbers = std::stoi(table.substr(0, 2));
    if (!code(table.substr(2), {"22", "33", "43", "44", "53", "54"})) return std::nullopt;
    return w;
  }
  if (file == "XuanzhuanDT") {
    const auto d = table.find('D');
    // Demands at least one digit between the D and the two-digit code; a shorter name would make
    // the unsigned length below wrap around.
    if (d == std::string::npos || table.size() < d + 4) return std::nullopt;
    // For 3D1544, b is "3", total is "15" and the code is "44". The total includes the bankers,
    // which leaves 12 drags.
    const std::string b = table.substr(0, d), total = table.substr(d + 1, table.size() - d - 3);
    if (!allDigits(b) || !allDigits(total) || b[0] == '0' || total[0] == '0') return std::nullopt;
    w.bankers = std::stoi(b);
    w.numbers = std::stoi(total);
    w.ascending = false;
    if (!code(table.substr(table.size() - 2), {"44", "54", "55"})) return std::nullopt;
    return w;
  }
  if (file == "XuanzhuanF6") {
    if (table.size() < 5 || table.substr(0, 2) != "56" || !allDigits(table)) return std::nullopt;
    // What stands between the leading 56 and the two-digit code: "12" in 561276, "9" in 56976.
    const std::string n = table.substr(2, table.size() - 4);
    if (n[0] == '0') return std::nullopt;
    w.numbers = std::stoi(n);
    w.columns = 6;
    w.limit = kSixLimit;
    if (!code(table.substr(table.size() - 2), {"44", "54", "55", "64", "65", "76"})) return std::nullopt;
    return w;
  }
  return std::nullopt;
}

// Checks one table; returns its faults ("" when none).
std::string checkWheel(SQLite::Database& db, const Wheel& w) {
  // The upper bound also keeps the bit shifts below within a 32-bit mask.
  if (w.numbers < 1 || w.numbers > 30) return "count of numbers out of range";
  // At least one number must be left beside the bankers, except with five bankers, who fill a
  // ticket alone: 5 of 5 passes, 4 of 4 does not.
  if (w.bankers > 5 || w.bankers >= w.numbers + (w.bankers == 5 ? 1 : 0)) return "banker count out of range";
  std::string select = "SELECT ";
  for (int c = 1; c <= w.columns; ++c) select += "fig" + std::to_string(c) + (c < w.columns ? "," : "");
  // The quotes are needed because table names begin with a digit. The fixed order makes a reported
  // row number repeatable.
  select += " FROM \"" + w.table + "\" ORDER BY rowid";
  std::vector<Mask> drags;
  int rows = 0;
  // Turns a database error, such as an absent column, into a fault text. An exception leaving a
  // worker thread would end the whole program.
  try {
    SQLite::Statement q(db, select);
    while (q.executeStep()) {
      ++rows;
      const std::string where = "row " + std::to_string(rows) + ": ";
      Mask row = 0;
      int prev = 0;
      for (int c = 0; c < w.columns; ++c) {
        const SQLite::Column col = q.getColumn(c);
        // SQLite can store text or a fraction in a column declared INTEGER, so the type of each
        // value is checked.
        if (!col.isInteger()) return where + "fig" + std::to_string(c + 1) + " is not an integer";
        const int64_t p = col.getInt64();
        // Has to precede the shifts by p - 1, which are defined only for a position in range.
        if (p < 1 || p > w.numbers) return where + "position " + std::to_string(p) + " out of range";
        // Comes before the order check, so equal neighbours are reported as repeated and that
        // check needs only to look for a smaller value.
        if (row & (1u << (p - 1))) return where + "position " + std::to_string(p) + " repeated";
        if (w.ascending && p < prev) return where + "positions not ascending";
        prev = static_cast<int>(p);
        row |= 1u << (p - 1);
      }
      // The bankers are the lowest bits: two of them give binary 11. With no bankers the mask is 0
      // and the test passes for any row.
      const Mask bankerMask = (1u << w.bankers) - 1;
      if ((row & bankerMask) != bankerMask) return where + "does not hold every banker";
      // Drops the bankers, so the first drag becomes number 1 in the proof and in the draw it
      // reports: with 3 bankers, {1} there means position 4.
      drags.push_back(row >> w.bankers);
    }
  } catch (const std::exception& e) {
    return std::string("cannot read: ") + e.what();
  }
  if (rows == 0) return "no rows";
  if (rows > w.limit) return std::to_string(rows) + " rows, more than " + std::to_string(w.limit);
  // Banker-drag: with every banker drawn, the drags must keep 中(a-b)保(g-b).
  const std::string missed = proveGuarantee(w.numbers - w.bankers, w.a - w.bankers, w.g - w.bankers, drags);
  return missed.empty() ? "" : "guarantee broken: " + missed;
}

// The shipped files; the regeneration script points VELMORA_WHEEL_DIR at fresh ones to prove
// them before they replace the shipped ones.
std::string wheelPath(const char* file) {
  const char* dir = std::getenv("VELMORA_WHEEL_DIR");
  // A variable that is set but empty counts as not set.
  const std::string folder = (dir && *dir) ? std::string(dir) : velmora::shippedDataDir().toStdString();
  return (std::filesystem::path(folder) / file).string();
}

// Takes in each table of the file, so one whose name parseName does not accept ends up as a fault
// in the proof.
std::vector<std::string> tablesOf(SQLite::Database& db) {
  std::vector<std::string> out;
  SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  while (q.executeStep()) out.push_back(q.getColumn(0).getString());
  return out;
}

// ----------------------------------------------------------------------------------------------

TEST(WheelProof, ProverAcceptsAPlaneAndRejectsItWithALineMissing) {
  // The Fano plane: every pair of 7 numbers lies in one of its 7 lines.
  const int lines[7][3] = {{1, 2, 3}, {1, 4, 5}, {1, 6, 7}, {2, 4, 6}, {2, 5, 7}, {3, 4, 7}, {3, 5, 6}};
  std::vector<Mask> fano;
  for (auto& l : lines) fano.push_back((1u << (l[0] - 1)) | (1u << (l[1] - 1)) | (1u << (l[2] - 1)));
  EXPECT_EQ(proveGuarantee(7, 2, 2, fano), "");
  EXPECT_EQ(proveGuarantee(7, 3, 2, fano), "");  // any three numbers hold a pair of some line
  auto broken = fano;
  broken.erase(broken.begin() + 3);
  EXPECT_EQ(proveGuarantee(7, 2, 2, broken), "the draw {2 4} wins less than 2");
  EXPECT_NE(proveGuarantee(7, 3, 3, fano), "");  // 中3保3 needs every triple
  EXPECT_NE(proveGuarantee(7, 2, 2, {}), "");
}

TEST(WheelProof, TableNamesAreReadAsTheMenusBuildThem) {
  const auto dt = parseName("XuanzhuanDT", "3D1544");
  ASSERT_TRUE(dt);
  EXPECT_EQ(dt->bankers, 3);
  EXPECT_EQ(dt->numbers, 15);
  EXPECT_EQ(dt->a, 4);
  EXPECT_EQ(dt->g, 4);
  const auto six = parseName("XuanzhuanF6", "561276");
  ASSERT_TRUE(six);
  EXPECT_EQ(six->numbers, 12);
  EXPECT_EQ(six->columns, 6);
  EXPECT_EQ(six->a * 10 + six->g, 76);
  const auto sup = parseName("Xuanzhuancj", "0953");
  ASSERT_TRUE(sup);
  EXPECT_EQ(sup->numbers, 9);
  // The refusals are a count without its leading zero, a basic wheel above 22 numbers, and a code
  // the six-number file does not have.
  EXPECT_FALSE(parseName("Xuanzhuancj", "953"));
  EXPECT_FALSE(parseName("Xuanzhuanjb", "23"));
  EXPECT_FALSE(parseName("XuanzhuanF6", "561233"));
}

TEST(WheelProof, EveryShippedWheelKeepsItsGuarantee) {
  const char* const files[] = {"Xuanzhuanjb", "Xuanzhuancj", "XuanzhuanDT", "XuanzhuanF6"};
  // Filled completely before the threads start and not changed after that, so they read it without
  // a lock.
  std::vector<std::pair<std::string, std::string>> work;  // file, table
  for (const char* f : files) {
    const std::string path = wheelPath(f);
    ASSERT_TRUE(std::filesystem::exists(path)) << "missing wheel file " << path;
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    const auto tables = tablesOf(db);
    EXPECT_FALSE(tables.empty()) << f << " holds no wheel";
    for (const auto& t : tables) work.emplace_back(f, t);
    if (std::string(f) == "Xuanzhuanjb") {
      for (int n = 9; n <= 22; ++n)
        EXPECT_NE(std::find(tables.begin(), tables.end(), std::to_string(n)), tables.end()) << "basic wheel " << n << " missing";
    }
  }

  std::mutex mu;
  std::vector<std::string> faults;
  std::atomic<size_t> next{0};
  auto worker = [&]() {
    // Each worker opens its own connection to a file when it first needs it and keeps it until it
    // returns, so no connection is shared between threads.
    std::map<std::string, std::unique_ptr<SQLite::Database>> open;
    for (;;) {
      // The atomic step gives each index to one worker. It may run past the end, where each worker
      // stops at the first index it gets.
      const size_t i = next++;
      if (i >= work.size()) return;
      const auto& [file, table] = work[i];
      std::string fault;
      const auto w = parseName(file, table);
      if (!w) {
        fault = "name does not fit the file's naming";
      } else {
        auto& db = open[file];
        if (!db) db = std::make_unique<SQLite::Database>(wheelPath(file.c_str()), SQLite::OPEN_READONLY);
        fault = checkWheel(*db, *w);
      }
      if (!fault.empty()) {
        // Only the shared list of faults needs the lock; the long proof runs outside it.
        std::lock_guard<std::mutex> lock(mu);
        faults.push_back(file + " table " + table + ": " + fault);
      }
    }
  };
  std::vector<std::thread> pool;
  // hardware_concurrency() may return 0 when the count is unknown, and the lower bound then still
  // gives one worker.
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (unsigned i = 0; i < n; ++i) pool.emplace_back(worker);
  // The faults may be read without the lock only after each thread has ended.
  for (auto& th : pool) th.join();
  // Threads finish in varying order; sorting keeps the report the same from run to run.
  std::sort(faults.begin(), faults.end());
  for (const auto& f : faults) ADD_FAILURE() << f;
  RecordProperty("wheels", static_cast<int>(work.size()));
}

TEST(WheelProof, OffersTheWheelsTheRowLimitsAllow) {
  // Tables the menus ask for whose wheels fit the row limits. Left out on purpose: banker-drag
  // 中5保5 with one banker above 22 drags (every combination of four drags is over 7,515 rows),
  // six-number 中5保5 above 27 numbers and 中7保6 above 21 numbers (no wheel found under 18,500).
  std::vector<std::pair<std::string, std::string>> expected;
  // The loops build the names by themselves instead of through parseName, so an error in reading
  // names cannot hide an absent table.
  for (int n = 9; n <= 22; ++n) expected.emplace_back("Xuanzhuanjb", std::to_string(n));
  for (int n = 5; n <= 30; ++n)
    for (const char* code : {"22", "33", "43", "44", "53", "54"})
      expected.emplace_back("Xuanzhuancj", (n < 10 ? "0" : "") + std::to_string(n) + code);
  // Here n counts the drags alone. It starts where bankers and drags together make a ticket of
  // five, so five bankers start with no drags at all, giving 5D544.
  for (int b = 1; b <= 5; ++b)
    for (int n = std::max(0, 5 - b); b + n <= 30; ++n)
      for (const char* code : {"44", "54", "55"}) {
        // With the banker drawn, each set of four drags needs its own row: C(22,4) = 7,315 fits
        // the limit of 7,515, C(23,4) = 8,855 does not.
        if (b == 1 && std::string(code) == "55" && n > 22) continue;
        expected.emplace_back("XuanzhuanDT", std::to_string(b) + "D" + std::to_string(b + n) + code);
      }
  for (int n = 6; n <= 30; ++n)
    for (const char* code : {"44", "54", "55", "64", "65", "76"}) {
      const std::string c = code;
      // Code 76 also needs at least 7 numbers, since 7 are to be drawn from them.
      if ((c == "55" && n > 27) || (c == "76" && (n < 7 || n > 21))) continue;
      expected.emplace_back("XuanzhuanF6", "56" + std::to_string(n) + c);
    }
  std::map<std::string, std::set<std::string>> present;
  for (const char* f : {"Xuanzhuanjb", "Xuanzhuancj", "XuanzhuanDT", "XuanzhuanF6"}) {
    const std::string path = wheelPath(f);
    ASSERT_TRUE(std::filesystem::exists(path)) << "missing wheel file " << path;
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    for (const auto& t : tablesOf(db)) present[f].insert(t);
  }
  // Looks for absent tables only; a table beyond the expected ones does not fail here.
  for (const auto& [file, table] : expected) EXPECT_TRUE(present[file].count(table)) << file << " lacks table " << table;
}

}  // namespace
