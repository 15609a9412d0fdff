#pragma once
// The loading screen between the garage and a race, and the loader with progress that the
// race launch and the track streaming load their scenes through. Scenes load added to the
// loading scene; once everything is in and the minimum time has passed it asks for a tap,
// which makes the race scene active, removes the loading scene and starts the race.

#include <memory>
#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/scenes.h"
#include "platform/ui.h"

namespace kestrova {

class Loading : public Component, public Singleton<Loading> {
 public:
  std::vector<std::shared_ptr<AsyncOperation>> operations;  // started, not yet completed
  int extraLoadingFrames = 5;                               // frames with nothing pending before the prompt
  int loadedFrameCount = 0;
  int expectedOperationsCount = 3;  // what the percentage counts against
  int completedOperations = 0;
  std::vector<Ref<GameObject>> toHideInTestDrive;
  Ref<ui::Text> progressLabel;
  std::shared_ptr<AsyncOperation> unloading;
  Ref<ui::Text> challengeDescription;
  Ref<ui::Text> targetScore;
  Ref<ui::Text> bestScoreTitle;
  Ref<ui::Text> bestScore;
  Ref<ui::Image> BGSprite;
  std::string lastSceneLoaded;
  float loadingMinLength = 5;  // s before the prompt
  float timeInLoading = 0;
  Ref<ui::Image> minimap;
  Ref<ui::Image> challengeIcon;
  ui::SpritePtr timeAttackSprite, speedTrapSprite, versusSprite, transportSprite;
  Ref<ui::Text> challengeName;
  Ref<ui::Text> trackName;
  std::vector<ui::SpritePtr> circuitSprites, coastSprites;
  std::vector<ui::SpritePtr> circuitMinimaps, coastMinimaps;
  Ref<ui::Text> pressToStart;
  bool closing = false;

  // The editor's shortcut past the minimum time; off in the game.
  bool inEditor = false;

  void LoadScene(const std::string& sceneName);
  void RegisterOperation(std::shared_ptr<AsyncOperation> newOperation);
  void OnOperationCompletion(AsyncOperation& operation);
  void EndLoading();
  // The percentage the screen shows (may pass 100 when more loads came than expected).
  int ProgressPercent() const;
  bool promptShown() const { return promptShown_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<Subscription> completions_;
  bool promptShown_ = false;
};

}  // namespace kestrova
