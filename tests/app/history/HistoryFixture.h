/*
 * Gives the history tests a disposable profile, helpers for raw files and stored rows, and a
 * second calculation of the draw statistics. Building a HistoryProfile creates the database file
 * with its schema, lets that handle go and then opens the file through the session, so a test
 * starts from what an ordinary opening loads. referenceStats takes its column indexes from the
 * engine but computes the values itself.
 */
#pragma once
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>

#include "store/Database.h"
#include "store/Paths.h"
#include "store/Schemas.h"
#include "app/Session.h"
#include "engine/history/DrawStats.h"
#include "app/history/FigLoader.h"
#include "app/history/HistoryStore.h"
#include "app/history/HistoryText.h"
#include "support/TestEnv.h"
#include "support/WriteBeside.h"

namespace velmora::test {

// A profile with an empty history database of its own, in a fresh data folder.
struct HistoryProfile {
  TestEnv env;
  Session s;

  explicit HistoryProfile(int poolSize = 22, bool special = false, const QString& name = QStringLiteral("楚天"))
      : HistoryProfile(poolSize, special, name, true) {}

  // With open false the file and its schema exist on disk, but the session is handed no database
  // and loads no draws until reopen() runs.
  HistoryProfile(int poolSize, bool special, const QString& name, bool open) {
    s.setUser(name);
    s.setPoolSize(poolSize);
    s.setSpecialNumber(special);
    QDir().mkpath(profileDir(name));
    s.setUserDb(QDir(profileDir(name)).filePath(name + ".mdb"));
    {
      auto db = Database::create(s.strUserDb());
      templates::createHistorySchema(*db);
    }
    if (open) reopen();
  }

  void reopen() {
    s.setDbUser(Database::open(s.strUserDb()));
    LoadFigArrays(s);
  }

  qint64 scalar(const QString& sql) {
    auto q = s.dbUser()->prepare(sql);
    // -1 stands for no row at all, so a count of 0 stays distinct from an empty result.
    return q.executeStep() ? q.getColumn(0).getInt64() : -1;
  }
};

inline Draw draw(qint32 issue, int a, int b, int c, int d, int e) { return Draw{issue, {a, b, c, d, e}}; }

// A file of the given bytes in the history text folder; returns its path.
inline QString writeRaw(const QString& name, const QByteArray& bytes) {
  QDir().mkpath(historyTextFolder());
  const QString path = QDir(historyTextFolder()).filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

inline QByteArray readRaw(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The stored draws (issue and numbers), oldest first.
inline std::vector<std::array<qint32, 6>> rows(const Session& s) {
  // Draws are numbered from 1, so slot 0 is skipped and the end lies one past slot intFigCount; an
  // empty history gives an empty vector.
  return {s.fig().lngFig.begin() + 1, s.fig().lngFig.begin() + 1 + s.fig().intFigCount};
}

// A plain, separate reading of the statistic formulas, to check the stored values against.
inline std::array<double, 32> referenceStats(const DrawNumbers& n, int N, const std::array<double, 6>& mean,
                                             const DrawNumbers& prev, const std::array<int, 5>& om) {
  std::array<double, 32> v{};
  for (int k = 0; k < 5; ++k) {
    const int x = n[k];
    v[kZnum] += x;
    v[x % 2 ? kJnum : kOnum] += 1;
    v[x % 2 ? kZjnum : kZonum] += x;
    v[x % 10 >= 5 ? kBignum : kSmlnum] += 1;
    v[2 * x > N ? kMornum : kLtlnum] += 1;
    v[2 * x > N ? kDZnum : kXZnum] += x;
    v[kZgnum] += x % 10;
    v[x <= 10 ? kQnum0 : x <= 20 ? kQnum1 : kQnum2] += 1;
    // A zero-filled previous draw matches nothing, since numbers start at 1.
    v[kCnum] += std::count(prev.begin(), prev.end(), x);
    v[kZynum] += om[k];
    v[kLcz1 + k] = x - mean[k + 1];
  }
  v[kSumgwnum] = int(v[kZnum]) % 10;
  int run = 0;
  for (int k = 1; k < 5; ++k) {
    const bool unit = n[k] == n[k - 1] + 1;
    v[kLnum] += unit;
    // Counts steps, not numbers: 1, 2, 3, 5, 6 has runs of 2 and 1 steps, so kLnum is 3 and kLxnum
    // is 2.
    run = unit ? run + 1 : 0;
    v[kLxnum] = std::max<double>(v[kLxnum], run);
    v[kMxzounum] = std::max<double>(v[kMxzounum], n[k] - n[k - 1]);
  }
  v[kApzounum] = n[4] - n[0];
  std::set<int> digits, diffs;
  for (int x : n) digits.insert(x % 10);
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) diffs.insert(n[j] - n[i]);
  v[kModenum] = 5 - int(digits.size());
  // Five evenly spaced numbers have 4 distinct differences and give 0; 3, 7, 8, 9, 21 has 9 and
  // gives 5.
  v[kFcodp] = int(diffs.size()) - 4;
  v[kIntYljz] = *std::max_element(om.begin(), om.end()) - *std::min_element(om.begin(), om.end());
  // Least squares over (0,0),(1,n1)..(5,n5).
  double xs[6] = {0, 1, 2, 3, 4, 5}, ys[6] = {0, double(n[0]), double(n[1]), double(n[2]), double(n[3]), double(n[4])};
  double mx = 2.5, my = v[kZnum] / 6, sxy = 0, sxx = 0, syy = 0;
  for (int i = 0; i < 6; ++i) {
    sxy += (xs[i] - mx) * (ys[i] - my);
    sxx += (xs[i] - mx) * (xs[i] - mx);
    syy += (ys[i] - my) * (ys[i] - my);
  }
  // The line's intercept. For 3, 7, 8, 9, 21 the mean is 48 / 6 = 8 and the slope 62 / 17.5, so it
  // is 8 - 3.542857 * 2.5 = -0.857143.
  v[kA] = float(my - sxy / sxx * mx);
  v[kR] = float(sxy / std::sqrt(sxx * syy));
  return v;
}

}  // namespace velmora::test
