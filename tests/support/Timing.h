#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <functional>

namespace velmora::test {

// How many times longer than on a quiet machine's normal build a bound on time allows: the
// sanitizers slow every step several times over, and the suite runs its programs side by side.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr qint64 kSlowerBy = 10;
#else
inline constexpr qint64 kSlowerBy = 1;
#endif

// A bound of `quietMs` milliseconds, as this build allows it.
constexpr qint64 boundMs(qint64 quietMs) { return quietMs * kSlowerBy; }

// Runs the events of this thread until `done` holds or `quietMs` (as this build allows it) have
// passed; tells whether `done` holds.
inline bool runEventsUntil(const std::function<bool()>& done, qint64 quietMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < boundMs(quietMs)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return done();
}

// Ticks every 10 ms on the thread's event loop while it lives and keeps the longest time between
// two ticks: how long a window could not have painted.
class Heartbeat {
 public:
  Heartbeat() {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    timer_.start(10);
  }
  // The longest gap so far, counting the one up to now.
  qint64 longestGapMs() {
    beat();
    return longest_;
  }

 private:
  void beat() {
    const qint64 now = clock_.elapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0;
};

// The longest time the thread went without serving its events while `work` ran.
inline qint64 longestGapMs(const std::function<void()>& work) {
  Heartbeat heartbeat;
  work();
  return heartbeat.longestGapMs();
}

}  // namespace velmora::test
