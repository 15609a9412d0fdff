#pragma once
// Streaming of a long track in portions, each a scene of its own named
// <raceTrackID>_<portion ID>. The portions chain by identifiers; when the player's car enters a
// portion, the manager keeps it, `nextPortionsToLoadNB` portions ahead and
// `prevPortionsToLoadNB` behind, loads the missing ones one at a time and unloads the others
// once the wanted ones are present. The first two ("CORE" and "01") load through the loading
// screen, so the race starts with them.

#include <memory>
#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/scenes.h"

namespace kestrova {

class RTPortion;

struct Variants {
  std::string variantName;
  std::string portionID;
};

class RTLManager : public Component, public Singleton<RTLManager> {
 public:
  std::string raceTrackID;
  std::vector<std::string> activeVariants;  // by priority
  bool loadOnStart = true;
  int nextPortionsToLoadNB = 2;
  int prevPortionsToLoadNB = 1;
  Ref<RTPortion> currentPortion;
  std::vector<Ref<RTPortion>> loadedPortions;
  std::vector<Ref<RTPortion>> portionsToClean;
  int nextPortionsLoadedNB = 0;
  int prevPortionsLoadedNB = 0;
  std::string loadingNext;
  std::string loadingPrev;
  std::shared_ptr<AsyncOperation> latestLoading;

  static RTLManager* Get() { return instance(); }

  void Load();
  void CheckNextPortion(RTPortion* p);
  void CheckPrevPortion(RTPortion* p);
  void RegisterLoadedPortion(RTPortion* newPortion);
  void UnregisterPortion(RTPortion* portion);
  Task OnPlayerEnter(Ref<RTPortion> enteredPortion);

  std::string SceneNameOf(const std::string& portionID) const { return raceTrackID + "_" + portionID; }

  void Awake() override;
  void Start() override;

 private:
  // Keeps the track scene active: objects made during the race (the cars, the traffic) go to
  // the active scene and must not go away with a portion unloaded behind the player.
  void KeepTrackSceneActive(Scene* active);
  enum class Way { Next, Prev };
  void Check(RTPortion* p, Way way);
  RTPortion* FindLoaded(const std::string& id) const;
  void CleanUp();
  // Loads a portion additively by the end of this frame; logs and keeps going when the scene
  // cannot be loaded.
  void StartLoad(const std::string& sceneName);
  Subscription activeSceneChanged_;
};

// One per portion scene, on an object whose trigger volumes cover the portion.
class RTPortion : public Component {
 public:
  std::string ID;
  std::string stdPrevPortionID;
  std::vector<Variants> variantsPrevPortionID;
  std::string stdNextPortionID;
  std::vector<Variants> variantsNextPortionID;

  std::string GetNextPortionID() const;
  std::string GetPrevPortionID() const;

  // Called by the portion's trigger volumes (which may sit on child objects): a collider
  // entered one of them. The player's car entering a portion that is not the current one
  // starts OnPlayerEnter; moving on between the volumes of the current portion does not.
  void PlayerEntered(Collider& other);

  void Awake() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override { PlayerEntered(other); }
};

// Forwards a child trigger volume's reports to the portion above it.
class RTPortionTrigger : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace kestrova
