/*
 * Removes rows of a combination table by typed numbers, by overlap with past draws or by identity
 * with a template row, and maintains the stored template. runSuperFilter picks the step; a step
 * checks its parameters, takes the undo copy, rewrites the number texts and then marks the failing
 * rows among those not yet removed. Number sets are bit masks with number n at bit n, so comparing
 * two sets is an AND. Sets of up to five numbers also have a rank among all sets of their size,
 * which indexes both the draw lookup and the template's bit set. TemplateKeys is a copy in memory,
 * so it must be loaded again after the template table changes.
 */
#include "engine/filter/SuperFilters.h"

#include <QStringView>
#include <algorithm>
#include <bit>
#include <unordered_map>
#include <unordered_set>

#include "store/Database.h"
#include "domain/FigHistory.h"
#include "engine/filter/StoredTable.h"
#include "store/Schemas.h"
#include "engine/generation/Combinations.h"

namespace velmora::filter {

namespace {

bool isNumber(int n) { return numberBit(n) != 0; }

// A number given twice sets one bit, so 3, 3, 7 gives the same mask as 3, 7.
quint32 maskOf(const std::vector<int>& numbers) {
  quint32 m = 0;
  for (int n : numbers) m |= numberBit(n);
  return m;
}

// `ran` keeps its default here; a filter must return this before it touches the table.
StepResult refused(const QString& message) {
  StepResult r;
  r.message = message;
  return r;
}

StepResult done() {
  StepResult r;
  r.ran = true;
  return r;
}

// ---- the number texts a step writes into `Numstring` ----

enum class NumberForm { Spaced, Key };

// Writes the form of one row into `out` (at least 40 characters) and returns its length.
int formText(const quint8* numbers, int width, NumberForm form, char16_t* out) {
  // Only the last two digits are written, so the text has a fixed length: five numbers give 5 * 2
  // + 4 = 14 characters.
  int len = 0;
  if (form == NumberForm::Spaced) {
    for (int p = 0; p < width; ++p) {
      if (p) out[len++] = u' ';
      out[len++] = char16_t(u'0' + numbers[p] / 10 % 10);
      out[len++] = char16_t(u'0' + numbers[p] % 10);
    }
    return len;
  }
  // The separator depends on the position, and its index stops at 4, so any gap after the fifth
  // repeats the last one.
  static constexpr char16_t kSeparators[] = u"!@#$%";
  out[len++] = u'(';
  for (int p = 0; p < width; ++p) {
    if (p) out[len++] = kSeparators[std::min(p - 1, 4)];
    // Numbers are written without leading zeros, so 7 takes one character and 12 takes two.
    const int n = numbers[p];
    if (n >= 100) out[len++] = char16_t(u'0' + n / 100);
    if (n >= 10) out[len++] = char16_t(u'0' + n / 10 % 10);
    out[len++] = char16_t(u'0' + n % 10);
  }
  out[len++] = u')';
  return len;
}

QString formString(const quint8* numbers, int width, NumberForm form) {
  char16_t buf[48];
  const int len = formText(numbers, width, form, buf);
  // QString copies the characters, so the buffer on the stack may go away afterwards.
  return QString(reinterpret_cast<const QChar*>(buf), len);
}

// Every row's `Numstring` in the given form. A row that holds it already keeps its text, so a
// second step costs a comparison per row rather than a new text.
void writeNumberStrings(CombinationTable& t, NumberForm form) {
  char16_t buf[48];
  const int n = t.rowCount();
  for (int r = 0; r < n; ++r) {
    const size_t i = static_cast<size_t>(r);
    const int len = formText(t.numbers(r), t.width(), form, buf);
    const quint32 now = t.numstring[i];
    const QStringView wanted(buf, len);
    // The length is compared first, which settles most differing forms without looking at the
    // characters.
    if (t.texts.length(now) == len && wanted == QStringView(t.texts.text(now))) continue;
    t.numstring[i] = t.texts.add(wanted.toString());
  }
}

// Sets the removed flag and its reason together. Callers skip rows already removed, so a row keeps
// the reason of the step that removed it first.
void mark(CombinationTable& t, size_t r, quint32 reason) {
  t.unslt[r] = 1;
  t.fliter[r] = reason;
}

// Returns 0, the value for no reason, when the table keeps none. Callers build the text before the
// row loop or once per distinct reason, not once per row.
quint32 reasonText(CombinationTable& t, const QString& text) {
  return t.keepsReasons() ? t.texts.intern(clippedReason(text)) : 0;
}

// ---- the history filters: for each k-subset of the searched draws, the newest draw holding it ----

constexpr int kMaxSubset = 5;

// Pascal's triangle for n up to kHighestNumber and k up to kMaxSubset. Entries with k > n are 0,
// which the ranking relies on: the smallest element 0 adds c(0, 1) = 0.
struct Binomials {
  std::array<std::array<int, kMaxSubset + 1>, kHighestNumber + 1> c{};
  Binomials() {
    // Row n is summed from row n - 1, so n must ascend.
    for (int n = 0; n <= kHighestNumber; ++n) {
      c[static_cast<size_t>(n)][0] = 1;
      for (int k = 1; k <= kMaxSubset; ++k)
        c[static_cast<size_t>(n)][static_cast<size_t>(k)] =
            n == 0 ? 0 : c[static_cast<size_t>(n - 1)][static_cast<size_t>(k - 1)] + c[static_cast<size_t>(n - 1)][static_cast<size_t>(k)];
    }
  }
  int operator()(int n, int k) const { return c[static_cast<size_t>(n)][static_cast<size_t>(k)]; }
};
// Built once on first use and shared by the ranking and the table sizes.
const Binomials& binomial() {
  static const Binomials b;
  return b;
}

// The ascending numbers (0-based: number − 1) of a set, at most six.
int elementsOf(quint32 mask, int* out) {
  int k = 0;
  // Keeps bits 1 to kHighestNumber only; bit 0 and anything above are dropped without notice,
  // which fiveSetRank has to check for itself.
  mask &= ((1u << (kHighestNumber + 1)) - 1) & ~1u;
  while (mask && k < 6) {
    const int bit = std::countr_zero(mask);
    out[k++] = bit - 1;
    // Clears the lowest set bit, so the elements come out ascending: the set 3, 7, 12 gives 2, 6,
    // 11.
    mask &= mask - 1;
  }
  return k;
}

// Calls f(rank) for every m-subset of the k ascending elements, the rank being the subset's
// place among all m-subsets of 0..29 (colex order).
template <typename F>
void forEachSubsetRank(const int* elements, int k, int m, F f) {
  // The rank is the sum of c(element, position), with positions counted from 1 in ascending order.
  // For 3, 7, 12, 20, 28 the elements are 2, 6, 11, 19, 27 and the rank is 2 + 15 + 165 + 3876 +
  // 80730 = 84788. The picks must ascend, or two different sets could share a rank.
  const Binomials& c = binomial();
  forEachChoice(k, m, [&](const int* pick) {
    int rank = 0;
    for (int i = 0; i < m; ++i) rank += c(elements[pick[i]], i + 1);
    f(rank);
  });
}

// The rank of a set of exactly five numbers 1..30 among all such sets; -1 for any other set.
int fiveSetRank(quint32 mask) {
  int el[6];
  // Both tests are needed: elementsOf ignores bits outside the number range, so five valid numbers
  // plus a stray bit would pass the first test alone.
  if (elementsOf(mask, el) != 5 || std::popcount(mask) != 5) return -1;
  int rank = -1;
  // Five out of five leaves a single subset, so the callback runs once.
  forEachSubsetRank(el, 5, 5, [&rank](int r) { rank = r; });
  return rank;
}

// Few draws are cheaper to compare one by one; many are looked up by the row's subsets.
constexpr int kScannedDraws = 64;

// Answers, for a row, how many numbers it shares at most with one searched draw and which is the
// newest such draw. A short range is scanned draw by draw; a longer one is turned into tables
// giving, for each subset of one to five numbers, the newest draw that holds it. The range must
// hold at least one draw, because an empty recent_ tells best() to use the tables.
class NewestDrawIndex {
 public:
  // Draws first..last of the history (1-based rows of lngFig).
  NewestDrawIndex(const FigHistory& h, int first, int last) {
    // The difference is one less than the number of draws, so exactly 64 draws are still scanned.
    if (last - first < kScannedDraws) {
      for (int d = last; d >= first; --d) recent_.push_back({drawMask(h, d), d});
      return;
    }
    // One slot for each m-subset, up to 142506 slots for m = 5. The value 0 means no draw holds
    // the subset, which works because draws are counted from 1.
    for (int m = 1; m <= kMaxSubset; ++m)
      newest_[static_cast<size_t>(m)].assign(static_cast<size_t>(binomial()(kHighestNumber, m)), 0);
    int el[6];
    for (int d = first; d <= last; ++d) {  // oldest first: a newer draw overwrites
      const int k = elementsOf(drawMask(h, d), el);
      for (int m = 1; m <= std::min(k, kMaxSubset); ++m)
        forEachSubsetRank(el, k, m, [&](int rank) { newest_[static_cast<size_t>(m)][static_cast<size_t>(rank)] = d; });
    }
  }

