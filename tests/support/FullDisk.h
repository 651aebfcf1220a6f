#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace velmora::test {

// A small file system in memory mounted at a folder while it lives, to be filled up: a disk with no
// room left, as the system tells it (ENOSPC). Mounting needs the rights to mount; where they are
// missing ok() is false and the case is to be skipped.
class FullDisk {
 public:
  explicit FullDisk(const QString& folder) : folder_(folder) {
    QDir().mkpath(folder);
    ok_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=128k,mode=0755") == 0;
  }
  ~FullDisk() {
    if (ok_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool ok() const { return ok_; }

  // Takes every byte left with a file of the name `fillName`.
  bool fill() {
    const int fd = ::open(QFile::encodeName(folder_ + "/" + fillName()).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // Whatever part of a block is left.
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
    return true;
  }
  static QString fillName() { return QStringLiteral("fill"); }

 private:
  QString folder_;
  bool ok_ = false;
};

}  // namespace velmora::test
