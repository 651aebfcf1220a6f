#pragma once
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ReplacedSystemCalls.h"

namespace velmora::test {

// While it lives, the program sees what it may do with a file as the file's owner who is not root
// does, by the owner's bits alone: a test run as the superuser, for whom the bits stop nothing,
// meets a file of mode 0444 or 0000 as a player meets it.
class AccessAsOwner {
 public:
  AccessAsOwner() { calls_->faccessat = ownerBits; }

 private:
  static int ownerBits(int dir, const char* name, int mode, int flags) {
    struct stat st {};
    if (theSystemsCalls().fstatat(dir, name, &st, flags & AT_SYMLINK_NOFOLLOW) != 0) return -1;
    const bool allowed = (!(mode & R_OK) || (st.st_mode & S_IRUSR)) && (!(mode & W_OK) || (st.st_mode & S_IWUSR));
    if (allowed) return 0;
    errno = EACCES;
    return -1;
  }
  ReplacedSystemCalls calls_;
};

}  // namespace velmora::test
