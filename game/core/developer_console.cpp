/*
 * Keeps the offered registrars and the started flag in one shared state, so entries may be offered
 * before or after the start and still reach the console.
 */
#include "game/core/developer_console.h"

#include <memory>
#include <vector>

#include "platform/console.h"
#include "platform/log.h"

namespace kestrova {

namespace {
struct State {
  // Null when the console existed before Start, so Reset leaves that one alone.
  std::unique_ptr<Console> owned;
  std::vector<DeveloperConsole::Registrar> offers;
  bool started = false;
};
State& Current() {
  static State state;
  return state;
}
}  // namespace

void DeveloperConsole::Start() {
  State& s = Current();
  if (s.started) return;
  if (!Console::Current()) s.owned = std::make_unique<Console>();
  s.started = true;
  Log::Info("Developer console started");
  for (const Registrar& registrar : s.offers) registrar(*Console::Current());
}

bool DeveloperConsole::IsStarted() { return Current().started; }

void DeveloperConsole::Offer(Registrar registrar) {
  State& s = Current();
  if (s.started && Console::Current()) registrar(*Console::Current());
  // The move comes after the call above, which needs the function intact.
  s.offers.push_back(std::move(registrar));
}

void DeveloperConsole::Reset() {
  State& s = Current();
  s.owned.reset();
  s.offers.clear();
  s.started = false;
}

}  // namespace kestrova
