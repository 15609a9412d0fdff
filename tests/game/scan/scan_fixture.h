#pragma once
// The scan scene over a scripted tracker: the core game (records, profile, game manager), the
// shipped target database loaded without a backend, and status changes fed to the tracker
// as its worker would hand them over. Garage loads are counted.

#include <gtest/gtest.h>

#include "game/scan/car_scan_manager.h"
#include "platform/analytics.h"
#include "platform/ar.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {

class CapturedAnalytics : public AnalyticsSink {
 public:
  bool Record(const AnalyticsEvent& event) override {
    events.push_back(event);
    return true;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& e : events) n += e.name == name;
    return n;
  }
  std::vector<AnalyticsEvent> events;
};

class ScanGame {
 public:
  explicit ScanGame(CameraPolicy camera = CameraPolicy::AlwaysGranted);
  ~ScanGame();

  CoreGame& core() { return core_; }
  TestWorld& world() { return core_.world(); }
  CarScanManager& scan() { return *manager_; }
  CapturedAnalytics& analytics() { return analytics_; }
  int garageLoads() const { return garageLoads_; }

  // The tracker reports one target's change, as its worker would at the next frame.
  void Report(const std::string& target, TrackableStatus previous, TrackableStatus status);
  // Sets the screen's clock and runs one frame of (almost) no time.
  void At(float seconds);
  int LitSegments() const;

 private:
  CoreGame core_;
  CapturedAnalytics analytics_;
  Ref<CarScanManager> manager_;
  int garageLoads_ = 0;
};

}  // namespace kestrova::testing
