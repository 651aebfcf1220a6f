#pragma once
#include <csignal>
#include <sys/resource.h>

namespace velmora::test {

// Limits the size of every file this process writes to `bytes` while it lives: a write beyond it
// fails (EFBIG) instead of raising the signal that would end the tests.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ok_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
    rlimit small = old_;
    small.rlim_cur = bytes;
    ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    if (ok_) setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  void (*handler_)(int);
  rlimit old_{};
  bool ok_ = false;
};

}  // namespace velmora::test
