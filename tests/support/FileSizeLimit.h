#pragma once
#include <csignal>
#include <sys/resource.h>

namespace velmora::test {

// While it lives, no file of the process grows beyond `bytes`: a write past that fails (EFBIG) as
// on a full disk, without the signal that would end the test. `set()` says whether it took.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    rlimit small = old_;
    small.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    if (set_) setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  void (*oldHandler_)(int);
  rlimit old_{};
  bool set_ = false;
};

}  // namespace velmora::test
