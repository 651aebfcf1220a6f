#pragma once
#include <QDir>
#include <numeric>

#include "app/ProfileTemplates.h"
#include "app/Session.h"
#include "engine/filter/CombinationTable.h"
#include "engine/generation/Combinations.h"
#include "store/Database.h"
#include "store/Paths.h"

namespace velmora::bench {

// A profile `user` of N = 30 with its "filnum.mdb" open, in the bench's data folder.
inline void openBenchProfile(Session& session, const QString& user) {
  session.setUser(user);
  session.setPoolSize(30);
  QDir().mkpath(profileDir(session.strUser()));
  auto db = Database::create(profileDir(session.strUser()) + "/" + templates::kFilnum);
  templates::createFilnumSchema(*db);
  (void)session.setDbFilnum(std::move(db));
}

// All C(30,6) = 593,775 groups of six as the six-number table.
inline filter::CombinationTable allSixOf30() {
  std::vector<int> n(30);
  std::iota(n.begin(), n.end(), 1);
  return filter::CombinationTable::fromTickets(QStringLiteral("zuhef"), listCombinations(n, 30, 6).tickets);
}

}  // namespace velmora::bench
