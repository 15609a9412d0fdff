#pragma once
// The developer switches that the game core reads. The developer options publish themselves
// here when they are first made; while none exist every switch reads as off.

namespace kestrova {

class DeveloperSwitches {
 public:
  virtual ~DeveloperSwitches() = default;
  // Every offered result records a ghost.
  virtual bool AlwaysCreateGhost() const = 0;

  static void Publish(const DeveloperSwitches* switches);  // null withdraws them
  static const DeveloperSwitches* Current();
};

}  // namespace kestrova
