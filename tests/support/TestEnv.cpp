/*
 * Points the XDG variables and the data folder override at a temporary directory; the variables
 * belong to the whole process, so a second TestEnv redirects the first one's too.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include "store/Database.h"
#include "store/Paths.h"

namespace velmora::test {

TestEnv::TestEnv() : dir_(std::make_unique<QTemporaryDir>()) {
  const QString r = dir_->path();
  QDir().mkpath(r + "/config");
  QDir().mkpath(r + "/data");
  QDir().mkpath(r + "/runtime");
  // As the system makes it: Qt passes over a runtime folder that others may enter.
  QFile::setPermissions(r + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_CONFIG_HOME", (r + "/config").toUtf8());
  qputenv("XDG_DATA_HOME", (r + "/data").toUtf8());
  qputenv("XDG_RUNTIME_DIR", (r + "/runtime").toUtf8());
  setDataDirOverride(r + "/data/Velmora");
}

// The body runs before dir_ is destroyed, so the override is cleared before its folder goes.
TestEnv::~TestEnv() { setDataDirOverride(QString()); }

TriggersAllowed::TriggersAllowed() { allowTriggersForTests(true); }
TriggersAllowed::~TriggersAllowed() { allowTriggersForTests(false); }

// Unqualified, the name would find this member and recurse.
QString TestEnv::dataDir() const { return velmora::dataDir(); }

}  // namespace velmora::test
