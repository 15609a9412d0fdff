/*
 * Builds a whole garage session in one process and takes it down again. The constructor opens
 * storage, writes the prefilled values and loads the records before it creates the world and its
 * managers, and the garage scene comes last, if it is wanted. The other methods step that world
 * until a condition holds or look cars up through the GameManager singleton.
 */
#include "tests/game/garage/garage_fixture.h"

#include <stdexcept>

#include "game/core/scene_names.h"
#include "game/core/template_catalog.h"
#include "game/scenes/garage/garage_session.h"
#include "platform/device.h"
#include "platform/localization.h"
#include "platform/native_services.h"
#include "platform/tween.h"

namespace kestrova::testing {

GarageGame::GarageGame(GarageOptions options) {
  Application::SetPersistentDataPath(folder_.path().string());
  prefs_ = SqlitePreferenceStore::Open((folder_.path() / "prefs.sqlite").string());
  if (!prefs_) throw std::runtime_error("cannot open the test preference store");
  installed_.emplace(prefs_.get());
  if (options.prefill) options.prefill(*prefs_);
  RecordsResult loaded = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records");
  if (!loaded.ok()) throw std::runtime_error("shipped records do not load");
  records_ = loaded.records;
  LoadShippedLocalization();
  world_ = std::make_unique<TestWorld>();
  RegisterGarageContent(world_->engine(), Application::dataPath(), *records_);
  BuildGarageManagers(*records_);
  if (options.load) LoadGarage();
}

GarageOptions ReadyToRace() {
  return {.prefill =
              [](PreferenceStore& prefs) {
                prefs.SetString("PrivacyOK", "true");
                prefs.SetString("ChallengeShown", "true");
                prefs.SetInt("Points", 300);
              },
          .load = false};
}

GarageGame::~GarageGame() {
  // The world goes first, while the preference store and the records are still alive. What follows
  // is process-wide state that would otherwise reach the next test.
  world_.reset();
  TemplateCatalog::Clear();
  GarageCarousel::clock = nullptr;
  NativeServices::Install({});
  Application::SetPersistentDataPath("");
}

void GarageGame::LoadGarage() {
  world_->scenes().LoadScene(std::string(scene_names::kGarage));
  world_->StepUntil([this] { return GameManager::instance() && GameManager::instance()->carSelectedIndex >= 0; }, 240);
  SettleCamera();
}

void GarageGame::Refill() {
  gm().ResetAllCars(Localization::Instance());
  // LoadGarage waits for an index of 0 or more, so a stale one would end its wait before the
  // refilled garage has chosen a car.
  gm().carSelectedIndex = -1;
  world_->Step(2);
}

void GarageGame::SettleCamera() {
  world_->StepUntil(
      [] {
        // An enabled controller alone does not end the wait: the tween on the orbiter, or on the
        // controller's own object if there is none, must be over too.
        OrbitController* orbit = GarageCarousel::CameraOrbit();
        return orbit && orbit->enabled() &&
               !Tweens::IsTweening(orbit->orbiter ? orbit->orbiter.get() : &orbit->gameObject());
      },
      400);
}

int GarageGame::CarouselIndexOf(const CarCusto& car) const {
  const auto& anchors = GameManager::instance()->carAnchors;
  for (std::size_t i = 0; i < anchors.size(); ++i)
    if (anchors[i] && car.transform().IsChildOf(anchors[i]->transform())) return static_cast<int>(i);
  return -1;
}

// The same search in filling order, so one car has two numbers: with three cars, the one on fill
// anchor 0 stands on carousel anchor 3.
int GarageGame::FillIndexOf(const CarCusto& car) const {
  const auto& anchors = GameManager::instance()->carAnchorsAddOrder;
  for (std::size_t i = 0; i < anchors.size(); ++i)
    if (anchors[i] && car.transform().IsChildOf(anchors[i]->transform())) return static_cast<int>(i);
  return -1;
}

CarCusto* GarageGame::CarWithId(const std::string& id) const {
  for (const Ref<CarCusto>& car : GameManager::instance()->ownedCars)
    if (car && car->carDefRef && car->carDefRef->ID == id) return car.get();
  return nullptr;
}

}  // namespace kestrova::testing
