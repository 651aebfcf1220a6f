#pragma once
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace velmora {

// One system call as the store makes it: the system's own, or what a test put in its place to
// stand for a file system that answers otherwise (a refused flag, no file locks, a full disk).
template <typename Signature>
class SystemCall;
template <typename R, typename... Args>
class SystemCall<R(Args...)> {
 public:
  using Function = R (*)(Args...);
  constexpr explicit SystemCall(Function f) : f_(f) {}
  SystemCall(const SystemCall& other) : f_(other.f_.load()) {}
  SystemCall& operator=(const SystemCall& other) {
    f_ = other.f_.load();
    return *this;
  }
  SystemCall& operator=(Function f) {
    f_ = f;
    return *this;
  }
  R operator()(Args... args) const { return f_.load(std::memory_order_relaxed)(args...); }

 private:
  std::atomic<Function> f_;
};

// The system calls the store makes on files, folders and locks, each a row a test may replace
// (see tests/support/ReplacedSystemCalls.h). Each row takes the arguments of the call it is named
// after, fixed in number.
struct SystemCalls {
  SystemCall<int(int dir, const char* name, int flags, mode_t mode)> openat;
  SystemCall<int(int fd)> close;
  SystemCall<int(int fd, struct stat* st)> fstat;
  SystemCall<int(int dir, const char* name, struct stat* st, int flags)> fstatat;
  SystemCall<int(int dir, const char* name, int mode, int flags)> faccessat;
  SystemCall<ssize_t(int fd, const void* bytes, size_t count)> write;
  SystemCall<ssize_t(int fd, void* bytes, size_t count, off_t offset)> pread;
  SystemCall<int(int fd)> fsync;
  SystemCall<int(int fd, mode_t mode)> fchmod;
  SystemCall<int(int dir, const char* name, mode_t mode, int flags)> fchmodat;
  SystemCall<int(int fromDir, const char* from, int toDir, const char* to, unsigned flags)> renameat2;
  SystemCall<int(int fromDir, const char* from, int toDir, const char* to, int flags)> linkat;
  SystemCall<int(int dir, const char* name, int flags)> unlinkat;
  SystemCall<int(int dir, const char* name, mode_t mode)> mkdirat;
  SystemCall<int(int fd, int operation)> flock;
  SystemCall<ssize_t(const char* path, char* target, size_t size)> readlink;
  SystemCall<int(pid_t pid, int signal)> kill;
  SystemCall<int(clockid_t clock, timespec* now)> clock_gettime;
};

// The table the store calls through: the system's own calls, but where a test replaced a row.
SystemCalls& systemCalls();
// The system's own calls, never replaced: what a replacement forwards to.
const SystemCalls& theSystemsCalls();

// Opens `name` in the folder open as `dir` (AT_FDCWD: `name` as it stands) with exactly `flags`
// (and `mode` for a file it makes), through the table; an opening interrupted by a signal is made
// again. The descriptor, or -1 with errno set.
int openAt(int dir, const char* name, int flags, mode_t mode = 0);
// What stands at `name` in the folder open as `dir`, a link there looked at itself, through the table.
inline int lstatAt(int dir, const char* name, struct stat* st) {
  return systemCalls().fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW);
}
// What `path` leads to, its links followed, through the table.
inline int statPath(const char* path, struct stat* st) { return systemCalls().fstatat(AT_FDCWD, path, st, 0); }

}  // namespace velmora
