// One copy starting on a data folder, for the tests of starts released at one instant: it waits for
// a line on its standard input, then takes the start's lock, says how that went ("alone",
// "another", "cannot: <why>") and keeps what it took until its standard input closes.
#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

#include "app/SingleInstance.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  velmora::SingleInstance guard(QString::fromLocal8Bit(argv[1]));
  char go = 0;
  if (::read(0, &go, 1) != 1) return 2;
  QString why;
  switch (guard.acquire(&why)) {
    case velmora::SingleInstance::Start::Alone: std::printf("alone\n"); break;
    case velmora::SingleInstance::Start::AnotherCopy: std::printf("another\n"); break;
    case velmora::SingleInstance::Start::CannotLock: std::printf("cannot: %s\n", qUtf8Printable(why)); break;
  }
  std::fflush(stdout);
  while (::read(0, &go, 1) > 0) {
  }
  return 0;
}