  // The largest overlap of a row with the searched draws and the newest draw with that overlap;
  // {0, 0} when the row shares no number with any of them.
  std::pair<int, int> best(quint32 rowMask) const {
    if (!recent_.empty()) {
      int most = 0, newest = 0;
      for (const auto& [mask, d] : recent_) {  // newest first: a tie keeps the newer draw
        const int shared = std::popcount(rowMask & mask);
        // Strictly greater, so that an older draw with the same overlap does not replace the newer
        // one.
        if (shared > most) {
          most = shared;
          newest = d;
        }
      }
      return {most, newest};
    }
    int el[6];
    const int k = elementsOf(rowMask, el);
    // Sizes are tried from the largest down. At the first size with a hit, no draw shares more
    // numbers, so the newest draw found there has exactly that overlap.
    for (int m = std::min(k, kMaxSubset); m >= 1; --m) {
      int newest = 0;
      const std::vector<int>& table = newest_[static_cast<size_t>(m)];
      forEachSubsetRank(el, k, m, [&](int rank) { newest = std::max(newest, table[static_cast<size_t>(rank)]); });
      if (newest) return {m, newest};
    }
    return {0, 0};
  }

  // Columns 1 to 5 of a history row hold the numbers; column 0 holds the issue and stays out of
  // the mask.
  static quint32 drawMask(const FigHistory& h, int d) {
    quint32 m = 0;
    for (int p = 1; p <= 5; ++p) {
      m |= numberBit(h.lngFig[static_cast<size_t>(d)][static_cast<size_t>(p)]);
    }
    return m;
  }

