/*
 * Turns a car description and its wheel placement into named meshes, each tied to one material,
 * plus four wheels. BuildCarParts makes the body skin from BodyShape, then hands shared Part
 * buffers to the Append helpers, which add lamps, bumpers, grille and cabin fittings at places
 * read off that same shape. Bumpers come before the grille and plates because they supply the
 * heights those two use. Normals are computed once the geometry is complete, empty parts are
 * dropped, and the wheels are built about their own centres and kept apart from the body parts.
 */
#include "tools/cargen/car_parts.h"

#include <algorithm>
#include <cmath>

#include "tools/cargen/mesh_tools.h"

namespace kestrova::cargen {

namespace {

// Positions in the list that Materials returns, so both must keep the same order. A Part stores
// just this number, and the GLB writer passes it on unchanged as the glTF material index.
enum MaterialIndex {
  kPaint,
  kChrome,
  kGlass,
  kTrim,
  kGrille,
  kHeadlight,
  kRearLight,
  kPlate,
  kInterior,
  kRubber,
  kRim
};

// One entry for each MaterialIndex, in that order. The list is complete even when a car has no
// part for some entry, so the indices mean the same on every car. Wire rims get a brighter colour
// and a lower roughness, 0.15 against 0.35.
std::vector<PartMaterial> Materials(const CarDescription& car) {
  const bool wire = car.rims == RimStyle::Wire;
  return {
      {"Paint", car.paint, 0.0f, 0.35f},
      {"Chrome", {0.95f, 0.95f, 0.96f, 1}, 1.0f, 0.08f},
      {"Glass", {0.06f, 0.08f, 0.10f, 0.45f}, 0.0f, 0.05f, Color::black(), true},
      {"Trim", {0.04f, 0.04f, 0.045f, 1}, 0.0f, 0.6f},
      {"Grille", {0.05f, 0.05f, 0.055f, 1}, 0.6f, 0.45f},
      {"Headlight", {0.95f, 0.95f, 0.90f, 1}, 0.0f, 0.05f, {0.9f, 0.88f, 0.75f, 1}},
      {"RearLight", {0.60f, 0.02f, 0.02f, 1}, 0.0f, 0.1f, {0.35f, 0.0f, 0.0f, 1}},
      {"Plate", car.plate, 0.0f, 0.5f},
      {"Interior", car.interior, 0.0f, 0.8f},
      {"Rubber", {0.03f, 0.03f, 0.03f, 1}, 0.0f, 0.9f},
      {"Rim", wire ? Color{0.92f, 0.92f, 0.93f, 1} : Color{0.78f, 0.79f, 0.81f, 1}, 1.0f, wire ? 0.15f : 0.35f},
  };
}

Part MakePart(const char* name, int material) {
  Part p;
  p.name = name;
  p.material = material;
  p.mesh.name = name;
  return p;
}

// A lamp's lens (and its chrome bezel on the round ones), looking along `dir` (+1 nose, -1 tail).
void AppendLamp(Mesh& lens, Mesh& bezel, LampShape shape, Vector3 at, float size, float dir) {
  switch (shape) {
    case LampShape::Round: {
      // Pairs of radius and offset along z: the profile starts at the full radius in the lamp's
      // plane and closes to almost zero radius 3.5 cm out along dir.
      std::vector<Vector2> dome;
      for (int i = 0; i <= 6; ++i) {
        float a = Mathf::PI * 0.5f * float(i) / 6;
        dome.push_back({size * std::cos(a), dir * 0.035f * std::sin(a)});
      }
      AppendLathe(lens, dome, at, 2, 20, dir > 0 ? Facing::Forward : Facing::Back);
      std::vector<Vector3> ring;
      // The last point repeats the first, at a full turn, which closes the ring. It lies 8 mm
      // outside the lens and 4 mm behind its plane.
      for (int i = 0; i <= 20; ++i) {
        float a = 2 * Mathf::PI * float(i) / 20;
        ring.push_back(at + Vector3{std::cos(a) * (size + 0.008f), std::sin(a) * (size + 0.008f), -dir * 0.004f});
      }
      AppendTube(bezel, ring, 0.012f, 1, 6);
      break;
    }
    // The two rounded shapes are symmetric in z, so they need no dir, and they leave the bezel
    // mesh untouched.
    case LampShape::Rectangular: AppendRounded(lens, at, {size * 1.6f, size * 0.7f, 0.03f}, 6); break;
    case LampShape::Slim: AppendRounded(lens, at, {size * 2.6f, size * 0.38f, 0.025f}, 8); break;
  }
}

// A bar across the nose or tail at height y, following the body's plan and wrapping the corners.
std::vector<Vector3> BumperPath(const BodyShape& body, float y, float dir, float standOff) {
  // The width is taken a tenth of the way in from the end of the car, where the plan has not yet
  // closed in to the tip.
  const float z0 = dir * body.halfLength() * 0.9f;
  const float w = body.HalfWidth(z0) * 0.97f;
  std::vector<Vector3> path;
  // Seventeen points from the left to the right. The surface is sampled at 92% of each x, so the
  // ends of the bar do not read the body at the full width, where it curves away most.
  for (int i = -8; i <= 8; ++i) {
    float x = w * float(i) / 8;
    float z = dir > 0 ? body.NoseZ(x * 0.92f, y) : body.TailZ(x * 0.92f, y);
    path.push_back({x, y, z + dir * standOff});
  }
  // Round the corners back along the sides.
  Vector3 first = path.front(), last = path.back();
  // The two ends are copies because insert can move the vector's storage. Each new point lies 18
  // cm towards the middle of the car and 2 cm inwards, making 19 points in all.
  path.insert(path.begin(), first + Vector3{0.02f, 0, -dir * 0.18f});
  path.push_back(last + Vector3{-0.02f, 0, -dir * 0.18f});
  return path;
}

// Adds both bumpers to the chrome or the trim part by style, and returns their heights through
// frontY and rearY. These are set whatever the style, since the grille and both plates are placed
// from them.
void AppendBumpers(const CarDescription& car, const BodyShape& body, Part& chrome, Part& trim, float& frontY,
                   float& rearY) {
  // Evaluate is asked for the two ends of the bottom curve, 1 being the nose and -1 the tail, and
  // the bar sits 12 cm above the result.
  frontY = Evaluate(car.bottom, 1.0f) + 0.12f;
  rearY = Evaluate(car.bottom, -1.0f) + 0.12f;
  for (float dir : {1.0f, -1.0f}) {
    float y = dir > 0 ? frontY : rearY;
    switch (car.bumpers) {
      case BumperStyle::Chrome: AppendTube(chrome.mesh, BumperPath(body, y, dir, 0.04f), 0.045f, 1.3f, 10); break;
      case BumperStyle::Rubber: AppendTube(trim.mesh, BumperPath(body, y, dir, 0.05f), 0.065f, 1.4f, 10); break;
      // Here the bumper is part of the body, so a thin strip of 1.8 cm radius lying almost on the
      // surface stands in for the bar.
      case BumperStyle::BodyColour: AppendTube(trim.mesh, BumperPath(body, y, dir, 0.004f), 0.018f, 1, 6); break;
    }
  }
}

// Runs a thin strip along each flank, 12 cm below the body's top line and over the middle 80% of
// its length, in 25 points. Height and width are read again at each point, so the strip follows
// the body's curves.
void AppendSideTrim(const BodyShape& body, Part& part, float radius) {
  const float hl = body.halfLength();
  for (float side : {-1.0f, 1.0f}) {
    std::vector<Vector3> path;
    for (int i = 0; i <= 24; ++i) {
      float z = hl * (-0.8f + 1.6f * float(i) / 24);
      float y = body.Top(z) - 0.12f;
      path.push_back({side * (body.HalfWidth(z) * 0.985f + 0.004f), y, z});
    }
    AppendTube(part.mesh, path, radius, 1, 5);
  }
}

void AppendGrille(const CarDescription& car, const BodyShape& body, float y, Part& grille, Part& chrome) {
  const float hw = car.grilleWidth * 0.5f, hh = car.grilleHeight * 0.5f;
  const float z = body.NoseZ(0, y) - 0.015f;
  // The exponent of the outline |x/hw|^p + |y/hh|^p = 1. At 2.6 it is a slightly squared oval, to
  // go with round lamps; at 6 it is nearly a rectangle.
  const float power = car.headlamps == LampShape::Round ? 2.6f : 6.0f;
  AppendRounded(grille.mesh, {0, y, z}, {hw, hh, 0.035f}, power);
  if (car.bumpers == BumperStyle::BodyColour) return;
  // A chrome surround and slats.
  std::vector<Vector3> ring;
  for (int i = 0; i <= 28; ++i) {
    float a = 2 * Mathf::PI * float(i) / 28;
    float c = std::cos(a), s = std::sin(a);
    // Raising cosine and sine to 2/p puts the point on that outline. The power is taken of the
    // absolute value, as a negative base with a fractional exponent gives NaN, and copysign then
    // restores the quadrant.
    float ex = std::copysign(std::pow(std::fabs(c), 2 / power), c),
          ey = std::copysign(std::pow(std::fabs(s), 2 / power), s);
    ring.push_back({hw * ex * 1.02f, y + hh * ey * 1.04f, z + 0.03f});
  }
  AppendTube(chrome.mesh, ring, 0.01f, 1, 5);
  for (int k = -2; k <= 2; ++k) {
    float sy = y + hh * 0.32f * float(k);
    // Solves the outline for its half width at the slat's height and keeps 95% of it, so the slats
    // end inside the surround. With p = 2.6 the middle slat reaches 0.95 of hw, and the outer
    // ones, at 0.64 of hh, about 0.82.
    float span = hw * std::pow(1 - std::pow(std::fabs(0.32f * float(k)), power), 1 / power) * 0.95f;
    AppendTube(chrome.mesh, {{-span, sy, z + 0.036f}, {0, sy, z + 0.04f}, {span, sy, z + 0.036f}}, 0.005f, 1, 4);
  }
}

void AppendPlates(const BodyShape& body, float frontY, float rearY, Part& plates) {
  // Half extents, so a plate is 52 cm wide and 11.2 cm high.
  const Vector3 half{0.26f, 0.056f, 0.006f};
  float fy = frontY - 0.02f, ry = rearY + 0.17f;
  AppendRounded(plates.mesh, {0, fy, body.NoseZ(0.2f, frontY) + 0.1f}, half, 10);
  AppendRounded(plates.mesh, {0, ry, body.TailZ(0.2f, ry) - 0.008f}, half, 10);
}

void AppendMirrors(const CarDescription& car, const BodyShape& body, Part& mirrors) {
  const float hl = body.halfLength();
  // The description gives these places as fractions of the half length, so the offsets of 0.06 and
  // 0.02 are fractions too, not metres.
  const float z = (car.cabin == Cabin::Closed ? car.screenFoot - 0.06f : car.cockpitFront - 0.02f) * hl;
  const float top = body.Top(z), x = body.HalfWidth(z) * 0.86f;
  for (float side : {-1.0f, 1.0f}) {
    Vector3 head{side * (x + 0.1f), top + 0.12f, z - 0.02f};
    // The stalk starts 2 cm inside the mirror's base line, at the body's top, and ends at the
    // centre of the head, so no gap shows at either end.
    AppendTube(mirrors.mesh, {{side * (x - 0.02f), top, z}, {side * (x + 0.05f), top + 0.08f, z - 0.01f}, head}, 0.012f,
               1, 5);
    AppendRounded(mirrors.mesh, head, {0.075f, 0.045f, 0.03f}, 3);
  }
}

void AppendInterior(const CarDescription& car, const BodyShape& body, const BodyMeshes& skin, Part& interior) {
  const float hl = body.halfLength();
  const bool open = car.cabin == Cabin::Open;
  // An open car seats its people between the cockpit's two ends, slightly nearer the rear; a
  // closed one puts them 5 cm behind the middle of the roof.
  const float seatZ = open ? (car.cockpitRear * 0.55f + car.cockpitFront * 0.45f) * hl
                           : (car.roofFront * 0.5f + car.roofRear * 0.5f) * hl - 0.05f;
  const float dashZ = open ? car.cockpitFront * hl - 0.06f : car.screenFoot * hl - 0.12f;
  const float floorY = open ? body.Top(seatZ) - car.cockpitDepth : body.Top(seatZ) - 0.32f;
  const float w = body.HalfWidth(seatZ);
  // Seat backs stay under a low roof.
  const float back = open ? 0.25f : std::min(0.27f, (body.Cabin(seatZ - 0.24f) + 0.1f) * 0.5f);
  for (float side : {-1.0f, 1.0f}) {
    Vector3 cushion{side * 0.36f * w, floorY + 0.08f, seatZ};
    AppendRounded(interior.mesh, cushion, {0.21f, 0.06f, 0.23f}, 4);
    // The centre rises with the half height, so before the tilt the lower edge stays 4 cm above
    // the cushion's centre. The cushion is 6 cm thick on each side of it, so the two overlap
    // however short the back is.
    AppendRounded(interior.mesh, cushion + Vector3{0, 0.04f + back, -0.24f}, {0.21f, back, 0.06f}, 4,
                  Quaternion::AngleAxis(-14, Vector3::right()));
  }
  const float dashY = body.Top(dashZ) - 0.05f;
  AppendRounded(interior.mesh, {0, dashY, dashZ}, {body.HalfWidth(dashZ) * 0.8f, 0.07f, 0.12f}, 4);
  // The steering wheel on the left, facing the driver.
  const Vector3 hub{-0.36f * w, dashY + 0.08f, dashZ - 0.3f};
  const Quaternion tilt = Quaternion::AngleAxis(-25, Vector3::right());
  std::vector<Vector3> rim;
  for (int i = 0; i <= 20; ++i) {
    float a = 2 * Mathf::PI * float(i) / 20;
    rim.push_back(hub + tilt * Vector3{std::cos(a) * 0.18f, std::sin(a) * 0.18f, 0});
  }
  AppendTube(interior.mesh, rim, 0.014f, 1, 6);
  AppendTube(interior.mesh, {hub, hub + tilt * Vector3{0, 0, 0.35f}}, 0.02f, 1, 6);
  // The lining comes from BodyShape::Build and takes the interior's material by being merged into
  // this mesh.
  if (!skin.cabinLining.vertices.empty()) interior.mesh.Append(skin.cabinLining);
}

// An open car's windscreen: a curved pane leaning back over the scuttle, in a chrome frame.
void AppendWindscreen(const CarDescription& car, const BodyShape& body, Part& glass, Part& chrome) {
  const float z0 = car.cockpitFront * body.halfLength() + 0.06f;
  const float foot = body.Top(z0) + car.crown * 0.5f, height = 0.3f, w = body.HalfWidth(z0) * 0.78f;
  // A point on the pane, with u from -1 to 1 across and v from 0 at the foot to 1 at the top. The
  // top lies 15 cm behind the foot, and the sides 14 cm behind the middle. Glass and frame both
  // use it, so they always meet.
  auto at = [&](float u, float v) {
    float x = w * u;
    return Vector3{x, foot + height * v, z0 - 0.5f * height * v - 0.14f * u * u};
  };
  AppendGrid(
      glass.mesh, 5, 13, [&](int r, int c) { return at(-1 + 2 * float(c) / 12, float(r) / 4); }, Vector3{0, 0.5f, 1});
  std::vector<Vector3> frame;
  for (int i = 0; i <= 12; ++i) frame.push_back(at(-1 + 2 * float(i) / 12, 1));
  // The path becomes left foot, top edge, right foot. The bottom edge has no frame.
  frame.insert(frame.begin(), at(-1, 0));
  frame.push_back(at(1, 0));
  AppendTube(chrome.mesh, frame, 0.012f, 1, 5);
}

// Builds a right-hand wheel about the origin, with its axle along x and its outer face towards +x,
// and mirrors it for the left side. Each profile pair is a radius and an offset along the axle.
Wheel MakeWheel(const CarDescription& car, const WheelPlacement& wp, const char* name, Vector3 at, bool left) {
  const float r = wp.radius, hw = wp.width * 0.5f, rimR = r * 0.68f;
  Part tyre = MakePart("Tyre", kRubber), rim = MakePart("Rim", kRim);
  AppendLathe(tyre.mesh,
              {{rimR, -hw * 0.9f},
               {r * 0.85f, -hw},
               {r * 0.95f, -hw * 0.9f},
               {r, -hw * 0.6f},
               {r * 1.01f, 0},
               {r, hw * 0.6f},
               {r * 0.95f, hw * 0.9f},
               {r * 0.85f, hw},
               {rimR, hw * 0.9f}},
              {}, 0, 32);
  // A dark drum behind the spokes, so that the wheel does not show the arch through it.
  AppendLathe(tyre.mesh, {{0.0f, -hw * 0.2f}, {rimR, -hw * 0.2f}}, {}, 0, 20, Facing::Forward);
  // The rim's barrel, then its face: hub, spokes and outer ring.
  AppendLathe(rim.mesh, {{rimR, hw * 0.85f}, {rimR, -hw * 0.1f}}, {}, 0, 28, Facing::In);
  const float face = hw * 0.75f;
  AppendLathe(rim.mesh, {{rimR * 0.82f, face}, {rimR * 1.02f, hw * 0.88f}}, {}, 0, 28, Facing::Forward);
  AppendLathe(rim.mesh, {{0.0f, face + 0.035f}, {0.035f, face + 0.03f}, {0.06f, face + 0.01f}, {0.075f, face}}, {}, 0,
              16, Facing::Forward);
  int spokes = 5;
  float share = 0.35f;
  switch (car.rims) {
    case RimStyle::Wire: spokes = 32; break;
    case RimStyle::Spokes:
      spokes = 5;
      share = 0.35f;
      break;
    case RimStyle::Slots:
      spokes = 8;
      share = 0.7f;
      break;
    case RimStyle::Disc:
      spokes = 1;
      share = 1.0f;
      break;
  }
  // Spokes start in turn at two depths on the hub and lean half a radian either way, so neighbours
  // cross as on a laced wheel.
  if (car.rims == RimStyle::Wire) {
    for (int i = 0; i < spokes; ++i) {
      float a = 2 * Mathf::PI * float(i) / float(spokes), b = a + (i % 2 == 0 ? 0.5f : -0.5f);
      Vector3 from{i % 2 == 0 ? face : face - 0.04f, std::cos(a) * 0.06f, std::sin(a) * 0.06f};
      Vector3 to{face - 0.02f, std::cos(b) * rimR * 0.85f, std::sin(b) * rimR * 0.85f};
      AppendTube(rim.mesh, {from, to}, 0.0035f, 1, 3);
    }
  } else {
    // Half the angle one spoke covers. Five spokes at a share of 0.35 cover 25.2 of every 72
    // degrees; the disc, one spoke with a share of 1, covers the whole turn.
    const float half = Mathf::PI / float(spokes) * share;
    // Wide sectors need more columns to look round: the disc gets 31, while the spoked and slotted
    // rims get the minimum of 5.
    const int columns = std::max(5, static_cast<int>(half * 10));
    for (int i = 0; i < spokes; ++i) {
      float a = 2 * Mathf::PI * float(i) / float(spokes);
      AppendGrid(
          rim.mesh, 3, columns,
          [&](int row, int col) {
            float rr = 0.07f + (rimR * 0.84f - 0.07f) * float(row) / 2;
            float aa = a - half + 2 * half * float(col) / float(columns - 1);
            float x = face - 0.012f * float(row) / 2;
            return Vector3{x, std::cos(aa) * rr, std::sin(aa) * rr};
          },
          Vector3::right());
    }
  }
  // BuildCarParts recalculates normals for body parts alone, so the wheels must have theirs before
  // they leave here.
  tyre.mesh.RecalculateNormals();
  rim.mesh.RecalculateNormals();
  Wheel w;
  w.name = name;
  w.position = at;
  tyre.mesh = left ? Mirrored(tyre.mesh) : tyre.mesh;
  rim.mesh = left ? Mirrored(rim.mesh) : rim.mesh;
  w.parts = {std::move(tyre), std::move(rim)};
  return w;
}

}  // namespace

// Assembles the whole car. The order matters: skin meshes are moved in first, then details are
// added, then normals are computed, and last the parts are moved out.
CarParts BuildCarParts(const CarDescription& car, const WheelPlacement& wheels) {
  BodyShape body(car, wheels);
  BodyMeshes skin = body.Build();
  CarParts out;
  out.materials = Materials(car);
  Part paint = MakePart("Body", kPaint), glass = MakePart("Glass", kGlass), chrome = MakePart("Chrome", kChrome);
  Part trim = MakePart("Trim", kTrim), grille = MakePart("Grille", kGrille), head = MakePart("Headlights", kHeadlight);
  Part rear = MakePart("RearLights", kRearLight), plates = MakePart("Plates", kPlate);
  Part mirrors = MakePart("Mirrors", car.bumpers == BumperStyle::Chrome ? kChrome : kTrim);
  Part interior = MakePart("Interior", kInterior);
  // These assignments replace the whole mesh, so they come before the windscreen and the scoop are
  // appended. Only these two members are moved from; AppendInterior still reads the skin's lining.
  paint.mesh = std::move(skin.paint);
  glass.mesh = std::move(skin.glass);
  if (car.cabin == Cabin::Open) AppendWindscreen(car, body, glass, chrome);

  float frontY = 0, rearY = 0;
  AppendBumpers(car, body, chrome, trim, frontY, rearY);
  if (car.bumpers == BumperStyle::Chrome) AppendSideTrim(body, chrome, 0.007f);
  const float hl = body.halfLength();
  const float lampY = body.Top(hl * 0.9f) - (car.headlamps == LampShape::Slim ? 0.06f : 0.13f);
  const float lampX = body.HalfWidth(hl * 0.9f) * 0.62f;
  const float lampSize = car.headlamps == LampShape::Round ? 0.085f : 0.08f;
  const float tailY = body.Top(-hl * 0.9f) - 0.12f;
  const float tailX = body.HalfWidth(-hl * 0.9f) * (car.rearLamps == LampShape::Slim ? 0.5f : 0.68f);
  for (float side : {-1.0f, 1.0f}) {
    float x = side * lampX;
    AppendLamp(head.mesh, chrome.mesh, car.headlamps, {x, lampY, body.NoseZ(x, lampY) - 0.01f}, lampSize, 1);
    float tx = side * tailX;
    AppendLamp(rear.mesh, chrome.mesh, car.rearLamps, {tx, tailY, body.TailZ(tx, tailY) + 0.012f},
               car.rearLamps == LampShape::Round ? 0.06f : 0.07f, -1);
  }
  // Midway between lamps and bumper, raised 2 cm: lamps at 0.65 and a bumper at 0.35 give 0.52.
  AppendGrille(car, body, (lampY + frontY) * 0.5f + 0.02f, grille, chrome);
  AppendPlates(body, frontY, rearY, plates);
  AppendMirrors(car, body, mirrors);
  AppendInterior(car, body, skin, interior);
  if (car.bonnetScoop) {
    // The paint keeps the normals it got from Build and is left out of the loop below, so the
    // scoop needs its own before it is merged.
    Mesh scoop;
    AppendRounded(scoop, {0, body.Top(hl * 0.35f) + 0.01f, hl * 0.35f}, {0.22f, 0.05f, 0.35f}, 3);
    scoop.RecalculateNormals();
    paint.mesh.Append(scoop);
  }
  for (Part* p : {&chrome, &trim, &grille, &head, &rear, &plates, &mirrors, &interior}) p->mesh.RecalculateNormals();
  // The open cars' screens were added without normals.
  if (glass.mesh.normals.size() != glass.mesh.vertices.size()) glass.mesh.RecalculateNormals();
  for (Part* p : {&paint, &glass, &chrome, &trim, &grille, &head, &rear, &plates, &mirrors, &interior})
    if (!p->mesh.triangles.empty()) out.parts.push_back(std::move(*p));

  // The centre is one wheel radius above the ground, and the front axle lies at +z.
  const float y = wheels.radius, x = wheels.halfTrack, z = wheels.halfBase;
  out.wheels.push_back(MakeWheel(car, wheels, "WheelFL", {-x, y, z}, true));
  out.wheels.push_back(MakeWheel(car, wheels, "WheelFR", {x, y, z}, false));
  out.wheels.push_back(MakeWheel(car, wheels, "WheelRL", {-x, y, -z}, true));
  out.wheels.push_back(MakeWheel(car, wheels, "WheelRR", {x, y, -z}, false));
  return out;
}

}  // namespace kestrova::cargen
