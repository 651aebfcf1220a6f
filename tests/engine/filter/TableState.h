#pragma once
#include <QString>
#include <QStringList>

#include "engine/filter/CombinationTable.h"

namespace velmora::test {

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

}  // namespace velmora::test
