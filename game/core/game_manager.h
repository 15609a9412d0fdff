#pragma once
// The persistent game manager: the authored car list, the garage anchors and the cars on
// them, the selected car and challenge, the car waiting to be unlocked after a scan, and the
// scene switches between scan and garage.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/car_definition.h"
#include "game/core/challenge_definition.h"
#include "game/core/scene_names.h"
#include "platform/objects.h"
#include "platform/scenes.h"

namespace kestrova {

class CarCusto;
class Localization;

class GameManager : public Component, public Singleton<GameManager> {
 public:
  std::vector<const CarDefinition*> validCarDef;            // every car of the game
  std::vector<const ChallengeDefinition*> validChallenges;  // the selected car's challenges
  std::vector<Ref<GameObject>> carAnchors;                  // garage display spots, carousel order
  std::vector<Ref<GameObject>> carAnchorsAddOrder;          // the same spots in filling order
  std::vector<Ref<CarCusto>> ownedCars;                     // the cars standing on the anchors
  Prefab startLine;
  Prefab speedTrapCircuit;
  Prefab speedTrapRoad;
  Prefab CinematicCamera;
  Prefab hiddenVelisa;
  Prefab carUnlockTextPrefab;
  std::string carScanned;  // car code waiting to be unlocked
  int carSelectedIndex = -1;
  int challengeSelectedIndex = -1;
  Vector3 defaultCameraPos;
  Quaternion defaultCameraRot = Quaternion::identity();
  int currentPos = -1;
  std::map<const CarDefinition*, Ref<GameObject>> unlockTexts;
  bool tapping = false;
  float tapTime = 0;
  std::string raceTrackID;
  bool forceLoadState = false;

  void Awake() override;

  // ownedCars[carSelectedIndex], or null when the index is outside the list.
  CarCusto* SelectedCar() const;
  // validChallenges[challengeSelectedIndex]; null (and logged) when none is selected.
  const ChallengeDefinition* SelectedChallenge() const;
  static constexpr std::string_view carScanSceneName() { return scene_names::kCarScan; }

  // Destroys every garage car now; the next garage frame fills the garage again. The
  // localization manager is taken and not used.
  void ResetAllCars(Localization& languageManager);
  void StartCarScan();
  void LoadGarageScene();
  void LoadGarageSceneWithFader();
  void ManageSoundNewScene(Scene* current, Scene* next);

  // Owns the pending scanned car (`carScanned`) and stands it on a garage anchor: the
  // chosen one, or with -1 the preview of that car or the first free anchor. True when the
  // car was placed now; false when it was owned already or could not be placed (garage full,
  // no such anchor).
  bool ValidateCarScanned(int anchorIndex);

 private:
  int ChooseAnchor(const std::string& id) const;

  Subscription activeSceneChanged_;
};

// Moves the root of `object`'s hierarchy to the scene that outlives scene loads.
void KeepAcrossScenes(GameObject& object);

}  // namespace kestrova
