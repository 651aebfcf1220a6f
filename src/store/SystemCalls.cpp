/*
 * Routes file, lock, signal and clock calls through a table of callable entries, each forwarding
 * its arguments unchanged to the system's function. Two tables exist for the whole process: a
 * constant one, and a changeable one that starts as its copy. openAt() goes through the changeable
 * one, so an entry replaced there takes effect on its next call.
 */
#include "store/SystemCalls.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora {

namespace {
// Each row by its own fixed arguments: some of the system's are declared with a variable number.
SystemCalls systemsOwn() {
  // The entries are matched by position, so their order must follow the declaration of
  // SystemCalls. close and fsync share the signature int(int): swapping those two would still
  // compile.
  return SystemCalls{
      SystemCall<int(int, const char*, int, mode_t)>(
          [](int dir, const char* name, int flags, mode_t mode) { return ::openat(dir, name, flags, mode); }),
      SystemCall<int(int)>([](int fd) { return ::close(fd); }),
      SystemCall<int(int, struct stat*)>([](int fd, struct stat* st) { return ::fstat(fd, st); }),
      SystemCall<int(int, const char*, struct stat*, int)>(
          [](int dir, const char* name, struct stat* st, int flags) { return ::fstatat(dir, name, st, flags); }),
      SystemCall<int(int, const char*, int, int)>(
          [](int dir, const char* name, int mode, int flags) { return ::faccessat(dir, name, mode, flags); }),
      SystemCall<ssize_t(int, const void*, size_t)>(
          [](int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); }),
      SystemCall<ssize_t(int, void*, size_t, off_t)>(
          [](int fd, void* bytes, size_t count, off_t offset) { return ::pread(fd, bytes, count, offset); }),
      SystemCall<int(int)>([](int fd) { return ::fsync(fd); }),
      SystemCall<int(int, mode_t)>([](int fd, mode_t mode) { return ::fchmod(fd, mode); }),
      SystemCall<int(int, const char*, mode_t, int)>(
          [](int dir, const char* name, mode_t mode, int flags) { return ::fchmodat(dir, name, mode, flags); }),
      SystemCall<int(int, const char*, int, const char*, unsigned)>(
          [](int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
            // The flags decide what happens when the target exists: 0 replaces it, while
            // RENAME_NOREPLACE fails with EEXIST.
            return ::renameat2(fromDir, from, toDir, to, flags);
          }),
      SystemCall<int(int, const char*, int, const char*, int)>(
          [](int fromDir, const char* from, int toDir, const char* to, int flags) {
            return ::linkat(fromDir, from, toDir, to, flags);
          }),
      SystemCall<int(int, const char*, int)>(
          [](int dir, const char* name, int flags) { return ::unlinkat(dir, name, flags); }),
      SystemCall<int(int, const char*, mode_t)>(
          [](int dir, const char* name, mode_t mode) { return ::mkdirat(dir, name, mode); }),
      SystemCall<int(int, int)>([](int fd, int operation) { return ::flock(fd, operation); }),
      SystemCall<ssize_t(const char*, char*, size_t)>(
          [](const char* path, char* target, size_t size) { return ::readlink(path, target, size); }),
      SystemCall<int(pid_t, int)>([](pid_t pid, int signal) { return ::kill(pid, signal); }),
      SystemCall<int(clockid_t, timespec*)>([](clockid_t clock, timespec* now) { return ::clock_gettime(clock, now); }),
  };
}
}  // namespace

// Stays as built whatever is changed in systemCalls(), so a replaced entry can still reach the
// real call here.
const SystemCalls& theSystemsCalls() {
  static const SystemCalls calls = systemsOwn();
  return calls;
}

SystemCalls& systemCalls() {
  // A copy, made once on the first call; later calls return the same object with its changes kept.
  static SystemCalls calls = theSystemsCalls();
  return calls;
}

int openAt(int dir, const char* name, int flags, mode_t mode) {
  int fd;
  // A signal can interrupt an open that blocks. If the first try gives -1 with EINTR and the
  // second gives 7, 7 is returned; -1 with ENOENT ends the loop at once, errno left for the
  // caller.
  do fd = systemCalls().openat(dir, name, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace velmora
