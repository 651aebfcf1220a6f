#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/TestEnv.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  velmora::test::setApplicationNames();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
