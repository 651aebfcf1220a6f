#pragma once
#include <QString>
#include <initializer_list>
#include <vector>

#include "store/Database.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "domain/TicketList.h"

namespace velmora::test {

// One combination row as a test writes it: numbers in stored order, filtered or bought, reason.
struct ComboRow {
  std::vector<int> numbers;
  bool filtered = false;
  QString reason{};
};

inline TicketList ticketsOf(const std::vector<ComboRow>& rows) {
  TicketList t;
  for (const ComboRow& r : rows)
    for (int n : r.numbers) t.numbers.push_back(static_cast<quint8>(n));
  return t;
}

inline std::vector<quint8> filteredFlags(const std::vector<ComboRow>& rows) {
  std::vector<quint8> out;
  for (const ComboRow& r : rows) out.push_back(r.filtered ? 1 : 0);
  return out;
}

// Writes the rows into a fresh combination table, idx from 1.
inline void writeComboTable(Database& db, const QString& table, const std::vector<ComboRow>& rows) {
  Transaction tx(db);
  recreateCombinationTable(db, table);
  Statement ins = db.prepare(QStringLiteral("INSERT INTO %1 (idx, fig1, fig2, fig3, fig4, fig5, unslt, Fliter) "
                                                    "VALUES (?,?,?,?,?,?,?,?)")
                                         .arg(quoteIdentifier(table)));
  int idx = 0;
  for (const ComboRow& r : rows) {
    ins.bind(1, ++idx);
    for (int p = 0; p < 5; ++p) ins.bind(2 + p, r.numbers[static_cast<size_t>(p)]);
    ins.bind(7, r.filtered ? 1 : 0);
    if (r.reason.isEmpty())
      ins.bind(8);
    else
      ins.bind(8, r.reason.toStdString());
    ins.exec();
    ins.reset();
  }
  tx.commit();
}

// A history whose newest draw is `numbers` with that issue (one draw before it, so the newest is
// not row 1 by accident).
inline FigHistory historyWithNewest(qint32 issue, std::initializer_list<int> numbers) {
  FigHistory h;
  h.lngFig.push_back({issue - 1, 1, 2, 3, 4, 5});
  std::array<qint32, 6> row{issue};
  int p = 1;
  for (int n : numbers) row[static_cast<size_t>(p++)] = n;
  h.lngFig.push_back(row);
  h.intFigCount = 2;
  h.blnFigLoaded = true;
  return h;
}

}  // namespace velmora::test
