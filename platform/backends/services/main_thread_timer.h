#pragma once
// Runs a function on the main thread once a delay has passed, without blocking a thread:
// the check rides along with each drain of the main-thread queue.

#include <functional>

namespace kestrova {

void PostAfter(double seconds, std::function<void()> fn);

}  // namespace kestrova
