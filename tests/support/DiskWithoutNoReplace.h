#pragma once
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

#include "support/ReplacedSystemCalls.h"

namespace velmora::test {

// Disks whose file system refuses renameat2's flag that keeps a name that is there, as network
// disks and FUSE disks answer, put in the store's table while one of these lives.
enum class NoReplace {
  Refused,              // EINVAL, as NFS, ntfs-3g and exfat-fuse answer
  Unknown,              // ENOSYS
  RefusedAndNoLinks,    // EINVAL, and hard links refused with EPERM (FAT, exFAT)
  RefusedAndLinksUnsupported,  // EINVAL, and hard links refused with EOPNOTSUPP
};
inline constexpr NoReplace kEveryNoReplace[] = {NoReplace::Refused, NoReplace::Unknown, NoReplace::RefusedAndNoLinks,
                                                NoReplace::RefusedAndLinksUnsupported};
// A name for each, as a test's name.
inline const char* nameOf(NoReplace disk) {
  switch (disk) {
    case NoReplace::Refused: return "FlagRefused";
    case NoReplace::Unknown: return "FlagUnknown";
    case NoReplace::RefusedAndNoLinks: return "FlagAndLinksRefused";
    case NoReplace::RefusedAndLinksUnsupported: return "FlagRefusedLinksUnsupported";
  }
  return "";
}

class DiskWithoutNoReplace {
 public:
  explicit DiskWithoutNoReplace(NoReplace disk) {
    refusal_ = disk == NoReplace::Unknown ? ENOSYS : EINVAL;
    linkRefusal_ = disk == NoReplace::RefusedAndNoLinks            ? EPERM
                   : disk == NoReplace::RefusedAndLinksUnsupported ? EOPNOTSUPP
                                                                   : 0;
    refused_ = 0;
    calls_->renameat2 = rename;
    calls_->linkat = link;
  }
  ~DiskWithoutNoReplace() { plainRenameFails_ = 0; }
  DiskWithoutNoReplace(const DiskWithoutNoReplace&) = delete;
  DiskWithoutNoReplace& operator=(const DiskWithoutNoReplace&) = delete;
  // How many renames asked for the flag and were refused it.
  static int refused() { return refused_; }
  // The plain rename (the one over a placeholder) fails with `code` from now on (0: it does not).
  static void failPlainRenames(int code) { plainRenameFails_ = code; }

 private:
  static int rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    if (flags & RENAME_NOREPLACE) {
      ++refused_;
      errno = refusal_;
      return -1;
    }
    if (plainRenameFails_) {
      errno = plainRenameFails_;
      return -1;
    }
    return theSystemsCalls().renameat2(fromDir, from, toDir, to, flags);
  }
  static int link(int fromDir, const char* from, int toDir, const char* to, int flags) {
    if (linkRefusal_) {
      errno = linkRefusal_;
      return -1;
    }
    return theSystemsCalls().linkat(fromDir, from, toDir, to, flags);
  }
  ReplacedSystemCalls calls_;
  static inline std::atomic<int> refusal_{0}, linkRefusal_{0}, refused_{0}, plainRenameFails_{0};
};

}  // namespace velmora::test
