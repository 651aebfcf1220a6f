/*
 * Holds the run's single Session, derives its position means and drops a profile's databases and
 * history together.
 */
#include "common/Session.h"

namespace velmora {

void Session::computePosMean() {
  const double n = intBitnum;
  dblPosMean[0] = 0;
  if (!blnEspeSL) {
    for (int k = 1; k <= 5; ++k) dblPosMean[k] = (k - 1) * n / 5 + n / 10;
  } else {
    // With N 28 the four means are 3.5, 10.5, 17.5 and 24.5.
    for (int k = 1; k <= 4; ++k) dblPosMean[k] = (k - 1) * n / 4 + n / 8;
    dblPosMean[5] = n / 2;
  }
}

void Session::closeProfile() {
  dbUser.reset();
  dbSave.reset();
  dbFilnum.reset();
  fig.clear();
}

Session& session() {
  static Session s;
  return s;
}

}  // namespace velmora
