#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Timing.h"

namespace velmora::test {

// What a child process came back with: whether it ended within its time, and what it wrote.
struct ChildOutcome {
  bool ended = false;
  QByteArray said;
};

// Runs `work` in a child process of this one and ends the child after `quietMs` (as this build
// allows it): a call that never returns fails its test instead of holding the test program, and
// what the child changes of itself (its user, its limits) stays with it. What `work` returns comes
// back; the child ends with _exit, running nothing of the parent's at its end.
inline ChildOutcome inChild(const std::function<QByteArray()>& work, qint64 quietMs) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    const QByteArray said = work();
    qsizetype at = 0;
    while (at < said.size()) {
      const ssize_t n = ::write(ends[1], said.constData() + at, size_t(said.size() - at));
      if (n <= 0) break;
      at += n;
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  ChildOutcome out;
  if (child < 0) {
    ::close(ends[0]);
    return out;
  }
  QElapsedTimer clock;
  clock.start();
  char block[4096];
  for (;;) {
    const qint64 left = boundMs(quietMs) - clock.elapsed();
    pollfd wait{ends[0], POLLIN, 0};
    if (left <= 0 || ::poll(&wait, 1, int(left)) <= 0) break;
    const ssize_t n = ::read(ends[0], block, sizeof block);
    if (n <= 0) {
      out.ended = n == 0;
      break;
    }
    out.said.append(block, n);
  }
  ::close(ends[0]);
  if (!out.ended) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  out.ended = out.ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

}  // namespace velmora::test
