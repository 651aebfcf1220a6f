#pragma once
#include "store/SystemCalls.h"

namespace velmora::test {

// While it lives, the rows a test puts in the store's table of system calls stand for the system's:
// `calls->renameat2 = refusingTheFlag;` (a function or a lambda that captures nothing; it may
// forward to theSystemsCalls()). Every row is put back as it was when this one is destroyed. Rows
// are replaced while no other thread of the test is making the store's calls.
class ReplacedSystemCalls {
 public:
  ReplacedSystemCalls() : saved_(systemCalls()) {}
  ~ReplacedSystemCalls() { systemCalls() = saved_; }
  ReplacedSystemCalls(const ReplacedSystemCalls&) = delete;
  ReplacedSystemCalls& operator=(const ReplacedSystemCalls&) = delete;
  SystemCalls* operator->() const { return &systemCalls(); }

 private:
  SystemCalls saved_;
};

}  // namespace velmora::test
