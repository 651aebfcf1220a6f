#include "engine/filter/FilterSteps.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "domain/VbRules.h"

namespace velmora::filter {

namespace {

// The interval ends of 自定区间: the box read as a bound is, rounded to a whole number (halves to
// even); a value beyond 16 bits counts as 0.
int intervalEnd(const QString& text) { return roundToInt16(readBound(text)).value_or(0); }

quint32 givenNumbersMask(const QString& text) {
  quint32 m = 0;
  for (qint32 n : readValueList(text)) m |= numberBit(n);
  return m;
}

ValueContext makeContext(const FilterSettings& s, const ConditionEnv& env, int width) {
  ValueContext ctx;
  // A six-number group always counts all its positions; five-number rows count the ticked ones.
  if (width == 5) {
    for (int p = 0; p < 5; ++p) ctx.weights[static_cast<size_t>(p)] = s.positions[static_cast<size_t>(p)] ? 1 : 0;
    ctx.tickedPositions = s.tickedPositionCount();
  } else {
    ctx.tickedPositions = width;
  }
  ctx.N = env.N;
  for (int n : env.latestDraw) ctx.latestDrawMask |= numberBit(n);
  ctx.omissions = env.omissions;
  ctx.valueListMode = s.valueListMode();
  const auto& custom = s.boxes[static_cast<size_t>(customIntervalCondition().index)];
  ctx.intervalLow = intervalEnd(custom[3]);
  ctx.intervalHigh = intervalEnd(custom[2]);
  ctx.givenMask = givenNumbersMask(s.givenNumbers);
  return ctx;
}

// A reason text and its length.
struct Reason {
  quint32 text = 0;
  int length = 0;
};

// One condition prepared for a run: its context, its test and the texts of its reasons.
class PreparedCondition {
 public:
  PreparedCondition(const ConditionDef& def, const FilterSettings& s, const ConditionEnv& env, TextPool& texts,
                    int width = 5)
      : def_(def), ctx_(makeContext(s, env, width)), texts_(texts) {
    const auto& b = s.boxes[static_cast<size_t>(def.index)];
    const QString caption = def.captionFor(s.valueListMode());
    if (def.shape == ConditionShape::CustomInterval) {
      // Tested against its count bounds in both modes; the reason names what was counted.
      valueList_ = false;
      rangeHead_ = caption + boundText(readBound(b[3])) + "~" + boundText(readBound(b[2]));
      head_ = s.valueListMode() ? caption + " " + s.givenNumbers : rangeHead_;
    } else {
      valueList_ = s.valueListMode();
      head_ = rangeHead_ = caption;
    }
    lo_ = readBound(b[0]);
    hi_ = readBound(b[1]);
    list_ = readValueList(b[3]);
    listText_ = b[3];
    if (def.shape == ConditionShape::Position) parityReason_ = made(QStringLiteral("%1位奇偶性").arg(def.position));
  }

  const ConditionDef& def() const { return def_; }

  qint32 value(const CombinationTable& t, int r) const {
    RowView row{t.numbers(r), t.width(), t.mask[static_cast<size_t>(r)], t.unslt[static_cast<size_t>(r)] == 0};
    return def_.value(row, ctx_);
  }

  void useRangeHead() { head_ = rangeHead_; }

  bool meets(qint32 v) const { return valueList_ ? inValueList(list_, v) : (v >= lo_ && v <= hi_); }
  bool fails(qint32 v, bool keep) const { return keep ? !meets(v) : meets(v); }

  // The reason of a row with value v (none when the condition writes none).
  quint32 reason(qint32 v, bool keep) { return def_.writesReason ? reasonOf(v, keep).text : 0; }
  // The same for a condition that writes one; one text per value (values are small numbers, kept
  // in a flat table).
  Reason reasonOf(qint32 v, bool keep) {
    const quint32 at = static_cast<quint32>(v) - static_cast<quint32>(kFlatLow);
    Reason& slot = at < reasons_.size() ? reasons_[at] : otherReasons_[v];
    if (slot.text == 0) slot = newReason(v, keep);
    return slot;
  }
  Reason parityReason() const { return parityReason_; }

 private:
  const ConditionDef& def_;
  ValueContext ctx_;
  TextPool& texts_;
  bool valueList_ = false;
  double lo_ = 0, hi_ = 0;
  std::vector<qint32> list_;
  QString listText_, head_, rangeHead_;
  Reason parityReason_;
  Reason made(const QString& text) {
    const quint32 i = texts_.intern(text);
    return {i, texts_.length(i)};
  }
  // Out of reasonOf(), which the passes call for nearly every row they count, so that it stays small.
  Q_NEVER_INLINE Reason newReason(qint32 v, bool keep) {
    const QString verdict = keep ? QStringLiteral(" 保留") : QStringLiteral(" 排除");
    const QString test = valueList_ ? listText_ : boundText(lo_) + "~" + boundText(hi_);
    return made(clippedReason(head_ + "大小:" + QString::number(v) + verdict + test));
  }

