#pragma once
// The painted body as one lofted skin: a cross-section at each station along the car, from the
// description's side and plan lines, with the wheel arches cut out of the sills, the glasshouse
// (closed cars) or the cockpit (open cars) rising or sinking out of the shoulders. The faces of
// the windows are taken out of the skin as the glass.

#include <vector>

#include "platform/mesh.h"
#include "tools/cargen/car_description.h"

namespace kestrova::cargen {

struct WheelPlacement {
  float radius = 0.33f;
  float halfTrack = 0.775f;  // centre of the tyre from the car's middle
  float halfBase = 1.3f;
  float width = 0.2f;
};

struct BodyMeshes {
  Mesh paint, glass, cabinLining;  // the lining is the inside of the glasshouse
};

class BodyShape {
 public:
  BodyShape(const CarDescription& car, const WheelPlacement& wheels);

  BodyMeshes Build() const;
  // Where the skin's surface is at height y, x from the middle: the foremost (nose) or rearmost
  // z of the station rings that hold the point; 0 when none does.
  float NoseZ(float x, float y) const;
  float TailZ(float x, float y) const;
  float halfLength() const { return car_.length * 0.5f; }
  float Top(float z) const;     // shoulder height
  float Bottom(float z) const;  // sill height, arches cut out
  float HalfWidth(float z) const;
  float Cabin(float z) const;    // glasshouse height over the shoulder
  float Cockpit(float z) const;  // cockpit depth under the shoulder

 private:
  // The half section at z, from the bottom centre up the right side to the top centre.
  std::vector<Vector2> HalfSection(float z) const;
  std::vector<Vector2> Ring(float z) const;  // the whole section, left side mirrored
  std::vector<float> Stations() const;
  struct Row {
    float z;
    std::vector<Vector2> ring;
  };
  // The station rings, with three shrinking rings past each end: a rounded nose and tail.
  std::vector<Row> Rows() const;

  const CarDescription& car_;
  WheelPlacement wheels_;
};

// The control points of the half section, and how finely each span is divided.
inline constexpr int kSectionControls = 11;
inline constexpr int kSectionDivisions = 3;
inline constexpr int kHalfRing = (kSectionControls - 1) * kSectionDivisions;

}  // namespace kestrova::cargen
