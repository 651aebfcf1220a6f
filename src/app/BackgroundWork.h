#pragma once
#include <functional>

namespace velmora {

// Runs `work` on a thread of its own and returns when it is done. Meanwhile the main thread goes on
// handling events other than input: the windows paint and timers run, but no command can start.
// An exception thrown by `work` is thrown again here. `work` must not touch widgets; it may use the
// profile's database connections, which nothing else uses while no input is taken.
void runBesideTheWindow(const std::function<void()>& work);

}  // namespace velmora