 private:
  std::vector<std::pair<quint32, int>> recent_;  // scanned draws, newest first
  std::array<std::vector<int>, kMaxSubset + 1> newest_;
};

bool isNumberGroup(SuperFilter f) {
  return f == SuperFilter::Restraint || f == SuperFilter::Companion || f == SuperFilter::KeepNumbers;
}
bool isGrouped(SuperFilter f) { return f == SuperFilter::GroupedKeep || f == SuperFilter::GroupedRestraint; }

// Why the numbers of a step cannot be used; empty when they can.
QString badNumbers(const std::vector<int>& numbers) {
  // Reports the first number out of range and ignores the others.
  for (int n : numbers)
    if (!isNumber(n)) return QStringLiteral("号码%1超出1~%2的范围，本次过滤未执行。").arg(n).arg(kHighestNumber);
  return {};
}

}  // namespace

// ---- the register of super filters ----

const std::array<SuperFilterDef, kSuperFilterCount>& superFilters() {
  // The %1 is filled in per history filter with the same count that its sameNumbers field holds.
  static const QString historyTip = QStringLiteral("在指定期数内检索历史号码的基本号，每组有%1个号码与之相同则滤掉");
  static const std::array<SuperFilterDef, kSuperFilterCount> defs = {{
      {SuperFilter::Restraint, "Option25_0", QStringLiteral("相克号过滤"), QString(), 10, 0},
      {SuperFilter::Companion, "Option25_1", QStringLiteral("相生号过滤"), QString(), 11, 0},
      {SuperFilter::KeepNumbers, "Option25_2", QStringLiteral("保留号过滤"), QString(), 12, 0},
      {SuperFilter::SameAsHistory3, "Option26", QStringLiteral("历史同3号滤"), historyTip.arg(3), 6, 3},
      {SuperFilter::SameAsHistory4, "Option28", QStringLiteral("历史同4号滤"), historyTip.arg(4), 5, 4},
      {SuperFilter::SameAsHistory5, "Option27", QStringLiteral("历史同5号滤"), historyTip.arg(5), 4, 5},
      {SuperFilter::GroupedKeep, "Option30", QStringLiteral("保留号分组过滤"), QString(), 14, 0},
      {SuperFilter::GroupedRestraint, "Option31", QStringLiteral("相克号分组过滤"), QString(), 13, 0},
      {SuperFilter::TemplateMatch, "Option43", QStringLiteral("组合模版同号滤"), QStringLiteral("与组号模板相同的组合将其过滤掉"),
       15, 0},
  }};
  // The register is built once and lives until the program ends, so references and pointers into
  // it stay valid.
  return defs;
}

// Searches by id, so the order of the register may change freely. An id that is not registered
// yields the first entry.
const SuperFilterDef& superFilter(SuperFilter id) {
  for (const SuperFilterDef& d : superFilters())
    if (d.id == id) return d;
  return superFilters()[0];
}

// Unlike superFilter, this has no fallback: the caller must handle nullptr for a kind that belongs
// to another sort of step.
const SuperFilterDef* superFilterOfKind(int templateKind) {
  for (const SuperFilterDef& d : superFilters())
    if (d.templateKind == templateKind) return &d;
  return nullptr;
}

SuperFilterParams SuperFilterParams::of(const std::vector<int>& numbers, int groupSize, const std::vector<int>& bankers) {
  SuperFilterParams p;
  // Numbers beyond the tenth are dropped and count is lowered to match; unused slots keep their 0.
  p.count = static_cast<int>(std::min<size_t>(numbers.size(), 10));
  std::copy_n(numbers.begin(), p.count, p.numbers.begin());
  p.groupSize = groupSize;
  p.bankerCount = static_cast<int>(std::min<size_t>(bankers.size(), 10));
  std::copy_n(bankers.begin(), p.bankerCount, p.bankers.begin());
  return p;
}

std::vector<int> SuperFilterParams::entered() const {
  // The clamp keeps the copy inside the array, since for history filters count is a number of
  // draws and may be 50, for instance.
  const int n = std::clamp(count, 0, 10);
  return {numbers.begin(), numbers.begin() + n};
}

std::vector<int> SuperFilterParams::enteredBankers() const {
  const int n = std::clamp(bankerCount, 0, 10);
  return {bankers.begin(), bankers.begin() + n};
}

// ---- text forms ----

QString numberStringSpaced(const quint8* numbers, int width) { return formString(numbers, width, NumberForm::Spaced); }
QString numberStringKey(const quint8* numbers, int width) { return formString(numbers, width, NumberForm::Key); }

QString likePattern(std::vector<int> numbers) {
  // Sorts its own copy, so the caller's order of entry is left alone.
  std::sort(numbers.begin(), numbers.end());
  QString out;
  for (int n : numbers) out += QStringLiteral("*%1*").arg(n, 2, 10, QLatin1Char('0'));
  return out;
}

// ---- the filters ----

StepResult runNumberGroupFilter(CombinationTable& t, SuperFilter which, const SuperFilterParams& params) {
  if (!isNumberGroup(which)) return refused(QStringLiteral("不是号码过滤。"));
  // A row of width() numbers cannot hold more than that many different ones.
  if (params.count < 1 || params.count > t.width())
    return refused(QStringLiteral("号码个数必须在1~%1之间，本次过滤未执行。").arg(t.width()));
  const std::vector<int> numbers = params.entered();
  if (QString why = badNumbers(numbers); !why.isEmpty()) return refused(why);

  const quint32 wanted = maskOf(numbers);
  const quint32 reason = reasonText(t, superFilter(which).caption + likePattern(numbers));
  // Comes after every refusal and before the first change to a row, so a refused step leaves the
  // previous undo copy in place.
  takeUndoCopy(t);
  writeNumberStrings(t, NumberForm::Spaced);
  for (size_t r = 0; r < t.unslt.size(); ++r) {
    if (t.unslt[r]) continue;
    const quint32 held = t.mask[r] & wanted;
    bool fails = false;
    // With 3 and 7 wanted, a row holding only 3 fails Companion and KeepNumbers; one holding both
    // fails Restraint alone; one holding neither fails KeepNumbers alone.
    switch (which) {
      case SuperFilter::Restraint: fails = held == wanted; break;
      case SuperFilter::Companion: fails = held != 0 && held != wanted; break;
      default: fails = held != wanted; break;
    }
    if (fails) mark(t, r, reason);
  }
  return done();
}

StepResult runHistoryFilter(CombinationTable& t, SuperFilter which, const SuperFilterParams& params,
                            const FigHistory& history) {
  // A threshold of 0 marks every filter that is not a history filter, so the register alone
  // decides what may run here.
  const int threshold = superFilter(which).sameNumbers;
  if (threshold == 0) return refused(QStringLiteral("不是历史过滤。"));
  if (params.count < 1) return refused(QStringLiteral("检索期数必须大于0，本次过滤未执行。"));

  // The five-number filters leave each row's overlap and draw in `canshu`, `SKnum` and `JSqihao`;
  // the six-number groups keep the value their last condition left.
  const bool recordsOverlap = t.width() == 5;
  takeUndoCopy(t);
  // Cleared for all rows at once, so a row that overlaps no draw ends with 0 rather than the value
  // of an earlier step.
  if (recordsOverlap) std::fill(t.canshu.begin(), t.canshu.end(), 0);
  writeNumberStrings(t, NumberForm::Spaced);
  // Row 0 of lngFig is not a draw, hence the minus one; the smaller of the two counts keeps every
  // index inside the vector.
  const int stored = std::min(history.intFigCount, static_cast<int>(history.lngFig.size()) - 1);
  const int searched = std::min(params.count, std::max(stored, 0));
  // With no draws the step still counts as run: the texts are written and nothing is removed.
  if (searched == 0) return done();

  // The newest draws are at the end: with 200 stored and 50 searched, the range is 151 to 200.
  const int last = stored, first = stored - searched + 1;
  const NewestDrawIndex index(history, first, last);
  const quint32 oldest = NewestDrawIndex::drawMask(history, first);
  const SuperFilterDef& def = superFilter(which);
  const QString head = def.caption + QStringLiteral(" 检索前 %1 期").arg(params.count);
  std::unordered_map<qint64, quint32> reasons;  // by draw and overlap

  for (size_t r = 0; r < t.unslt.size(); ++r) {
    if (t.unslt[r]) {
      if (recordsOverlap) t.sknum[r] = 0;
      continue;
    }
    // The overlap with the last draw searched, the oldest, as the step leaves it.
    if (recordsOverlap) t.sknum[r] = std::popcount(t.mask[r] & oldest);
    const auto [overlap, draw] = index.best(t.mask[r]);
    if (overlap == 0) continue;
    // The message and `JSqihao` carry the issue of the draw, not its row in the history.
    const qint64 issue = history.lngFig[static_cast<size_t>(draw)][0];
    if (recordsOverlap) {
      t.canshu[r] = overlap;
      t.jsqihao[r] = issue;
    }
    // The threshold is a minimum: the filter for three numbers also removes rows sharing four or
    // five. The overlap was recorded above even for rows that stay.
    if (overlap < threshold) continue;
    // An overlap is at most 5, so multiplying by 8 keeps the keys apart: draw 120 with overlap 4
    // gives 964. Each reason text is built once, however many rows share it.
    auto [it, fresh] = reasons.try_emplace(qint64(draw) * 8 + overlap, 0);
    if (fresh) it->second = reasonText(t, head + QStringLiteral("%1期 有%2码相同").arg(issue).arg(overlap));
    mark(t, r, it->second);
  }
  return done();
}

StepResult runGroupedFilter(CombinationTable& t, SuperFilter which, const SuperFilterParams& params) {
  if (!isGrouped(which)) return refused(QStringLiteral("不是分组过滤。"));
  if (params.count < 1 || params.count > 9) return refused(QStringLiteral("号码个数必须在1~9之间，本次过滤未执行。"));
  if (params.groupSize < 1 || params.groupSize > params.count)
    return refused(QStringLiteral("每组个数必须在1~%1之间，本次过滤未执行。").arg(params.count));
  // Checked here because enteredBankers() would quietly clamp a count out of range.
  if (params.bankerCount < 0 || params.bankerCount > 10) return refused(QStringLiteral("胆码个数超出范围，本次过滤未执行。"));
  const std::vector<int> numbers = params.entered();
  const std::vector<int> bankers = params.enteredBankers();
  if (QString why = badNumbers(numbers); !why.isEmpty()) return refused(why);
  if (QString why = badNumbers(bankers); !why.isEmpty()) return refused(why);

  const QString caption = superFilter(which).caption;
  // Without bankers the mask is 0 and every row counts as holding them all.
  const quint32 bankerMask = maskOf(bankers);
  const int k = params.groupSize;
  takeUndoCopy(t);
  writeNumberStrings(t, NumberForm::Spaced);
  // Rows already removed are skipped below, so this is what leaves them at 0.
  std::fill(t.sknum.begin(), t.sknum.end(), 0);

  const bool keep = which == SuperFilter::GroupedKeep;
  quint32 groupReason, bankerReason = 0;
  if (keep) {
    groupReason = reasonText(t, caption + QStringLiteral("  %1个一组").arg(k));
    bankerReason = reasonText(t, caption + QStringLiteral("  %1胆").arg(params.bankerCount));
  } else {
    QString list;
    for (int n : numbers) list += QLatin1Char(' ') + QString::number(n);
    groupReason = reasonText(t, caption + list + QStringLiteral("  %1个一组").arg(k));
    // Interned directly rather than through reasonText, so the blank is recorded whether or not
    // the table keeps reasons.
    bankerReason = t.texts.intern(QStringLiteral(" "));
  }

  for (size_t r = 0; r < t.unslt.size(); ++r) {
    if (t.unslt[r]) continue;
    const quint32 m = t.mask[r];
    int held = 0;  // a number entered twice counts twice
    // Shifting by n is valid because badNumbers has already refused anything outside the number
    // range.
    for (int n : numbers) held += (m >> n) & 1u;
    t.sknum[r] = held;
    const bool hasBankers = (m & bankerMask) == bankerMask;
    // Take numbers 3, 7, 12 in groups of 2 with banker 20, and the row 03 07 15 22 28, which holds
    // two of them but not 20. GroupedKeep removes it for the missing banker; GroupedRestraint lets
    // it stay for the same lack.
    if (keep) {
      // The group size is tested first, so a row failing both conditions gets the group reason. A
      // row that passes both has any old reason cleared.
      if (held < k) mark(t, r, groupReason);
      else if (!hasBankers) mark(t, r, bankerReason);
      else t.fliter[r] = 0;
    } else if (held >= k) {
      if (hasBankers) mark(t, r, groupReason);
      else t.fliter[r] = bankerReason;  // brought back by a banker it lacks
    }
  }
  return done();
}

StepResult runTemplateFilter(CombinationTable& t, const TemplateKeys& keys) {
  // The template stores rows of five numbers, so wider rows have nothing to be compared with.
  if (t.width() != 5) return refused(QStringLiteral("组合模版同号滤只用于五码组合。"));
  const quint32 reason = reasonText(t, superFilter(SuperFilter::TemplateMatch).caption);
  takeUndoCopy(t);
  writeNumberStrings(t, NumberForm::Key);
  for (size_t r = 0; r < t.unslt.size(); ++r)
    if (!t.unslt[r] && keys.contains(t.mask[r])) mark(t, r, reason);
  StepResult result = done();
  // Tells the caller that this step needs the template's own way of relisting.
  result.templateRelist = true;
  return result;
}

StepResult runSuperFilter(CombinationTable& t, SuperFilter which, const SuperFilterParams& params,
                          const SuperFilterInputs& inputs) {
  if (isNumberGroup(which)) return runNumberGroupFilter(t, which, params);
  if (isGrouped(which)) return runGroupedFilter(t, which, params);
  // Missing keys stand for an empty template: the step runs and removes nothing, whereas a missing
  // history is refused below.
  if (which == SuperFilter::TemplateMatch) return runTemplateFilter(t, inputs.templateKeys ? *inputs.templateKeys : TemplateKeys());
  if (!inputs.history) return refused(QStringLiteral("没有历史号码，本次过滤未执行。"));
  return runHistoryFilter(t, which, params, *inputs.history);
}

// ---- the combination template ----

TemplateKeys::TemplateKeys(const std::vector<quint32>& masks) {
  // Rounds up to whole words: 142506 sets need 2227 words of 64 bits.
  fiveSets_.assign(static_cast<size_t>(binomial()(kHighestNumber, 5) + 63) / 64, 0);
  for (quint32 m : masks) {
    const int rank = fiveSetRank(m);
    // Masks that are not five valid numbers, such as a row with a repeated number, have no rank
    // and go to the sorted list.
    if (rank < 0) {
      others_.push_back(m);
      continue;
    }
    quint64& word = fiveSets_[static_cast<size_t>(rank) / 64];
    const quint64 bit = quint64(1) << (rank % 64);
    // Counts a set only when its bit is new, so size_ is the number of distinct sets.
    if (!(word & bit)) ++size_;
    word |= bit;
  }
  // Sorting is needed twice: unique() drops only neighbouring duplicates, and contains() searches
  // by halves.
  std::sort(others_.begin(), others_.end());
  others_.erase(std::unique(others_.begin(), others_.end()), others_.end());
  size_ += others_.size();
}

bool TemplateKeys::contains(quint32 mask) const {
  const int rank = fiveSetRank(mask);
  // A default-constructed object has no words at all, so emptiness is tested before indexing. Rank
  // 84788 is bit 52 of word 1324.
  if (rank >= 0) return !fiveSets_.empty() && (fiveSets_[static_cast<size_t>(rank) / 64] >> (rank % 64) & 1u);
  return std::binary_search(others_.begin(), others_.end(), mask);
}

namespace {

// Calls f(numbers) for every row of the template in `idx` order.
template <typename F>
void forEachTemplateRow(Database& db, F f) {
  // A missing table is treated like an empty one: f is not called.
  if (!db.tableExists(kTemplateTable)) return;
  Statement q = db.prepare("SELECT fig1,fig2,fig3,fig4,fig5 FROM " + quoteIdentifier(kTemplateTable) +
                                   " ORDER BY idx, rowid");
  // The buffer is reused for each row, so f must take what it needs before it returns.
  quint8 n[5];
  while (q.executeStep()) {
    // The clamp keeps odd values from wrapping in a byte: 300 becomes 255 and -3 becomes 0.
    for (int p = 0; p < 5; ++p) n[p] = static_cast<quint8>(std::clamp(q.getColumn(p).getInt(), 0, 255));
    f(n);
  }
}

// A row's numbers as a set that also tells apart rows holding 0 or numbers above 30.
quint64 setKey(const quint8* numbers) {
  std::array<quint8, 5> s{};
  std::copy(numbers, numbers + 5, s.begin());
  // Sorting makes the key independent of the stored order: 3, 7, 12, 20, 28 in any order gives the
  // bytes 03 07 0C 14 1C.
  std::sort(s.begin(), s.end());
  quint64 key = 0;
  for (quint8 n : s) key = key << 8 | n;
  return key;
}

}  // namespace

TemplateKeys TemplateKeys::load(Database& filnum) {
  std::vector<quint32> masks;
  forEachTemplateRow(filnum, [&](const quint8* n) { masks.push_back(numberMask(n, 5)); });
  return TemplateKeys(masks);
}

int collectIntoTemplate(Database& filnum, const CombinationTable& table) {
  // Thrown before the transaction opens, so the database is not touched.
  if (table.width() != 5) throw std::runtime_error("only five-number rows join the combination template");
  TicketList rows;
  std::unordered_set<quint64> seen;
  auto add = [&](const quint8* n) {
    // insert() reports true only for a new key, so the first row of a set wins and keeps its own
    // number order.
    if (seen.insert(setKey(n)).second) rows.append(n);
  };
  // The rows read and the rows written are one transaction: nothing can slip in between.
  Transaction tx(filnum);
  // The existing rows go in before the new ones, so they keep their places at the front and win
  // over a duplicate from the table.
  forEachTemplateRow(filnum, add);
  for (int r = 0; r < table.rowCount(); ++r)
    if (!table.unslt[static_cast<size_t>(r)]) add(table.numbers(r));
  CombinationTable collected = CombinationTable::fromTickets(kTemplateTable, rows);
  writeNewTable(filnum, collected);
  // The commit comes last, so an exception while reading or writing leaves the old template in
  // force.
  tx.commit();
  // This is the size of the whole template, not the number of rows added.
  return collected.rowCount();
}

void emptyTemplate(Database& filnum) {
  Transaction tx(filnum);
  recreateCombinationTable(filnum, kTemplateTable, 5);
  tx.commit();
}

}  // namespace velmora::filter
