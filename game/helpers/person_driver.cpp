#include "game/helpers/person_driver.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/race/race_sequence_manager.h"
#include "game/track/race_track_manager.h"
#include "platform/engine/time.h"
#include "platform/input/scripted_input.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {

constexpr float kSample = 10;         // m between the points of the road the person looks at
constexpr float kSight = 220;         // m of road ahead the person looks at
constexpr float kSteerGain = 2.6f;    // wheel per radian of aim angle
constexpr float kWheelSlack = 0.08f;  // how close to the wanted wheel is close enough
constexpr float kMinKeyTime = 0.06f;  // s: the fastest a finger changes a key

Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

// The road's middle ahead of `position`, from the section the car is in, resampled every
// kSample metres: what the road looks like from the driver's seat.
std::vector<Vector3> RoadAhead(const RaceTrackManager& track, Vector3 position, int target) {
  std::vector<Vector3> raw{Flat(position)};
  const int n = track.GetInterfaceCount();
  float length = 0;
  for (int i = 0; i < n && length < kSight; ++i) {
    const TrackInterface* ti = track.GetInterface((target + i) % n);
    if (!ti) break;
    length += Vector3::Distance(raw.back(), Flat(ti->position()));
    raw.push_back(Flat(ti->position()));
  }
  std::vector<Vector3> out{raw.front()};
  float carried = 0;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    Vector3 from = raw[i - 1];
    float segment = Vector3::Distance(from, raw[i]);
    while (carried + segment >= kSample && segment > 0) {
      const float t = (kSample - carried) / segment;
      from = Vector3::Lerp(from, raw[i], t);
      segment = Vector3::Distance(from, raw[i]);
      out.push_back(from);
      carried = 0;
    }
    carried += segment;
  }
  return out;
}

// Radius of the circle through three points (a straight gives a very large one).
float Radius(Vector3 a, Vector3 b, Vector3 c) {
  const float ab = Vector3::Distance(a, b), bc = Vector3::Distance(b, c), ca = Vector3::Distance(c, a);
  const float cross = std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
  return cross < 1e-4f ? 1e6f : ab * bc * ca / (2 * cross);
}

}  // namespace

void PersonDriver::Hold(KeyCode key, bool held) {
  if (!input) return;
  if (held)
    input->KeyDown(key);
  else
    input->KeyUp(key);
}

void PersonDriver::ReleaseAll() {
  for (KeyCode k : {KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow}) Hold(k, false);
  pedal_ = steering_ = 0;
  feel_.Reset();
  driving_ = false;
}

void PersonDriver::OnDisable() { ReleaseAll(); }

void PersonDriver::Update() {
  RaceSequenceManager* race = RaceSequenceManager::instance();
  CarController* car = VehicleSettings::Get().activePlayerVehicle.get();
  const RaceTrackManager* track = RaceTrackManager::instance();
  const bool drive = race && car && track && race->current() == RaceSequence::DRIVE && Time::timeScale() > 0;
  if (!drive) {
    if (driving_) ReleaseAll();
    return;
  }
  if (!driving_) {
    driving_ = true;
    nextDecision_ = Time::time();
    stillFor_ = 0;
  }
  const float dt = Time::deltaTime();
  if (Time::time() >= nextDecision_) {
    Decide(*car, *track);
    nextDecision_ += decisionPeriod;
    if (nextDecision_ < Time::time()) nextDecision_ = Time::time() + decisionPeriod;
  }
  Feather(dt);
}

void PersonDriver::Decide(CarController& car, const RaceTrackManager& track) {
  ++decisions_;
  const Transform& body = car.transform();
  const Vector3 position = body.position();
  const int found = track.GetInterface(position, hint_);
  if (found < 0) return;  // off every section: keep doing what it did, the reset will come
  hint_ = found;
  speed_ = car.speed();
  const float v = speed_ / 3.6f;
  const std::vector<Vector3> road = RoadAhead(track, position, found);

  // Steering: at the road's middle a little time ahead, as seen from the seat.
  const float lookAhead = std::clamp(v * lookAheadTime, 10.0f, 45.0f);
  Vector3 aim = road.back();
  for (std::size_t i = 1; i < road.size(); ++i)
    if (Vector3::Distance(road.front(), road[i]) >= lookAhead) {
      aim = road[i];
      break;
    }
  const Vector3 forward = Flat(body.forward()).normalized();
  const Vector3 right{forward.z, 0, -forward.x};
  const Vector3 to = aim - Flat(position);
  const float angle = std::atan2(Vector3::Dot(to, right), Vector3::Dot(to, forward));
  wheelWanted_ = std::clamp(kSteerGain * angle, -1.0f, 1.0f);

  // Pedals: no faster than the bends ahead allow with the braking left before each one.
  float allowed = 1e6f;
  float along = 0;
  for (std::size_t i = 1; i + 1 < road.size(); ++i) {
    along += Vector3::Distance(road[i - 1], road[i]);
    const float bend = std::sqrt(cornerGrip * Radius(road[i - 1], road[i], road[i + 1]));
    allowed = std::min(allowed, std::sqrt(bend * bend + 2 * braking * std::max(0.0f, along - kSample)));
  }
  // A car in the way ahead, as the screen shows it: no faster than it goes until there is room.
  for (CarController* other : GameObject::FindObjectsOfType<CarController>()) {
    if (other == &car) continue;
    const Vector3 offset = Flat(other->transform().position() - position);
    const float ahead = Vector3::Dot(offset, forward), aside = Vector3::Dot(offset, right);
    if (ahead > 0 && ahead < 12 + 1.5f * v && std::fabs(aside) < 3.0f)
      allowed = std::min(allowed, std::max(0.0f, other->speed() / 3.6f - (ahead < 10 ? 3.0f : 0.0f)));
  }
  // Facing away from the road: slow down and turn round first.
  if (std::fabs(angle) > 1.2f) allowed = std::min(allowed, 6.0f);
  const int pedal = v > allowed + 1.5f ? -1 : v < allowed - 0.5f ? 1 : 0;
  // The brake key at a standstill drives backwards: only brake while moving.
  pedal_ = pedal == -1 && speed_ < 8 ? 0 : pedal;
  Hold(KeyCode::UpArrow, pedal_ == 1);
  Hold(KeyCode::DownArrow, pedal_ == -1);

  // Stuck against something with the throttle held: back on the road.
  stillFor_ = pedal_ == 1 && speed_ < 4 ? stillFor_ + decisionPeriod : 0.0f;
  if (stillFor_ >= stuckTime && input) {
    input->PressKey(KeyCode::R);
    ++resetsAsked_;
    stillFor_ = 0;
    feel_.Reset();
  }
}

void PersonDriver::Feather(float dt) {
  keyHeld_ += dt;
  const float wheel = feel_.value();
  int want = 0;
  if (wheelWanted_ - wheel > kWheelSlack) want = 1;
  if (wheel - wheelWanted_ > kWheelSlack) want = -1;
  // Near the wanted wheel with the wheel off centre: keep the key that holds it there.
  if (want == 0 && std::fabs(wheelWanted_) > kWheelSlack && steering_ == (wheelWanted_ > 0 ? 1 : -1)) want = steering_;
  if (want != steering_ && keyHeld_ >= kMinKeyTime) {
    steering_ = want;
    keyHeld_ = 0;
    Hold(KeyCode::LeftArrow, steering_ == -1);
    Hold(KeyCode::RightArrow, steering_ == 1);
  }
  feel_.Step(steering_, speed_, dt);
}

}  // namespace kestrova
