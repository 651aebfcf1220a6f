#pragma once
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <functional>

#include "store/FileAccess.h"

namespace velmora::test {

// While it lives, keeps what the file `path` held right after each rename onto it: the writers put
// every new version in place by one rename, so these are what a program killed right after one of
// them leaves at the name. `afterEach` (given the number of renames so far) runs right after each.
class RenameSnapshots {
 public:
  explicit RenameSnapshots(const QString& path, std::function<void(int renames)> afterEach = {}) {
    path_ = real(path);
    afterEach_ = std::move(afterEach);
    taken_.clear();
    setAfterPutInPlaceForTests(&take);
  }
  ~RenameSnapshots() { setAfterPutInPlaceForTests(nullptr); }
  RenameSnapshots(const RenameSnapshots&) = delete;
  RenameSnapshots& operator=(const RenameSnapshots&) = delete;

  const QList<QByteArray>& taken() const { return taken_; }

  // Puts `bytes` back at the name, as a kill would have left them, with a time of change of its
  // own, so that the next read of the file does not take what it read before.
  static void putBack(const QString& path, const QByteArray& bytes) {
    static int tick = 0;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return;
    f.setFileTime(QDateTime::currentDateTime().addSecs(++tick), QFileDevice::FileModificationTime);
  }

 private:
  // The name with its folder's links resolved, as the writers' held folders name it.
  static QString real(const QString& path) {
    const QFileInfo name(path);
    return QFileInfo(name.absolutePath()).canonicalFilePath() + QStringLiteral("/") + name.fileName();
  }
  static void take(const QString& path) {
    if (real(path) != path_) return;
    QFile f(path);
    taken_ << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    if (afterEach_) afterEach_(int(taken_.size()));
  }
  static inline QString path_;
  static inline std::function<void(int)> afterEach_;
  static inline QList<QByteArray> taken_;
};

}  // namespace velmora::test
