/*
 * Runs the start-up scene from launch to the garage against temporary folders and an SQLite
 * preference file. Launch throws away the old world and builds a new one, while the folders and
 * preferences stay, so calling it twice in a test acts as a restart of the game. Tests then step
 * the world by frames or seconds and look at the active scene, the log, the stored preferences and
 * the copied files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/core/game_manager.h"
#include "game/core/profile_keys.h"
#include "game/core/scene_names.h"
#include "game/garage/popup_controller.h"
#include "game/scenes/startup/persistent_objects.h"
#include "game/scenes/startup/startup_scene.h"
#include "game/startup/splash_screen.h"
#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/device.h"
#include "platform/localization.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// A start-up on its own data and profile folders, with stand-ins for the garage and the scan.
class StartupFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The French locale has to be in place before Launch, since the first test expects start-up to
    // choose "fr" from it.
    setenv("LC_ALL", "fr_BE.UTF-8", 1);
    data_ = folder_.path() / "data";
    fs::create_directories(data_ / "scan");
    fs::copy(fs::path(KESTROVA_SOURCE_DATA_DIR) / "localization.csv", data_ / "localization.csv");
    // Without the recursive option, fs::copy takes the files directly inside audio and leaves out
    // its subfolders.
    fs::copy(fs::path(KESTROVA_SOURCE_DATA_DIR) / "audio", data_ / "audio");
    // Each scan file holds its own name as its text, so a copy can later be checked for both
    // completeness and identity.
    for (const char* name : kTrackerDatasetFiles)
      ASSERT_TRUE(Files::WriteAllText((data_ / "scan" / name).string(), name));
    Application::SetDataPath(data_.string());
    Application::SetPersistentDataPath((folder_.path() / "profile").string());
    prefs_ = SqlitePreferenceStore::Open((folder_.path() / "prefs.sqlite").string());
    installed_.emplace(prefs_.get());
    RecordsResult loaded = LoadGameRecords(fs::path(KESTROVA_SOURCE_DATA_DIR) / "records");
    ASSERT_TRUE(loaded.ok());
    records_ = loaded.records;
    testing::LoadShippedLocalization();
  }
  void TearDown() override {
    // The world goes first, while the data paths and the preference store it was running on are
    // still set.
    world_.reset();
    unsetenv("LC_ALL");
    Application::SetDataPath("");
    Application::SetPersistentDataPath("");
  }
  void Launch() {
    // Without this reset, make_unique would build the new world while the old one was still alive.
    world_.reset();
    world_ = std::make_unique<testing::TestWorld>();
    SceneManager& scenes = world_->scenes();
    for (std::string_view name : {scene_names::kGarage, scene_names::kCarScan}) {
      std::string shown(name);
      SceneDefinition stand_in;
      // Captures the name by value because the build step runs after this loop has ended.
      stand_in.build = [shown](SceneBuild& b) { b.AddStep([shown] { GameObject::Create(shown + " stand-in"); }); };
      scenes.RegisterScene(shown, stand_in);
    }
    RegisterStartupScene(scenes, [this] { BuildPersistentObjects(*records_); });
    scenes.LoadScene(kStartupScene);
  }
  std::string ActiveScene() {
    Scene* s = world_->scenes().GetActiveScene();
    return s ? s->name() : "";
  }
  SplashScreen* Splash() {
    GameObject* o = GameObject::Find("Splash");
    return o ? o->GetComponent<SplashScreen>() : nullptr;
  }

  // Members are destroyed in reverse order: the world first, then the installed scope, then the
  // store it points to, and last the folder that holds the database file.
  testing::TempFolder folder_;
  fs::path data_;
  std::unique_ptr<SqlitePreferenceStore> prefs_;
  std::optional<ScopedPreferenceStore> installed_;
  GameRecordsPtr records_;
  std::unique_ptr<testing::TestWorld> world_;
};

TEST_F(StartupFlow, FirstStartWelcomesInFrenchThenTheGarageForGood) {
  Launch();
  ASSERT_TRUE(GameManager::instance());
  // 1.9 s is just short of the 2 s welcome check; the next 0.2 s carries the flow past it.
  world_->StepSeconds(1.9f);
  EXPECT_EQ(ActiveScene(), kStartupScene);
  world_->StepSeconds(0.2f);
  EXPECT_EQ(Localization::Instance().currentLanguage(), "fr");
  PopupController* layer = PopupController::Instance();
  ASSERT_TRUE(layer);
  PopupInfo* welcome = layer->GetPanel("WelcomePanel");
  ASSERT_TRUE(welcome);
  EXPECT_EQ(welcome->Title->text, "Bienvenue !");
  EXPECT_TRUE(world_->log().Contains("Extraction Done"));
  welcome->CancelButton->Press();
  EXPECT_TRUE(world_->StepUntil([&] { return ActiveScene() == scene_names::kGarage; }));
  EXPECT_EQ(PlayerPrefs::GetInt(profile_keys::kFirstLoad, 0), 1);

  world_->log().Clear();
  // The second launch finds kFirstLoad at 1 in the same preferences, so the 2.5 s below pass the
  // moment of the welcome without showing it.
  Launch();
  world_->StepSeconds(2.5f);
  EXPECT_TRUE(world_->StepUntil([&] { return ActiveScene() == scene_names::kGarage; }));
  EXPECT_FALSE(world_->log().Contains("WelcomePanel"));
}

TEST_F(StartupFlow, TheScanDatabaseIsCopiedWholeAndADamagedCopyReplaced) {
  fs::path copy = folder_.path() / "profile" / kTrackerDatasetFolder / kTrackerDatasetFiles[0];
  fs::create_directories(copy.parent_path());
  // Plants a cut-off file at the destination before start-up, so a copy step that merely checked
  // for existence would keep it and fail the text comparison.
  ASSERT_TRUE(Files::WriteAllText(copy.string(), "half a fi"));
  Launch();
  world_->Step(4);
  for (const char* name : kTrackerDatasetFiles) {
    TextFile text = Files::ReadAllText((copy.parent_path() / name).string());
    ASSERT_TRUE(text) << name;
    EXPECT_EQ(text.text, name);
    EXPECT_TRUE(world_->log().Contains(std::string("OBB Extractor - File successfully saved at: ") +
                                       (copy.parent_path() / name).string()));
  }
  // No temporary file may be left beside the finished copies.
  for (auto& e : fs::directory_iterator(copy.parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(StartupFlow, AMissingPackagedFileIsLoggedAndTheFlowGoesOn) {
  // Removes the file from the test's own data folder, not from the source data.
  fs::remove(data_ / "scan" / kTrackerDatasetFiles[1]);
  Launch();
  world_->Step(4);
  EXPECT_TRUE(world_->log().Contains("OBB Extractor - Failure - File does not exist at: "));
  EXPECT_TRUE(world_->log().Contains("Extraction Done"));
}

TEST_F(StartupFlow, LoadingNumberIsTheMeanOfTheRampAndTheLoad) {
  Launch();
  SplashScreen* splash = Splash();
  ASSERT_TRUE(splash);
  // The ramp fills in 2 s and the load has not begun, so it counts as 0: at 1 s (50 + 0) / 2 = 25,
  // at 2 s (100 + 0) / 2 = 50, and at 5 s the full ramp still gives 50.
  struct Case {
    float time;
    const char* caption;
  } cases[] = {{0, "Chargement 0 % "}, {1, "Chargement 25 % "}, {2, "Chargement 50 % "}, {5, "Chargement 50 % "}};
  // No frame has run since Launch, so the caption's language is set by hand.
  Localization::Instance().SetLanguage("fr");
  for (const Case& c : cases) {
    splash->timeInScene = c.time;
    EXPECT_EQ(splash->LoadingCaption(), c.caption) << c.time;
  }
  splash->timeInScene = 3;
  splash->LoadGarage();
  world_->StepUntil([&] { return splash == nullptr || ActiveScene() == scene_names::kGarage; });
  EXPECT_EQ(ActiveScene(), scene_names::kGarage);
}

TEST_F(StartupFlow, ContinueLoadingRunsTheSceneChoiceOnce) {
  // With the scan done and the first load recorded, the scene choice leads straight to the garage.
  PlayerPrefs::SetString(profile_keys::kInitialScanDone, "true");
  PlayerPrefs::SetInt(profile_keys::kFirstLoad, 1);
  for (float delay : {0.0f, 1.0f}) {
    Launch();
    SplashScreen* splash = Splash();
    ASSERT_TRUE(splash);
    splash->loadingDelay = delay;
    splash->ContinueLoading();
    int garageLoads = 0;
    // Declared after garageLoads, which the callback holds by reference, so the subscription ends
    // before the counter does. It is also gone before the next Launch replaces the world.
    Subscription counting = world_->scenes().sceneLoaded.Subscribe([&](Scene& s, LoadSceneMode) {
      if (s.name() == scene_names::kGarage) ++garageLoads;
    });
    // Long enough for both delays, 0 s and 1 s, to run out.
    world_->StepSeconds(1.5f);
    EXPECT_EQ(garageLoads, 1) << delay;  // the choice ran once; the welcome check is after 2 s
  }
}

}  // namespace
}  // namespace kestrova
