#pragma once
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace velmora::test {

// A fresh data folder and settings store for one test: points the XDG folders and the data
// folder at a new temporary directory and removes it afterwards.
class TestEnv {
 public:
  TestEnv();
  ~TestEnv();
  QString root() const { return dir_->path(); }
  QString dataDir() const;

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

// For a test that makes a write fail, or watches it, through a trigger: the connections opened
// while it lives run triggers, which the program's own connections never do.
class TriggersAllowed {
 public:
  TriggersAllowed();
  ~TriggersAllowed();
  TriggersAllowed(const TriggersAllowed&) = delete;
  TriggersAllowed& operator=(const TriggersAllowed&) = delete;
};

// Sets organisation and application names the way the program does.
inline void setApplicationNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
  QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
}

}  // namespace velmora::test
