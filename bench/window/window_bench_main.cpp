/*
 * Starts Qt first, then lets the benchmark library read the remaining arguments and run the
 * registered cases.
 */
#include <QApplication>
#include <benchmark/benchmark.h>

#include "support/TestEnv.h"

// The windows' benchmarks run offscreen under one QApplication.
int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform when constructed; a value already set is
  // kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  velmora::test::setApplicationNames();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
