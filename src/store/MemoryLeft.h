#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace velmora {

// What a process may still take in memory, in bytes: what its limit on address space
// (`addressLimit`, none when it has no limit) leaves beside what it has mapped (VmSize of
// `status`, the text of /proc/self/status), and no more than the system has free, its swap
// included (MemAvailable and SwapFree of `meminfo`, the text of /proc/meminfo); -1 when neither
// is known. Work too large for it is refused before it starts: the toolkit's text and dialogs do
// not survive an allocation that fails on the way.
qint64 memoryLeft(std::optional<qint64> addressLimit, const QByteArray& status, const QByteArray& meminfo);

// The same for this process now.
qint64 memoryLeft();

}  // namespace velmora
