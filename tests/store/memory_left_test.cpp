#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <optional>
#include <string>

#include <sys/resource.h>

#include "store/MemoryLeft.h"

using namespace velmora;

namespace {

constexpr qint64 kKb = 1024;
constexpr qint64 kMb = 1024 * kKb;

// The parts of /proc/self/status and /proc/meminfo that are read, among the lines around them.
QByteArray status(const char* vmSize) {
  QByteArray text = "Name:\tmemory_left_test\nVmPeak:\t 2000000 kB\n";
  if (vmSize) text += QByteArray("VmSize:\t") + vmSize + "\nVmLck:\t       0 kB\n";
  return text;
}
QByteArray meminfo(const char* available, const char* swapFree) {
  QByteArray text = "MemTotal:       16000000 kB\nMemFree:          100000 kB\n";
  if (available) text += QByteArray("MemAvailable:   ") + available + "\nBuffers:          20000 kB\n";
  if (swapFree) text += QByteArray("SwapTotal:      ") + swapFree + "\nSwapFree:       " + swapFree + "\n";
  return text;
}

struct LeftCase {
  std::string name;
  std::optional<qint64> addressLimit;
  QByteArray status, meminfo;
  qint64 left;
};

class MemoryLeft : public ::testing::TestWithParam<LeftCase> {};

TEST_P(MemoryLeft, IsWhatTheLimitAndTheSystemLeave) {
  const LeftCase& c = GetParam();
  EXPECT_EQ(memoryLeft(c.addressLimit, c.status, c.meminfo), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryLeft,
    ::testing::Values(
        // No limit on the address space: what the system has free, its swap included.
        LeftCase{"NoLimit", std::nullopt, status("1000000 kB"), meminfo("300000 kB", "50000 kB"), 350000 * kKb},
        LeftCase{"NoLimitNoSwap", std::nullopt, status("1000000 kB"), meminfo("300000 kB", nullptr), 300000 * kKb},
        // A limit, the system's figures unknown: what the limit leaves beside what is mapped.
        LeftCase{"ALimit", 1490000 * kKb, status("1000000 kB"), QByteArray(), 490000 * kKb},
        LeftCase{"ALimitAllMapped", 1490000 * kKb, status("1500000 kB"), QByteArray(), 0},
        // Both known: the smaller of the two, whichever it is.
        LeftCase{"TheLimitIsSmaller", 1490000 * kKb, status("1000000 kB"), meminfo("3000000 kB", "1000000 kB"), 490000 * kKb},
        LeftCase{"TheSystemIsSmaller", 1490000 * kKb, status("1000000 kB"), meminfo("200000 kB", "100000 kB"), 300000 * kKb},
        LeftCase{"AFullLimitBesideAFreeSystem", 1490000 * kKb, status("1500000 kB"), meminfo("3000000 kB", "0 kB"), 0},
        // A limit whose mapped size cannot be read tells nothing: the system's figures stand alone.
        LeftCase{"ALimitWithoutTheMappedSize", 1490000 * kKb, status(nullptr), meminfo("200000 kB", nullptr), 200000 * kKb},
        LeftCase{"ALimitWithAnUnreadableMappedSize", 1490000 * kKb, status("many kB"), meminfo("200000 kB", nullptr),
                 200000 * kKb},
        // A swap figure alone is no figure of what is free.
        LeftCase{"OnlySwapKnown", std::nullopt, status("1000000 kB"), meminfo(nullptr, "500000 kB"), -1},
        // Nothing known: no limit and no system figures, or a limit beside unreadable texts.
        LeftCase{"NothingKnown", std::nullopt, QByteArray(), QByteArray(), -1},
        LeftCase{"ALimitAndNothingElse", 1490000 * kKb, QByteArray(), QByteArray(), -1}),
    [](const ::testing::TestParamInfo<LeftCase>& info) { return info.param.name; });

// This process's own figures: a limit set on its address space bounds what is left, beside what
// the process has mapped.
TEST(MemoryLeftNow, CountsTheLimitOnTheAddressSpace) {
  QFile file(QStringLiteral("/proc/self/status"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  const qsizetype at = text.indexOf("VmSize:");
  ASSERT_GE(at, 0);
  const qint64 mapped = text.mid(at + 7, text.indexOf('\n', at) - at - 7).trimmed().split(' ').value(0).toLongLong() * kKb;
  ASSERT_GT(mapped, 0);
  rlimit usual{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &usual), 0);
  const rlim_t tightLimit = rlim_t(mapped + 64 * kMb);
  if (usual.rlim_max != RLIM_INFINITY && usual.rlim_max < tightLimit) GTEST_SKIP() << "the hard limit is lower";
  rlimit tight = usual;
  tight.rlim_cur = tightLimit;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  const qint64 left = memoryLeft();
  ASSERT_EQ(setrlimit(RLIMIT_AS, &usual), 0);
  EXPECT_GE(left, 0);
  EXPECT_LE(left, 64 * kMb);
}

// With no limit on the address space, as a usual start has it, what is left is what the system has
// free: an ordinary print (some tens of MB) goes ahead wherever the machine has that much.
TEST(MemoryLeftNow, WithoutALimitIsWhatTheSystemHasFree) {
  rlimit usual{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &usual), 0);
  if (usual.rlim_max != RLIM_INFINITY) GTEST_SKIP() << "the hard limit bounds the address space";
  rlimit none = usual;
  none.rlim_cur = RLIM_INFINITY;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &none), 0);
  QFile file(QStringLiteral("/proc/meminfo"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const qint64 free = memoryLeft(std::nullopt, QByteArray(), file.readAll());
  const qint64 left = memoryLeft();
  ASSERT_EQ(setrlimit(RLIMIT_AS, &usual), 0);
  if (free < 256 * kMb) GTEST_SKIP() << "the machine has too little free to tell";
  // The system's figure moves between the two looks.
  EXPECT_GE(left, free / 2);
  EXPECT_GE(left, 64 * kMb);
}

}  // namespace
