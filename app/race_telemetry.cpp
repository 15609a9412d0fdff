/*
 * Writes one CSV row per physics step for the car the player is in. Open must succeed before rows
 * appear; Start then launches a task that samples the car after each fixed step, and Close tells
 * whether all the writes went through. Distance keeps running state between samples, which starts
 * again when the car changes.
 */
#include "app/race_telemetry.h"

#include <cerrno>
#include <cstring>

#include "game/driving/player_car_controller.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "game/track/race_track_manager.h"
#include "platform/log.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {

// Closes a file that Close never reached, without reporting a failed write.
RaceTelemetry::~RaceTelemetry() {
  if (file_) std::fclose(file_);
}

bool RaceTelemetry::Open(const std::string& path) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    Log::Error("Cannot write the telemetry to " + path + ": " + std::strerror(errno));
    return false;
  }
  failed_ = std::fprintf(file_, "%s\n", kHeader) < 0;
  return !failed_;
}

bool RaceTelemetry::Close() {
  if (!file_) return false;
  // fclose stands first so that it runs even after an earlier failure. It also flushes the
  // buffered rows, so a full disk may show up only here.
  failed_ = std::fclose(file_) != 0 || failed_;
  file_ = nullptr;
  if (failed_) Log::Error("The telemetry file " + path_ + " is incomplete: a write failed");
  return !failed_;
}

void RaceTelemetry::Start() { StartTask(Sample()); }

// Adds up the straight lengths between successive targets, then subtracts what is left to the next
// one along the segment. With 100 m passed and 30 m left it gives 70, less the origin. Without a
// target interface the value stays at the last total passed.
float RaceTelemetry::Distance(const Vector3& position, int target) {
  RaceTrackManager* track = RaceTrackManager::instance();
  const TrackInterface* next = track ? track->GetInterface(target) : nullptr;
  if (!next) return passed_ - origin_;
  if (target != target_) {
    if (const TrackInterface* previous = track->GetInterface(target_)) {
      Vector3 step = next->position() - previous->position();
      passed_ += step.magnitude();
      segment_ = step.normalized();
    }
    target_ = target;
  }
  // Before the first interface change the direction is the one to the target.
  Vector3 ahead = next->position() - position;
  Vector3 direction = segment_.magnitude() > 0 ? segment_ : ahead.normalized();
  float distance = passed_ - Vector3::Dot(ahead, direction);
  // The first sample sets the zero. With nothing passed and the target 40 m ahead, distance is -40
  // and becomes the origin; 10 m further on it is -30, which gives 10.
  if (!originSet_) {
    origin_ = distance;
    originSet_ = true;
  }
  return distance - origin_;
}

Task RaceTelemetry::Sample() {
  for (;;) {
    // Waiting comes first in the loop, so the continue below still gives way to the next step
    // while there is no car or file.
    co_await NextFixedStep{};
    RaceLaunch* launch = RaceLaunch::instance();
    GameObject* player = launch ? launch->playerCar.get() : nullptr;
    CarController* car = player ? player->GetComponent<CarController>() : nullptr;
    if (!car || !file_) continue;
    // A new car forgets the old target and direction, so its distance is measured afresh from
    // where it stands.
    if (car != car_) {
      car_ = car;
      target_ = -1;
      segment_ = Vector3();
      passed_ = 0;
      originSet_ = false;
    }
    auto* driver = player->GetComponent<PlayerCarController>();
    int target = driver ? driver->GetCurrentTarget() : -1;
    // The lane the car is on, whoever drives it: the player's controller keeps no lane of its own.
    RaceTrackManager* track = RaceTrackManager::instance();
    int lane = track && target >= 0 ? track->GetClosestRaceLine(target, player->transform().position(), false) : -1;
    RaceSequenceManager* race = RaceSequenceManager::instance();
    float time = race ? race->raceTimer : 0.0f;
    float gap = race ? race->currentTimeGap : 0.0f;
    float distance = Distance(player->transform().position(), target);
    int written = std::fprintf(file_, "%.4f,%.3f,%d,%d,%.3f,%.4f,%.4f,%.4f,%d,%.1f,%.4f\n", time, distance, target,
                               lane, car->speed(), car->throttleInput, car->brakeInput, car->steerInput,
                               car->currentGear(), car->engineRPM(), gap);
    // Remembered rather than acted on: sampling goes on and Close reports it.
    if (written < 0) failed_ = true;
    ++rows_;
  }
}

}  // namespace kestrova
