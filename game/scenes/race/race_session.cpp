/*
 * Checks a car and challenge against the game records and the track data, registers what a race
 * loads, and puts the choice into the game manager before the race launch takes over. ResolveRace
 * fills a RaceChoice with bare pointers into the records, so the records must outlive it.
 * RegisterRaceContent has to run before BuildRaceManagers, because the managers look up the
 * intro-camera and speed-trap templates in the catalog while they are built. During a run
 * RaceScript polls the loading screen, the HUD and the race sequence.
 */
#include "game/scenes/race/race_session.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/scene_names.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/loading/loading_scene.h"
#include "game/scenes/race/race_templates.h"
#include "game/scenes/startup/persistent_objects.h"
#include "game/scenes/streaming/portion_scenes.h"
#include "game/scenes/track/track_scenes.h"
#include "game/streaming/loading.h"
#include "game/track/track_chain_file.h"
#include "game/track/track_scene_layout.h"
#include "game/traffic/traffic_manager.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
template <class List, class Name>
std::string Names(const List& list, Name name) {
  std::string out;
  for (const auto& item : list) out += (out.empty() ? "" : ", ") + name(*item);
  return out;
}

// Answers the first problem found, or an empty string. Each check rests on the one before: the
// layout must parse before the variant can be looked up, and the variant names the chain whose
// interface count bounds the indices.
std::string TrackProblem(const std::string& dataDir, const ChallengeDefinition& c) {
  const std::string layoutPath = dataDir + "/tracks/" + c.sceneName + ".json";
  std::ifstream in(layoutPath, std::ios::binary);
  if (!in) return "The scene " + c.sceneName + " of the challenge " + c.name + " is missing (" + layoutPath + ")";
  std::ostringstream text;
  text << in.rdbuf();
  TrackSceneLayoutResult layout = ParseTrackSceneLayout(text.str(), layoutPath);
  if (!layout.ok) return "The scene " + c.sceneName + " does not load: " + layout.error;
  const TrackVariantEntry* variant = layout.layout.FindVariant(c.trackManager);
  if (!variant)
    return "The scene " + c.sceneName + " has no track variant " + c.trackManager + " (challenge " + c.name + ")";
  TrackChainLoadResult chain = LoadTrackChainFile(dataDir + "/" + variant->chain);
  if (!chain.ok) return "The track variant " + c.trackManager + " does not load: " + chain.error;
  const int count = chain.file.chain.GetInterfaceCount();
  if (std::string problem = CheckStartInterface(*variant, count, layoutPath); !problem.empty())
    return "The track variant " + c.trackManager + " has no start line: " + problem;
  if (variant->startLineIndex < 0 || variant->startLineIndex > 4)
    return "The track variant " + c.trackManager + " has no start line (slot " +
           std::to_string(variant->startLineIndex) + ")";
  // Interfaces count from zero: a chain with 12 of them accepts 11 for a spawn or the finish and
  // reports 12.
  for (int index : {c.playerSpawnInterface, c.aiSpawnInterface, c.endChallengeInterface})
    if (index >= count)
      return "The challenge " + c.name + " names interface " + std::to_string(index) + " but the variant " +
             c.trackManager + " has " + std::to_string(count);
  return {};
}
}  // namespace

// Compares addresses, not names, so `challenge` must be the records' own object; a copy would
// match no car. If several cars list it, the first in record order is taken.
const CarDefinition* OwnCarOf(const GameRecords& records, const ChallengeDefinition& challenge) {
  for (const auto& car : records.cars)
    if (std::find(car->challenges.begin(), car->challenges.end(), &challenge) != car->challenges.end())
      return car.get();
  return nullptr;
}

// `out` is filled as the lookups succeed, so after a track problem both pointers are set although
// a message comes back. Callers must judge by the string, not by the pointers.
std::string ResolveRace(const GameRecords& records, const std::string& dataDir, const std::string& challengeName,
                        const std::string& carCode, RaceChoice& out) {
  out = {};
  out.challenge = records.FindChallenge(challengeName);
  if (!out.challenge)
    return "Unknown challenge \"" + challengeName +
           "\"; the challenges are: " + Names(records.challenges, [](const ChallengeDefinition& c) { return c.name; });
  out.car = carCode.empty() ? OwnCarOf(records, *out.challenge) : records.FindCar(carCode);
  if (!out.car) {
    if (!carCode.empty())
      return "Unknown car \"" + carCode +
             "\"; the cars are: " + Names(records.cars, [](const CarDefinition& c) { return c.ID; });
    return "The challenge " + challengeName + " belongs to no car; name one with --car";
  }
  return TrackProblem(dataDir, *out.challenge);
}

