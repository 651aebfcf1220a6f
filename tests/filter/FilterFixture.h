#pragma once
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <ostream>
#include <set>
#include <vector>

#include "app/Session.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/Conditions.h"
#include "engine/filter/FilterSettings.h"
#include "domain/TicketList.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace velmora::test {

// A small combination table with the given rows, numbered 1..n.
inline filter::CombinationTable smallTable(std::initializer_list<std::array<int, 5>> rows,
                                           const QString& name = QStringLiteral("zuhe")) {
  TicketList list;
  for (const auto& r : rows) {
    quint8 n[5];
    for (int p = 0; p < 5; ++p) n[p] = static_cast<quint8>(r[static_cast<size_t>(p)]);
    list.append(n);
  }
  return filter::CombinationTable::fromTickets(name, list);
}

// A history of the given draws, oldest first, with the issues 2002001 on.
inline FigHistory historyOf(std::initializer_list<std::array<int, 5>> draws) {
  FigHistory h;
  qint32 issue = 2002001;
  for (const auto& d : draws) h.lngFig.push_back({issue++, d[0], d[1], d[2], d[3], d[4]});
  h.intFigCount = static_cast<int>(draws.size());
  h.blnFigLoaded = true;
  return h;
}

// The idx of the rows still in.
inline std::set<int> remaining(const filter::CombinationTable& t) {
  std::set<int> out;
  for (int r = 0; r < t.rowCount(); ++r)
    if (!t.unslt[static_cast<size_t>(r)]) out.insert(t.idx[static_cast<size_t>(r)]);
  return out;
}

// The state of every row as one comparable text, to prove that a refused step changed nothing.
inline QStringList stateOf(const filter::CombinationTable& t) {
  QStringList out;
  for (int r = 0; r < t.rowCount(); ++r) {
    const size_t i = static_cast<size_t>(r);
    out << QStringLiteral("%1 %2%3%4%5 %6 %7 %8")
               .arg(t.idx[i])
               .arg(t.unslt[i])
               .arg(t.preunslt[i])
               .arg(t.tmpunslt[i])
               .arg(t.gpslt[i])
               .arg(t.canshu[i])
               .arg(t.errnum[i])
               .arg(t.reason(r));
  }
  return out;
}

// Stand-in value functions for conditions whose own value comes later, so that the engine's
// handling of their shapes can be exercised: the count of even numbers at the ticked positions
// and the count of the 自定区间 / 指定号码 condition.
inline qint32 evenCount(const filter::RowView& row, const filter::ValueContext& ctx) {
  qint32 n = 0;
  for (int p = 0; p < 5; ++p) n += ctx.weights[static_cast<size_t>(p)] * (row.fig[p] % 2 == 0);
  return n;
}
inline qint32 intervalCount(const filter::RowView& row, const filter::ValueContext& ctx) {
  qint32 n = 0;
  for (int p = 0; p < 5; ++p) {
    if (ctx.valueListMode) n += row.listed && (ctx.givenMask >> row.fig[p] & 1u);
    else n += ctx.weights[static_cast<size_t>(p)] * (row.fig[p] > ctx.intervalLow && row.fig[p] <= ctx.intervalHigh);
  }
  return n;
}

// The registry with the stand-ins filled in for conditions 3 (偶数个数) and 21, and condition 1
// (各位和个位) without a value, as a condition that cannot run.
struct TestRegistry {
  static constexpr int kUnavailable = 1;
  std::array<filter::ConditionDef, filter::kConditionCount> defs = filter::conditions();
  TestRegistry() {
    defs[3].value = &evenCount;
    defs[21].value = &intervalCount;
    defs[kUnavailable].value = nullptr;
  }
  std::vector<const filter::ConditionDef*> pointers() const {
    std::vector<const filter::ConditionDef*> out;
    for (const auto& d : defs) out.push_back(&d);
    return out;
  }
};

}  // namespace velmora::test
