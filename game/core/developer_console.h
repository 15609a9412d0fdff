#pragma once
// Starting the developer console of developer mode. The console itself is a platform
// package; the game's entries are registered into it by whoever offers them (the developer
// options), once the console runs.

#include <functional>

namespace kestrova {

class Console;

class DeveloperConsole {
 public:
  using Registrar = std::function<void(Console&)>;

  // Makes the console (unless the app already made one) and registers every entry offered
  // so far. Starting it again does nothing.
  static void Start();
  static bool IsStarted();
  // Entries to register: at once when the console runs, else when it starts.
  static void Offer(Registrar registrar);
  // Stops the console this class made and forgets the offers (tests).
  static void Reset();
};

}  // namespace kestrova
