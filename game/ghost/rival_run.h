#pragma once
// A leaderboard run raced as a ghost. The run arrives as its inputs file; a race cannot be
// simulated beside the one the game shows, so the game's own headless race simulates it in a
// child process (`kestrova race --inputs FILE --ghost GHOST`) into a ghost file, which the
// chosen challenge's ghost then replays: in a time attack in place of the player's own ghost,
// in the other challenges beside the opponent.

#include <functional>
#include <string>

#include "platform/device/child_process.h"
#include "platform/objects.h"

namespace kestrova {

struct RivalRun {
  std::string challenge;  // the challenge whose race shows it
  std::string alias;      // whose run it is
  std::string ghostPath;
};

class RivalRuns {
 public:
  static void Choose(RivalRun run);
  static void Clear();
  // The run chosen for this challenge, or null.
  static const RivalRun* For(const std::string& challenge);
};

// Turns an inputs file into a ghost file in the background; sits on the screen that asked.
class RivalGhostMaker : public Component {
 public:
  // The ghost's path, or an error (the path is then empty).
  using Done = std::function<void(const std::string& ghostPath, const std::string& error)>;
  // A simulation that has not ended after this long is stopped (s of wall time).
  float timeout = 300;
  // The game program that simulates; empty: the running one.
  std::string program;

  // `name` names the files (letters, digits, '_' and '-' are kept, the rest becomes '_').
  // A simulation still running is stopped first. A text that is not a run is answered at once,
  // a simulation from the frame that sees it end.
  void Make(const std::string& inputs, const std::string& name, Done done);
  bool busy() const { return child_.running(); }

  void Update() override;
  void OnDestroy() override;

 private:
  void Finish(const std::string& error);

  ChildProcess child_;
  Done done_;
  std::string ghost_, log_;
  float elapsed_ = 0;
};

}  // namespace kestrova
