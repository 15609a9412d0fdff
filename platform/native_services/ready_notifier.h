#pragma once
// The listeners of a store's "initialised" notification. Main thread only.

#include <functional>
#include <utility>
#include <vector>

namespace kestrova {

class ReadyNotifier {
 public:
  using Listener = std::function<void(bool success)>;

  int Add(Listener listener);
  void Remove(int id);
  // Calls the listeners present when it begins; a listener may add or remove listeners.
  void Notify(bool success);

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

}  // namespace kestrova