  static constexpr qint32 kFlatLow = -256;
  std::vector<Reason> reasons_ = std::vector<Reason>(1024);
  std::unordered_map<qint32, Reason> otherReasons_;
};

// Parity step of a position condition: active when exactly one of 奇/偶 is ticked.
struct Parity {
  bool active = false;
  int wanted = 0;  // 1 odd, 0 even
};
Parity parityOf(const FilterSettings& s, int position) {
  const bool odd = s.oddTicked(position), even = s.evenTicked(position);
  return {odd != even, odd ? 1 : 0};
}

void computeCanshu(CombinationTable& t, const PreparedCondition& c) {
  const int n = t.rowCount();
  for (int r = 0; r < n; ++r) t.canshu[static_cast<size_t>(r)] = c.value(t, r);
}

void removeRow(CombinationTable& t, size_t r, quint32 reason) {
  t.unslt[r] = 1;
  t.fliter[r] = reason;
}

// A user step of a position condition: undo copy first, then the parity step (range mode) and
// the test of the number itself.
void runPositionStep(CombinationTable& t, PreparedCondition& c, const FilterSettings& s) {
  takeUndoCopy(t);
  const int n = t.rowCount();
  const bool keep = s.keep;
  if (!s.valueListMode()) {
    const Parity parity = parityOf(s, c.def().position);
    for (int r = 0; r < n; ++r) {
      const size_t i = static_cast<size_t>(r);
      t.canshu[i] = c.value(t, r) % 2;
      if (parity.active && !t.unslt[i] && t.canshu[i] != parity.wanted) removeRow(t, i, c.parityReason().text);
    }
  }
  for (int r = 0; r < n; ++r) {
    const size_t i = static_cast<size_t>(r);
    if (t.unslt[i]) continue;
    const qint32 v = c.value(t, r);
    if (c.fails(v, keep)) removeRow(t, i, c.reason(v, keep));
  }
}

// The reasons the integrated filter gathers for a block of rows: the texts of each row's failed
// tests in the order they run, taken only while the row's reason is shorter than it keeps, and
// joined to that reason once, when every test has run.
class BlockReasons {
 public:
  static constexpr size_t kRows = 1024;

  // `tests`: how many tests of the run write a reason, at most one text each per row.
  BlockReasons(CombinationTable& t, size_t tests)
      : t_(t), tests_(tests), texts_(std::min(kRows, t.idx.size()) * tests) {}

  void begin(size_t first, size_t end) {
    first_ = first;
    end_ = end;
    for (size_t r = first; r < end; ++r) rows_[r - first] = {gathered(r), t_.texts.length(t_.fliter[r])};
  }
  // Row r failed a test: its reason, made by `reason` only while the row has room for it.
  template <typename MakeReason>
  void add(size_t r, MakeReason reason) {
    Row& row = rows_[r - first_];
    if (row.length >= kMaxReasonLength) return;
    const Reason add = reason();
    *row.next++ = add.text;
    row.length += add.length;
  }
  void end() {
    for (size_t r = first_; r < end_; ++r) {
      const quint32* next = rows_[r - first_].next;
      if (next != gathered(r)) t_.fliter[r] = t_.texts.join(t_.fliter[r], {gathered(r), next});
    }
  }

 private:
  // Where the texts of row r go.
  quint32* gathered(size_t r) { return &texts_[(r - first_) * tests_]; }

