#include "game/ai/abstract_car_controller.h"

#include "game/core/challenge_definition.h"
#include "platform/vehicle.h"

namespace kestrova {

void AbstractCarController::Awake() { carController = GetComponent<CarController>(); }

AbstractCarController* AbstractCarController::trueController() {
  // A disabled player controller tracks nothing (the AI drives that car), so it cannot answer.
  // Asked by every sensor report, so the components are walked without collecting them.
  for (const auto& component : gameObject().components())
    if (auto* c = dynamic_cast<AbstractCarController*>(component.get());
        c && c->IsAlive() && c->isPlayerController_ && c->enabled())
      return c;
  return this;
}

void AbstractCarController::ActivateRecoveryMode(bool activate) {
  NavMode = activate ? RaceDriverNavigationMode::Recovery : RaceDriverNavigationMode::LineFollowing;
}

bool FinishReached(const ChallengeDefinition& challenge, int target, int lapCount) {
  if (target != challenge.endChallengeInterface) return false;
  const int laps =
      challenge.endChallengeInterface == challenge.playerSpawnInterface ? challenge.lapNumber : challenge.lapNumber - 1;
  return lapCount >= laps;
}

AbstractCarController* FindCarController(GameObject& object) {
  AbstractCarController* c = object.GetComponentInParent<AbstractCarController>();
  return c ? c->trueController() : nullptr;
}

}  // namespace kestrova
