/*
 * Sets up the process-wide services that the scan scene relies on, builds the scene and lets it
 * start. The order matters: the analytics sink, the camera policy and the target database are in
 * place before the scene is built, because its first frames already use them. The destructor
 * detaches what would outlive the object.
 */
#include "tests/game/scan/scan_fixture.h"

#include "game/core/scene_names.h"
#include "game/scenes/scan/scan_scene.h"

namespace kestrova::testing {

ScanGame::ScanGame(CameraPolicy camera) {
  Analytics::SetSink(&analytics_);
  CameraPermission::Reset();
  CameraPermission::SetPolicy(camera);
  ArTracker::InstallBackend(nullptr);
  ArTracker::Instance().SetSource("");
  EXPECT_TRUE(ArTracker::Instance().LoadDatabase(KESTROVA_SOURCE_DATA_DIR "/scan", "Benelux Scan DB"));
  SceneDefinition garage;
  // The garage is an empty scene whose build step only counts, so a load can be observed without
  // building the real one.
  garage.build = [this](SceneBuild&) { ++garageLoads_; };
  world().scenes().RegisterScene(std::string(scene_names::kGarage), garage);
  manager_ = BuildScanScene(core_.gm().validCarDef);
  world().Step(2);  // start-up, and the camera permission's answer
}

ScanGame::~ScanGame() {
  ArTracker::Instance().Stop();
  // The sink is a member of this object, so the global pointer to it must be cleared before it is
  // destroyed.
  Analytics::SetSink(nullptr);
  CameraPermission::Reset();
}

void ScanGame::Report(const std::string& target, TrackableStatus previous, TrackableStatus status) {
  const TargetDatabase* db = ArTracker::Instance().database();
  ASSERT_NE(db, nullptr);
  // The tracker identifies a target by its index in the database, so the name is looked up first;
  // an unknown name fails the test instead of passing silently.
  for (std::size_t i = 0; i < db->targets.size(); ++i)
    if (db->targets[i].name == target) {
      ArTracker::Instance().Deliver({{static_cast<int>(i), previous, status}}, {});
      return;
    }
  FAIL() << "no target " << target;
}

void ScanGame::At(float seconds) {
  manager_->timeInScreen = seconds;
  // The tiny step lets the screen redraw from the clock just set without moving it noticeably:
  // 1.999 s stays below the 2 s fill time.
  world().Step(1, 1e-6f);
}

int ScanGame::LitSegments() const {
  Transform& gauge = manager_->fullGaugeParent->transform();
  int lit = 0;
  for (int i = 0; i < gauge.childCount(); ++i) lit += gauge.GetChild(i)->gameObject().activeSelf();
  return lit;
}

}  // namespace kestrova::testing
