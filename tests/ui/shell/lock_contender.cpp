// One copy starting on a data folder, for the tests of starts released at one instant: it waits for
// a line on its standard input, then takes the start's lock, says how that went ("alone",
// "another", "cannot: <why>") and keeps what it took until its standard input closes. With
// VELMORA_NO_FILE_LOCKS set, it stands on a file system that has no file locks to give.
#include <QCoreApplication>
#include <cstdio>
#include <optional>
#include <unistd.h>

#include "app/SingleInstance.h"
#include "support/InjectedFileLock.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  std::optional<velmora::test::InjectedFileLocks> noFileLocks;
  if (qEnvironmentVariableIsSet("VELMORA_NO_FILE_LOCKS")) noFileLocks.emplace(velmora::test::FileLocks::Fail);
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
