#pragma once
// What a car looks like, as a modeller would sketch it: the side silhouette (heights along the
// car), the plan (half widths), the cabin, and the details of its kind and year. Lengths in
// metres from the car's centre, z forward; the wheels sit where the physics puts them.

#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrova::cargen {

// A point of a profile: `at` along the car as a share of its half length (-1 tail .. 1 nose).
struct ProfilePoint {
  float at;
  float value;
};
using Profile = std::vector<ProfilePoint>;

enum class Cabin { Closed, Open };
enum class LampShape { Round, Rectangular, Slim };
enum class RimStyle { Wire, Spokes, Slots, Disc };
enum class BumperStyle { Chrome, Rubber, BodyColour };

struct CarDescription {
  std::string id;
  float length = 4.3f;
  float halfWidth = 0.88f;
  Profile top;          // the shoulder line: bonnet, belt and deck heights
  Profile bottom;       // the sills and the valance lines (wheel arches are cut out of it)
  Profile width;        // half width as a share of halfWidth (plan view)
  float crown = 0.03f;  // how much the bonnet and deck rise at the middle
  Cabin cabin = Cabin::Closed;
  // Closed: the glasshouse from the rear window's foot to the windscreen's foot, its roof
  // between roofRear and roofFront (shares of the half length).
  float screenFoot = 0.25f, roofFront = 0.0f, roofRear = -0.45f, rearFoot = -0.7f;
  float roofHeight = 1.35f;
  float tumblehome = 0.78f;  // roof half width as a share of the belt's
  bool bPillar = true;
  // Open: the cockpit between these shares, this deep below the shoulder.
  float cockpitFront = 0.15f, cockpitRear = -0.45f, cockpitDepth = 0.32f;
  LampShape headlamps = LampShape::Round;
  LampShape rearLamps = LampShape::Round;
  RimStyle rims = RimStyle::Spokes;
  BumperStyle bumpers = BumperStyle::Chrome;
  float grilleWidth = 0.5f, grilleHeight = 0.2f;  // metres
  bool bonnetScoop = false;
  Color paint{0.8f, 0.1f, 0.08f, 1};  // until the game paints it
  Color interior{0.35f, 0.2f, 0.12f, 1};
  Color plate{0.95f, 0.95f, 0.92f, 1};
};

// The seven cars of the game.
const std::vector<CarDescription>& CarDescriptions();

}  // namespace kestrova::cargen
