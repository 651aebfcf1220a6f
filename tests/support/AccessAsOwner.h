#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include "store/FileAccess.h"

namespace velmora::test {

// While it lives, the program sees what it may do with a file as the file's owner who is not root
// does, by the owner's bits alone: a test run as the superuser, for whom the bits stop nothing,
// meets a file of mode 0444 or 0000 as a player meets it.
class AccessAsOwner {
 public:
  AccessAsOwner() { setAccessForTests(&ownerBits); }
  ~AccessAsOwner() { setAccessForTests(nullptr); }
  AccessAsOwner(const AccessAsOwner&) = delete;
  AccessAsOwner& operator=(const AccessAsOwner&) = delete;

 private:
  static int ownerBits(const struct stat& st) {
    return (st.st_mode & S_IRUSR ? R_OK : 0) | (st.st_mode & S_IWUSR ? W_OK : 0);
  }
};

}  // namespace velmora::test
