#include <gtest/gtest.h>

#include "app/Session.h"

using namespace velmora;

namespace {

TEST(Session, PositionMeansFollowTheSpecialNumberRule) {
  Session s;
  s.setPoolSize(22);
  const double plain[] = {0, 2.2, 6.6, 11, 15.4, 19.8};
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], plain[k], 1e-9);
  s.setPoolSize(25);
  s.setSpecialNumber(true);
  const double special[] = {0, 3.125, 9.375, 15.625, 21.875, 12.5};
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(s.dblPosMean()[k], special[k], 1e-9);
}

}  // namespace
