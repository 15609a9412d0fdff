#pragma once
// Hands work from worker threads to the main thread. The engine drains the queue once per
// frame, so a completion posted from a worker runs at the next frame, on the main thread.

#include <functional>

namespace kestrova {

class MainThread {
 public:
  // Thread-safe. The function runs on the main thread at the next drain.
  static void Post(std::function<void()> fn);
  // Runs everything posted before this call (work posted meanwhile waits for the next drain).
  // Returns how many functions ran. Called by the engine; tests may call it too.
  static int RunPending();
  // Drops queued work without running it (a test world's teardown).
  static void Clear();
};

}  // namespace kestrova
