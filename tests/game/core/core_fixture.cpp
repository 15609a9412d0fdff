/*
 * Puts a headless game together and takes it down again. Construction works from the stores
 * outward: data path, preferences, optional cloud, native services, records and localization come
 * before the world, whose game manager and profile draw on them. Relaunch repeats just the world
 * step, so the stores keep their contents.
 */
#include "tests/game/core/core_fixture.h"

#include <random>
#include <stdexcept>

#include "platform/localization.h"

namespace kestrova::testing {

TempFolder::TempFolder() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("kestrova-core-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error_code a failed removal is reported in ec and not thrown as a filesystem error,
  // which would end the process if it left a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void LoadShippedLocalization() {
  static bool loaded = false;
  // A failed load leaves the flag false, so the next call tries again. The language is set on
  // every call, as the shared instance may still hold another test's choice.
  if (!loaded) loaded = static_cast<bool>(Localization::Instance().LoadResource("localization.csv"));
  Localization::Instance().SetLanguage("en");
}

CoreGame::CoreGame(CoreOptions options) : options_(std::move(options)) {
  Application::SetPersistentDataPath(folder_.path().string());
  prefs_ = SqlitePreferenceStore::Open((folder_.path() / "prefs.sqlite").string());
  if (!prefs_) throw std::runtime_error("cannot open the test preference store");
  installedPrefs_.emplace(prefs_.get());
  if (options_.prefillDevice) options_.prefillDevice(*prefs_);
  if (options_.withCloud) {
    cloud_ = std::make_unique<TestCloudStore>(options_.cloud);
    if (options_.prefillCloud) options_.prefillCloud(*cloud_);
  }
  NativeServices::Install({nullptr, &leaderboards_, cloud_.get(), nullptr, nullptr});
  RecordsResult loaded = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records");
  if (!loaded.ok()) throw std::runtime_error("shipped records do not load: " + loaded.errors.front().ToString());
  records_ = loaded.records;
  LoadShippedLocalization();
  Build();
}

CoreGame::~CoreGame() {
  // The world goes first, while the stores and services its objects may use still exist. The
  // members then die in reverse order, the preference store before the folder that holds its file.
  world_.reset();
  NativeServices::Install({});
  Application::SetPersistentDataPath("");
}

void CoreGame::Build() {
  world_ = std::make_unique<TestWorld>();
  // After a relaunch the old entries would point into the destroyed world.
  anchors.clear();
  Prefab startup("Startup", [this](GameObject& root) {
    GameObject* anchorsRoot = GameObject::Create("Garage Anchors");
    for (int i = 0; i < 8; ++i) {
      GameObject* anchor = GameObject::Create("Anchor" + std::to_string(i));
      anchor->transform().SetParent(&anchorsRoot->transform());
      anchors.push_back(anchor);
    }
    GameObject* managers = GameObject::Create("Managers");
    managers->transform().SetParent(&root.transform());
    auto* gm = managers->AddComponent<GameManager>();
    gm->validCarDef = records_->CarList();
    for (GameObject* a : anchors) {
      gm->carAnchors.emplace_back(a);
      gm->carAnchorsAddOrder.emplace_back(a);
    }
    auto* profile = managers->AddComponent<PlayerData>();
    profile->gParams = &records_->globalParams;
  });
  Instantiate(startup);
  if (options_.startProfile) world_->Step(1);
}

void CoreGame::Relaunch() {
  // Build's assignment would construct the new world before freeing the old one, so the old one is
  // dropped first.
  world_.reset();
  Build();
}

const ChallengeDefinition& CoreGame::Challenge(const std::string& name) const {
  const ChallengeDefinition* c = records_->FindChallenge(name);
  if (!c) throw std::runtime_error("no challenge " + name);
  return *c;
}

}  // namespace kestrova::testing
