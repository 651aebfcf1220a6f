#pragma once
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <ostream>
#include <set>
#include <vector>

#include "domain/FigHistory.h"
#include "engine/filter/CombinationTable.h"
#include "engine/filter/Conditions.h"
#include "engine/filter/FilterSettings.h"
#include "domain/TicketList.h"
#include "engine/filter/TableState.h"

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

}  // namespace velmora::test
