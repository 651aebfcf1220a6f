#pragma once
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/ReplacedSystemCalls.h"

namespace velmora::test {

// File systems whose file locks are not the local ones, put in the place of flock(2) in the store's
// table while one of these lives.
enum class FileLocks {
  // None to be had: a home whose lock service does not answer.
  Fail,
  // Emulated by byte-range locks, as on a network file system: an exclusive lock needs a
  // descriptor open for writing.
  NeedAWritableFile,
};

inline int noFileLocks(int, int) {
  errno = ENOLCK;
  return -1;
}

inline int lockNeedingAWritableFile(int fd, int operation) {
  if ((operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  return theSystemsCalls().flock(fd, operation);
}

class InjectedFileLocks {
 public:
  explicit InjectedFileLocks(FileLocks locks) {
    calls_->flock = locks == FileLocks::Fail ? noFileLocks : lockNeedingAWritableFile;
  }

 private:
  ReplacedSystemCalls calls_;
};

// The first exclusive lock taken once this is armed (the one a lock's maker takes right after
// making the file) waits `pauseMs` first: a copy stalled between its making and its lock.
class StalledMaker {
 public:
  explicit StalledMaker(int pauseMs) {
    pauseMs_ = pauseMs;
    stalled_ = false;
    armed_ = true;
    calls_->flock = lock;
  }
  ~StalledMaker() { armed_ = false; }
  StalledMaker(const StalledMaker&) = delete;
  StalledMaker& operator=(const StalledMaker&) = delete;
  // Whether the stalled lock has begun its wait.
  static bool stalled() { return stalled_; }

 private:
  static int lock(int fd, int operation) {
    if ((operation & LOCK_EX) && armed_.exchange(false)) {
      stalled_ = true;
      ::usleep(useconds_t(pauseMs_) * 1000);
    }
    return theSystemsCalls().flock(fd, operation);
  }
  ReplacedSystemCalls calls_;
  static inline std::atomic<int> pauseMs_{0};
  static inline std::atomic<bool> armed_{false}, stalled_{false};
};

}  // namespace velmora::test
