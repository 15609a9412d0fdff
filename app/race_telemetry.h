#pragma once
// `kestrova race --telemetry FILE.csv`: one CSV row per physics step of the player's car
// (time, distance along the track, interface, lane, speed, inputs, gear, engine speed, gap to
// the rival), for tools/plot_telemetry.py.

#include <cstdio>
#include <string>

#include "platform/math.h"
#include "platform/objects.h"

namespace kestrova {

class RaceTelemetry : public Component {
 public:
  static constexpr const char* kHeader =
      "time,distance,interface,lane,speed,throttle,brake,steering,gear,engine_rpm,gap";

  ~RaceTelemetry() override;
  // Opens the file and writes the header. False (and logs why) when it cannot be written.
  bool Open(const std::string& path);
  // Flushes and closes the file. False when a row could not be written.
  bool Close();
  long rows() const { return rows_; }

  void Start() override;

 private:
  Task Sample();
  // Metres along the centre line from where the car first stood, following its interfaces.
  float Distance(const Vector3& position, int target);

  std::FILE* file_ = nullptr;
  std::string path_;
  long rows_ = 0;
  bool failed_ = false;
  const void* car_ = nullptr;  // the car followed; a reload's new car starts again
  int target_ = -1;
  Vector3 segment_;  // direction from the previous target to the current one
  float passed_ = 0;
  float origin_ = 0;
  bool originSet_ = false;
};

}  // namespace kestrova
