/*
 * Sends a moving box through trigger volumes and checks the order and number of enter, stay and
 * exit calls. Journal components on both sides write to one shared log, which is then counted by
 * exact line. A Journal can also deactivate its own object or destroy the zone from inside the
 * enter call, which tests that event delivery copes with changes made in its callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/physics/physics_fixture.h"

namespace kestrova {
namespace {

using testing::MakeBox;
using testing::PhysicsScene;

enum class Act { None, DeactivateSelf, DestroyZone };

// log has to be set before the first event, since Note writes through it unchecked; zone is read
// only for DestroyZone.
struct Journal : Component {
  std::vector<std::string>* log = nullptr;
  Act onEnter = Act::None;
  GameObject* zone = nullptr;
  void Note(const char* what, Collider& other) {
    log->push_back(gameObject().name + "." + what + ":" + other.gameObject().name);
  }
  void OnTriggerEnter(Collider& other) override {
    // The note comes first: when the zone is destroyed below, other goes with it and its name can
    // no longer be read.
    Note("Enter", other);
    if (onEnter == Act::DeactivateSelf) gameObject().SetActive(false);
    if (onEnter == Act::DestroyZone) DestroyImmediate(zone);
  }
  void OnTriggerStay(Collider& other) override { Note("Stay", other); }
  void OnTriggerExit(Collider& other) override { Note("Exit", other); }
};

int CountOf(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

TEST(Triggers, BodyPassingThroughAVolume) {
  struct Case {
    Act act;
    int zoneEnters, zoneStays, zoneExits, carStays;
  };
  // The zone hears of a pair before the car. The car (1 m box) crosses a 2 m zone at 10 m/s: it overlaps it for 0.3 s =
  // 15 steps.
  for (Case c :
       {Case{Act::None, 1, 15, 1, 15}, Case{Act::DeactivateSelf, 1, 0, 1, 0}, Case{Act::DestroyZone, 1, 0, 0, 0}}) {
    PhysicsScene s;
    std::vector<std::string> log;
    GameObject* zone = GameObject::Create("Zone");
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // The zone reaches from z = -1 to 1 and the car half a metre either way, so they overlap while
    // the car's centre travels from -1.5 to 1.5.
    box->size = {4, 4, 2};
    zone->AddComponent<Journal>()->log = &log;
    Rigidbody* car = MakeBox("Car", {0, 0, -5});
    car->SetUseGravity(false);
    car->SetVelocity({0, 0, 10});
    auto* j = car->gameObject().AddComponent<Journal>();
    j->log = &log;
    j->onEnter = c.act;
    j->zone = zone;
    s.Steps(100);
    const int actIndex = static_cast<int>(c.act);
    EXPECT_EQ(CountOf(log, "Car.Enter:Zone"), 1) << actIndex;
    EXPECT_EQ(CountOf(log, "Zone.Enter:Car"), c.zoneEnters) << actIndex;
    EXPECT_EQ(CountOf(log, "Zone.Stay:Car"), c.zoneStays) << actIndex;
    EXPECT_EQ(CountOf(log, "Zone.Exit:Car"), c.zoneExits) << actIndex;
    EXPECT_EQ(CountOf(log, "Car.Stay:Zone"), c.carStays) << actIndex;
    // A car that switched itself off hears no exit, though the zone does; a destroyed zone ends
    // the pair without an exit on either side.
    EXPECT_EQ(CountOf(log, "Car.Exit:Zone"), c.act == Act::None ? 1 : 0) << actIndex;
    if (c.act == Act::None) {
      EXPECT_EQ(log.front(), "Zone.Enter:Car");  // the trigger's side hears first
      EXPECT_EQ(log.back(), "Car.Exit:Zone");
    }
  }
}

TEST(Triggers, SensorOnAChildReportsToItselfAndItsBodyButNeverItsOwnCar) {
  PhysicsScene s;
  std::vector<std::string> log;
  Rigidbody* car = MakeBox("Car", {0, 0, 0});
  car->SetUseGravity(false);
  car->gameObject().AddComponent<Journal>()->log = &log;
  GameObject* sensor = GameObject::Create("Sensor");
  sensor->layer = LayerMask::NameToLayer("Car Trigger");
  sensor->transform().SetParent(&car->transform(), false);
  auto* sphere = sensor->AddComponent<SphereCollider>();
  sphere->isTrigger = true;
  sphere->radius = 10;
  sensor->AddComponent<Journal>()->log = &log;
  Rigidbody* other = MakeBox("Other", {0, 0, 30});
  other->SetUseGravity(false);
  other->SetVelocity({0, 0, -10});  // reaches the sensor after about 2 s
  s.Steps(150);
  EXPECT_EQ(CountOf(log, "Sensor.Enter:Other"), 1);
  EXPECT_EQ(CountOf(log, "Car.Enter:Other"), 1);  // through its child's sensor
  // The car's own box sits inside the sphere from the start, yet it must not set off the sensor it
  // carries.
  EXPECT_EQ(CountOf(log, "Sensor.Enter:Car"), 0);
  EXPECT_GT(CountOf(log, "Sensor.Stay:Other"), 0);
}

}  // namespace
}  // namespace kestrova
