/*
 * Weighs the process's address-space limit against the system's free memory and returns the
 * tighter bound; the overload without parameters gathers the inputs, the other only computes.
 */
#include "store/MemoryLeft.h"

#include <QFile>
#include <QList>
#include <algorithm>

#include <sys/resource.h>

namespace velmora {

namespace {

// A field of a /proc text in kB ("VmSize:"), in bytes; -1 when it is not there.
qint64 procBytes(const QByteArray& text, QByteArrayView field) {
  for (const QByteArray& line : text.split('\n')) {
    if (!line.startsWith(field)) continue;
    bool ok = false;
    // "VmSize:   2048 kB" is trimmed and cut at the blank to 2048, giving 2097152.
    const qint64 kb = line.mid(field.size()).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? kb * 1024 : -1;
  }
  return -1;
}

// An unreadable file gives empty text, so its bound is left out, not taken as 0.
QByteArray procText(const char* path) {
  QFile file(QString::fromLatin1(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

qint64 memoryLeft(std::optional<qint64> addressLimit, const QByteArray& status, const QByteArray& meminfo) {
  qint64 left = -1;
  if (addressLimit) {
    // Mapped beyond the limit gives 0, since a negative result would mean unknown.
    if (const qint64 mapped = procBytes(status, "VmSize:"); mapped >= 0) left = std::max<qint64>(0, *addressLimit - mapped);
  }
  if (const qint64 free = procBytes(meminfo, "MemAvailable:"); free >= 0) {
    // A missing SwapFree comes back as -1 and must count as no swap.
    const qint64 available = free + std::max<qint64>(0, procBytes(meminfo, "SwapFree:"));
    left = left < 0 ? available : std::min(left, available);
  }
  return left;
}

qint64 memoryLeft() {
  std::optional<qint64> addressLimit;
  if (rlimit limit{}; getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    addressLimit = qint64(limit.rlim_cur);
  return memoryLeft(addressLimit, procText("/proc/self/status"), procText("/proc/meminfo"));
}

}  // namespace velmora