  struct Row {
    quint32* next;  // where the next text gathered goes
    int length;     // of the row's reason with the texts gathered
  };
  CombinationTable& t_;
  size_t tests_;
  std::vector<quint32> texts_;
  std::array<Row, kRows> rows_{};
  size_t first_ = 0, end_ = 0;
};

// A condition in tolerance mode over the rows [first, end): counts the rows of its scope that fail
// it under `keepFlag` in `Errnum` and gives them its reason (`reasons` null: none); nothing else
// changes.
void runTolerance(CombinationTable& t, PreparedCondition& c, const FilterSettings& s, bool keepFlag, size_t first,
                  size_t end, BlockReasons* reasons) {
  const ConditionDef& def = c.def();
  auto fail = [&](size_t i, auto reason) {
    ++t.errnum[i];
    if (reasons) reasons->add(i, reason);
  };
  const bool listedOnly = def.scope == ToleranceScope::ListedRows;
  if (def.shape == ConditionShape::Position) {
    const bool rangeMode = !s.valueListMode();
    const Parity parity = parityOf(s, def.position);
    for (size_t i = first; i < end; ++i) {
      const qint32 v = c.value(t, int(i));
      if (rangeMode) t.canshu[i] = v % 2;
      if (listedOnly && t.unslt[i]) continue;
      // The parity test counts with the polarity of every other test: a miss under AND, a
      // match under OR.
      if (rangeMode && parity.active && ((v % 2 == parity.wanted) != keepFlag))
        fail(i, [&] { return c.parityReason(); });
      if (c.fails(v, keepFlag)) fail(i, [&] { return c.reasonOf(v, keepFlag); });
    }
    return;
  }
  const bool plain = def.shape == ConditionShape::PlainPosition;
  for (size_t i = first; i < end; ++i) {
    const qint32 v = c.value(t, int(i));
    if (!plain) t.canshu[i] = v;
    if (listedOnly && t.unslt[i]) continue;
    if (c.fails(v, keepFlag)) fail(i, [&] { return c.reasonOf(v, keepFlag); });
  }
}

// The rows `rows` picks change side, their reasons gaining `prefix`.
template <typename Pred>
void invertRows(CombinationTable& t, const QString& prefix, Pred rows) {
  const bool reasons = t.keepsReasons();
  const quint32 prefixText = reasons ? t.texts.intern(prefix) : 0;
  std::unordered_map<quint32, quint32> cache;
  for (size_t i = 0; i < t.unslt.size(); ++i) {
    if (!rows(i)) continue;
    t.unslt[i] = !t.unslt[i];
    if (!reasons) continue;
    auto [it, fresh] = cache.try_emplace(t.fliter[i], 0);
    if (fresh) it->second = t.texts.join(prefixText, t.fliter[i]);
    t.fliter[i] = it->second;
  }
}

}  // namespace

void takeUndoCopy(CombinationTable& table) { table.preunslt = table.unslt; }

QString cannotRunMessage(const ConditionDef& def, const FilterSettings& settings) {
  const QString caption = def.captionFor(settings.valueListMode());
  if (settings.tickedPositionCount() < def.minTickedPositions)
    return QStringLiteral("“%1”至少需要勾选%2个位置才能计算，本次过滤未执行。").arg(caption).arg(def.minTickedPositions);
  // A bound too large for a double has no value to test against: refused, never read as 0.
  const auto& b = settings.boxes[static_cast<size_t>(def.index)];
  if (def.shape == ConditionShape::CustomInterval || !settings.valueListMode())
    for (int end : {0, 1})
      if (!leadingNumberWithin(b[static_cast<size_t>(end)]))
        return QStringLiteral("“%1”的%2超出了能计算的范围，请输入-1.79E+308~1.79E+308之间的数，本次过滤未执行。")
            .arg(caption, end == 0 ? QStringLiteral("下限") : QStringLiteral("上限"));
  return {};
}

std::optional<int> toleranceThreshold(const FilterSettings& settings, QString* message) {
  if (!settings.toleranceOn) return 0;
  // A number rounded half to even ("2.5" allows 2); a row can fail more tests than there are
  // conditions (the parity tests count too), so the count is not capped at the conditions.
  const std::optional<qint16> t = parseInt16(settings.toleranceCount);
  if (t && *t >= 0) return int(*t);
  if (message) *message = QStringLiteral("容错个数请输入0~%1之间的数").arg(kToleranceLimit);
  return std::nullopt;
}

StepResult runCondition(CombinationTable& table, int k, const FilterSettings& settings, const ConditionEnv& env) {
  return runCondition(table, condition(k), settings, env);
}

StepResult runCondition(CombinationTable& table, const ConditionDef& def, const FilterSettings& settings,
                        const ConditionEnv& env) {
  StepResult result;
  result.message = cannotRunMessage(def, settings);
  if (!result.message.isEmpty()) return result;
  PreparedCondition c(def, settings, env, table.texts, table.width());
  if (def.shape == ConditionShape::Position) {
    runPositionStep(table, c, settings);
  } else if (def.shape == ConditionShape::PlainPosition) {
    takeUndoCopy(table);
    const bool keep = settings.keep;
    for (int r = 0; r < table.rowCount(); ++r) {
      const size_t i = static_cast<size_t>(r);
      if (table.unslt[i]) continue;
      const qint32 v = c.value(table, r);
      if (c.fails(v, keep)) removeRow(table, i, c.reason(v, keep));
    }
  } else {
    computeCanshu(table, c);
    takeUndoCopy(table);
    const bool keep = settings.keep;
    for (size_t i = 0; i < table.unslt.size(); ++i) {
      if (table.unslt[i]) continue;
      const qint32 v = table.canshu[i];
      if (c.fails(v, keep)) removeRow(table, i, c.reason(v, keep));
    }
    result.valueColumn = def.name;
  }
  result.ran = true;
  return result;
}

StepResult runIntegrated(CombinationTable& table, const FilterSettings& settings, const ConditionEnv& env) {
  return runIntegrated(table, fiveNumberSet(), settings, env);
}

StepResult runIntegrated(CombinationTable& table, const ConditionSet& set, const FilterSettings& settings,
                         const ConditionEnv& env) {
  StepResult result;
  const std::optional<int> threshold = toleranceThreshold(settings, &result.message);
  if (!threshold) return result;
  std::vector<const ConditionDef*> run;
  for (int k : *set.integratedOrder) {
    if (!settings.ticked[static_cast<size_t>(k)]) continue;
    const ConditionDef& def = set.at(k);
    result.message = cannotRunMessage(def, settings);
    if (!result.message.isEmpty()) return result;
    run.push_back(&def);
  }

  // At most one reason per row and test (a position adds its parity test).
  size_t tests = 0;
  for (const ConditionDef* def : run)
    if (def->writesReason) tests += def->shape == ConditionShape::Position ? 2 : 1;
  const size_t rows = table.idx.size();
  if (tests) table.texts.reserve(rows, rows * (tests + 1));
  std::fill(table.errnum.begin(), table.errnum.end(), 0);
  takeUndoCopy(table);
  table.gpslt = table.unslt;
  // The conditions count misses under AND and matches under OR; the keep choice applies to the
  // combined result below and is never changed here.
  const bool keepFlag = settings.andLogic;
  std::vector<PreparedCondition> prepared;
  prepared.reserve(run.size());
  for (const ConditionDef* def : run) {
    prepared.emplace_back(*def, settings, env, table.texts, table.width());
    // Tolerance mode names the interval of 自定区间 even in value-list mode.
    if (def->shape == ConditionShape::CustomInterval) prepared.back().useRangeHead();
  }
  // Row block by row block, so that a row's reason is joined once, from texts still at hand.
  BlockReasons reasons(table, tests);
  for (size_t first = 0; first < rows; first += BlockReasons::kRows) {
    const size_t end = std::min(rows, first + BlockReasons::kRows);
    if (tests) reasons.begin(first, end);
    for (PreparedCondition& c : prepared)
      runTolerance(table, c, settings, keepFlag, first, end, c.def().writesReason ? &reasons : nullptr);
    if (tests) reasons.end();
  }
  const bool invert = settings.keep != settings.andLogic;
  for (size_t i = 0; i < table.unslt.size(); ++i) {
    if (table.errnum[i] > *threshold) table.unslt[i] = 1;
    if (invert && !table.gpslt[i]) table.unslt[i] = !table.unslt[i];
  }
  result.ran = true;
  return result;
}

void undoLastStep(CombinationTable& table) {
  for (size_t i = 0; i < table.unslt.size(); ++i) {
    if (!table.preunslt[i] && table.unslt[i]) {
      table.unslt[i] = 0;
      table.fliter[i] = 0;
    }
  }
}

void restoreUndoCopy(CombinationTable& table) {
  table.unslt = table.preunslt;
  std::fill(table.fliter.begin(), table.fliter.end(), 0u);
}

void resetAll(CombinationTable& table) {
  std::fill(table.unslt.begin(), table.unslt.end(), quint8(0));
  std::fill(table.fliter.begin(), table.fliter.end(), 0u);
}

void invertAll(CombinationTable& table) {
  takeUndoCopy(table);
  invertRows(table, kInvertAllPrefix, [](size_t) { return true; });
}

void invertLast(CombinationTable& table) {
  table.tmpunslt = table.preunslt;
  takeUndoCopy(table);
  invertRows(table, kInvertLastPrefix, [&table](size_t i) { return !table.tmpunslt[i]; });
}

bool toggleRow(CombinationTable& table, int row) {
  takeUndoCopy(table);
  const size_t i = static_cast<size_t>(row);
  if (table.unslt[i]) {
    table.unslt[i] = 0;
    table.fliter[i] = 0;
    return false;
  }
  table.unslt[i] = 1;
  table.fliter[i] = table.texts.intern(kManualRemoval);
  return true;
}

std::vector<qint32> conditionValues(const CombinationTable& table, int k, const FilterSettings& settings,
                                    const ConditionEnv& env, const std::vector<int>& rows) {
  const ConditionDef& def = condition(k);
  if (!def.exported() || !cannotRunMessage(def, settings).isEmpty()) return {};
  // Reason texts are never asked for here; a scratch pool keeps the table's own untouched.
  TextPool scratch;
  const PreparedCondition c(def, settings, env, scratch, table.width());
  std::vector<qint32> out;
  out.reserve(rows.size());
  for (int r : rows) out.push_back(c.value(table, r));
  return out;
}

}  // namespace velmora::filter