void RegisterRaceContent(Engine& engine, const std::string& dataDir, const GameRecords& records) {
  // The coast road streams its portions; they must be known before the track scene loads.
  RegisterPortionScenes(engine, dataDir, std::string(scene_names::kCoastRoad));
  RegisterTrackScenes(engine, dataDir);
  TrafficManager::InstallLookup();
  RegisterLoadingScene(engine.scenes());
  RegisterRaceTemplates(records);
}

GameObject& BuildRaceManagers(const GameRecords& records) {
  return BuildPersistentObjects(records, [](GameObject& managers) { AddRaceToManagers(managers); });
}

bool SelectRace(const RaceChoice& choice) {
  GameManager* gm = GameManager::instance();
  if (!gm || !choice.challenge || !choice.car) {
    Log::Error("A race cannot be selected without the game manager, a challenge and a car");
    return false;
  }
  int index = -1;
  // Empty entries are passed over. The loop runs to the end, so with two garage cars of the same
  // definition the later one is selected.
  for (std::size_t i = 0; i < gm->ownedCars.size(); ++i)
    if (gm->ownedCars[i] && gm->ownedCars[i]->carDefRef == choice.car) index = static_cast<int>(i);
  if (index < 0) {
    // A car not yet in the garage list gets an object of its own, which must survive scene changes
    // because the list goes on referring to its CarCusto.
    GameObject* object = GameObject::Create(choice.car->ID + " Garage Car");
    auto* custo = object->AddComponent<CarCusto>();
    custo->carDefRef = choice.car;
    custo->cpvRef = CarPlayerValues(choice.car->ID);
    KeepAcrossScenes(*object);
    gm->ownedCars.emplace_back(custo);
    index = static_cast<int>(gm->ownedCars.size()) - 1;
  }
  gm->carSelectedIndex = index;
  // This copies the car's list, so adding a foreign challenge below leaves the records alone. With
  // three challenges of the car's own, the foreign one lands at index 3 and is selected there.
  gm->validChallenges = choice.car->challenges;
  auto it = std::find(gm->validChallenges.begin(), gm->validChallenges.end(), choice.challenge);
  if (it == gm->validChallenges.end()) it = gm->validChallenges.insert(gm->validChallenges.end(), choice.challenge);
  gm->challengeSelectedIndex = static_cast<int>(it - gm->validChallenges.begin());
  return true;
}

// The launch is looked up before the selection, so a missing launch does not leave a changed
// garage behind.
void StartRace(const RaceChoice& choice) {
  RaceLaunch* launch = RaceLaunch::instance();
  if (!launch) {
    Log::Error("A race cannot start without the race launch on the managers");
    return;
  }
  if (SelectRace(choice)) launch->StartLoadRace(choice.challenge->sceneName);
}

// Does at most one thing per frame: the loading prompt first, then the control choice, then the
// time limit.
void RaceScript::Update() {
  if (Loading* loading = Loading::instance(); loading && loading->promptShown() && !loading->closing) {
    loading->EndLoading();
    return;
  }
  RaceSequenceManager* race = RaceSequenceManager::instance();
  if (!race) return;
  if (UIDashboardDisplay* hud = UIDashboardDisplay::Find();
      hud && hud->oneTimeControlPanel && hud->oneTimeControlPanel->activeSelf()) {
    if (auto* keyboard = hud->oneTimeControlPanel->transform().Find("Keyboard"))
      if (auto* button = keyboard->gameObject().GetComponent<ui::Button>()) button->onClick.Invoke();
    return;
  }
  // The timer is read once per update, so a limit of 90 ends the drive on the first update at or
  // past 90 s. The loss is recorded before GoToNext so that the next step already finds it.
  if (maxTime > 0 && race->current() == RaceSequence::DRIVE && race->raceTimer >= maxTime) {
    Log::Warning("The drive reached its time limit of " + std::to_string(maxTime) + " s: the run is lost");
    timedOut = true;
    race->playerVictory = false;
    race->GoToNext();
  }
}

}  // namespace kestrova
