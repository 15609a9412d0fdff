// What the drivers write into the race HUD: the player's race position, the distance left in a
// top-speed run and the delivery damage gauge.
#include <gtest/gtest.h>

#include "game/ai/ai_car_controller.h"
#include "game/driving/player_car_controller.h"
#include "game/driving/ui_dashboard_display.h"
#include "tests/game/ai/drivers_fixture.h"

namespace kestrova {
namespace {

using testing::DriversWorld;

// A HUD with the elements the drivers write, registered as the player's.
struct Hud {
  UIDashboardDisplay* hud = nullptr;
  ui::Text* first = nullptr;
  ui::Text* gap = nullptr;
  ui::Image* gauge = nullptr;

  Hud() {
    GameObject* root = ui::CreateUIObject("HUD");
    // Builds one HUD line with its text in a child object, and hands that text back through the
    // reference parameter so the tests can read what was written.
    auto line = [root](const char* name, ui::Text*& info) {
      GameObject* go = ui::CreateUIObject(name, root);
      auto* l = go->AddComponent<TopLeftBlockLine>();
      info = ui::CreateUIObject("Info", go)->AddComponent<ui::Text>();
      l->Info = info;
      return l;
    };
    TopLeftBlockLine* firstLine = line("First", first);
    TopLeftBlockLine* gapLine = line("Gap", gap);
    GameObject* frame = ui::CreateUIObject("Gauge Frame", root);  // shown in deliveries only
    gauge = ui::CreateUIObject("Gauge", frame)->AddComponent<ui::Image>();
    root->SetActive(false);  // wired up before it enables
    hud = root->AddComponent<UIDashboardDisplay>();
    hud->firstLine = firstLine;
    hud->thirdLine = gapLine;
    // The gap line serves both as the third line and as the gap time, so text written through
    // either pointer ends up in the same place.
    hud->GapTime = gapLine;
    hud->DamageGauge = gauge;
    // Drivers reach the HUD through this canvas, so it is registered before any of the tests
    // creates a car.
    VehicleSettings::Get().activePlayerCanvas = root;
    root->SetActive(true);
  }
};

// A race on a ring: the player's car ten interfaces ahead, the opponent at the start, driving.
struct RingRace {
  explicit RingRace(int laps) {
    RaceTrackManager* track = w.BuildTrack(testing::CircleChain(80, 40, 60));
    w.StartSession(ChallengeType::RACE, 0, 0, laps);
    w.challenge.aiSpawnInterface = 0;
    GameObject* playerObject = GameObject::Create("Player");
    playerObject->transform().SetPositionAndRotation(track->GetInterface(10)->position(),
                                                     track->GetInterface(10)->rotation());
    player = playerObject->AddComponent<PlayerCarController>();
    CarController* car = w.SpawnCar(0, 0, false, "Opponent");
    ai = car->gameObject().AddComponent<AICarController>();
    ai->isOpponent = true;
    w.Steps(2);
    ai->player = player;
    w.Drive();
    w.Steps(2);
  }
  DriversWorld w;
  Hud hud;
  PlayerCarController* player = nullptr;
  AICarController* ai = nullptr;
};

TEST(RaceHud, OpponentShowsThePlayersPlace) {
  RingRace race(2);
  EXPECT_EQ(race.hud.first->text, "1st") << "the player is ten interfaces ahead";
  int steps = 0;
  while (race.ai->GetCurrentTarget() <= race.player->GetCurrentTarget() && steps++ < 3000) race.w.Steps(1);
  race.w.Steps(1);
  EXPECT_EQ(race.hud.first->text, "2nd");
}

// A player ten interfaces ahead on the lap but a lap down is second, not first.
TEST(RaceHud, ALappedPlayerIsSecond) {
  RingRace race(3);
  ASSERT_EQ(race.hud.first->text, "1st");
  race.ai->lapCount = 1;
  race.w.Steps(2);
  EXPECT_EQ(race.hud.first->text, "2nd");
}

TEST(RaceHud, TopSpeedDistanceCountsDownToTheFinish) {
  DriversWorld w;
  RaceTrackManager* track = w.BuildTrack(testing::CircleChain(80, 40, 60));
  w.StartSession(ChallengeType::TOP_SPEED, 0, 6, 1);
  Hud hud;
  CarController* car = w.SpawnCar(0, 0, false, "Player");
  VehicleSettings::Get().SetActivePlayerVehicle(car);
  car->gameObject().AddComponent<PlayerCarController>();
  w.Steps(2);
  w.Drive();
  w.Steps(1);
  const std::string start = hud.gap->text;
  // Checked first because back() must not be called on an empty string.
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(start.back(), 'm');
  // Up to just short of the finishing plane (through interface 5, the one before the end).
  const TrackInterface& last = *track->GetInterface(5);
  // One step for each interface: the car is set 0.5 past the planes of interfaces 1 to 4 so that
  // each counts as passed, then 0.03 short of interface 5.
  for (int i = 1; i <= 5; ++i) {
    const TrackInterface& ti = *track->GetInterface(i);
    const Vector3 at = i < 5 ? ti.position() + ti.look() * 0.5f : ti.position() - ti.look() * 0.03f;
    car->transform().SetPositionAndRotation(at + Vector3{0, 0.5f, 0}, last.rotation());
    w.Steps(1);
  }
  // The remaining 0.03 is shown as 0.0 with one decimal. The plane has not been crossed, so the
  // run is still in the drive.
  EXPECT_EQ(hud.gap->text, "0.0m");
  // stof reads the leading number and stops at the "m".
  EXPECT_GT(std::stof(start), 30.0f);
  EXPECT_EQ(w.race->current(), RaceSequence::DRIVE);
}

TEST(RaceHud, DamageGaugeShrinksFromGreenToRed) {
  DriversWorld w;
  w.BuildTrack(testing::CircleChain(80, 40, 60));
  w.StartSession(ChallengeType::DELIVERY, 0, -1, 1);
  Hud hud;
  CarController* car = w.SpawnCar(0, 0, false, "Player");
  auto* player = car->gameObject().AddComponent<PlayerCarController>();
  w.Steps(2);
  w.Drive();
  // Two seconds of driving first, since hits at the very start of the game do not count.
  w.Steps(static_cast<int>(2 / testing::kStep));
  Collision hit;
  ContactPoint contact;
  // The normal and the relative velocity both point along z, so the full 25 counts as damage.
  contact.normal = {0, 0, 1};
  contact.thisCollider = car->GetComponent<BoxCollider>();
  hit.contacts = {contact};
  hit.relativeVelocity = {0, 0, 25};
  player->PlayerCollision(*car, hit);  // half the damage the car can take
  // 25 of the 50 the car can take leaves half the gauge, so its full width is 250.
  EXPECT_FLOAT_EQ(ui::RectOf(hud.gauge->gameObject()).sizeDelta.x, 125);
  EXPECT_FLOAT_EQ(hud.gauge->color.r, 1);
  EXPECT_FLOAT_EQ(hud.gauge->color.g, 1);  // yellow at half damage
  // Enough time for the second hit to count as a separate crash; it brings the damage to 50 and
  // the gauge to zero width.
  w.Steps(static_cast<int>(2 / testing::kStep));
  player->PlayerCollision(*car, hit);
  EXPECT_FLOAT_EQ(ui::RectOf(hud.gauge->gameObject()).sizeDelta.x, 0);
  EXPECT_FLOAT_EQ(hud.gauge->color.g, 0);  // red, destroyed
}

}  // namespace
}  // namespace kestrova
