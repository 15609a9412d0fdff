/*
 * Fills one CarDescription per car and hands them all out as a shared list. Each function starts
 * from the struct's defaults and sets only what differs, so a changed default reaches every car
 * that does not name that field. Positions along the car are shares of its half length, so a new
 * length stretches the whole outline, while heights stay in metres. Profile points are listed from
 * tail to nose.
 */
#include "tools/cargen/car_description.h"

namespace kestrova::cargen {

namespace {

// A 1958 fastback grand tourer: long bonnet, round lamps, wire wheels, chrome everywhere.
CarDescription GranTurismo() {
  CarDescription c;
  c.id = "Q58";
  c.length = 4.45f;
  c.halfWidth = 0.86f;
  c.top = {{-1, 0.70f}, {-0.85f, 0.78f}, {-0.5f, 0.84f}, {0, 0.88f}, {0.3f, 0.86f}, {0.7f, 0.80f}, {1, 0.64f}};
  c.bottom = {{-1, 0.36f}, {-0.85f, 0.27f}, {0.85f, 0.27f}, {1, 0.33f}};
  // The waist of 0.95 between the full widths at -0.6 and 0.6 draws the sides in by about 4 cm
  // (0.86 to 0.817 m).
  c.width = {{-1, 0.78f},   {-0.7f, 0.97f}, {-0.6f, 1.0f},  {-0.2f, 0.95f},
             {0.2f, 0.95f}, {0.6f, 1.0f},   {0.75f, 0.96f}, {1, 0.70f}};
  c.crown = 0.04f;
  c.screenFoot = 0.04f;
  c.roofFront = -0.16f;
  c.roofRear = -0.4f;
  // With a half length of 2.225 m the rear slope runs 1.18 m from the roof at -0.4, almost to the
  // tail, which makes the fastback.
  c.rearFoot = -0.93f;
  c.roofHeight = 1.25f;
  c.tumblehome = 0.74f;
  c.bPillar = false;
  c.rims = RimStyle::Wire;
  c.grilleWidth = 0.46f;
  c.grilleHeight = 0.22f;
  c.paint = {0.72f, 0.74f, 0.76f, 1};
  c.interior = {0.55f, 0.33f, 0.18f, 1};
  return c;
}

// A 1964 two-seat roadster: open, short, round lamps, wire wheels.
CarDescription Roadster() {
  CarDescription c;
  c.id = "RZ64";
  c.length = 3.95f;
  c.halfWidth = 0.82f;
  // An open car has no glasshouse, so the body takes nothing from the screen, roof and pillar
  // fields, and they keep their defaults. The cockpit fields count instead.
  c.cabin = Cabin::Open;
  c.top = {{-1, 0.70f}, {-0.8f, 0.80f}, {-0.3f, 0.84f}, {0.2f, 0.84f}, {0.7f, 0.78f}, {1, 0.62f}};
  c.bottom = {{-1, 0.34f}, {-0.85f, 0.26f}, {0.85f, 0.26f}, {1, 0.31f}};
  c.width = {{-1, 0.82f}, {-0.65f, 1.0f}, {-0.3f, 0.96f}, {0.3f, 0.96f}, {0.65f, 1.0f}, {1, 0.74f}};
  c.cockpitFront = 0.1f;
  c.cockpitRear = -0.45f;
  // Measured down from the shoulder: where that stands at 0.84 m, the cockpit floor lies at 0.50
  // m.
  c.cockpitDepth = 0.34f;
  c.rims = RimStyle::Wire;
  c.grilleWidth = 0.42f;
  c.grilleHeight = 0.16f;
  c.paint = {0.1f, 0.3f, 0.18f, 1};
  c.interior = {0.12f, 0.1f, 0.09f, 1};
  return c;
}

// A 1967 spider: small and rounded, open, a wide mouth, steel wheels with hubcaps.
CarDescription Spider() {
  CarDescription c;
  c.id = "MIRO";
  c.length = 3.85f;
  c.halfWidth = 0.80f;
  c.cabin = Cabin::Open;
  c.top = {{-1, 0.66f}, {-0.8f, 0.76f}, {-0.4f, 0.80f}, {0.1f, 0.80f}, {0.6f, 0.74f}, {1, 0.56f}};
  c.bottom = {{-1, 0.33f}, {-0.85f, 0.25f}, {0.85f, 0.25f}, {1, 0.30f}};
  c.width = {{-1, 0.76f}, {-0.6f, 1.0f}, {0, 0.95f}, {0.6f, 1.0f}, {1, 0.66f}};
  // The bonnet's middle stands 5 cm above the shoulder line, which rounds the section; the crown
  // fades to nothing at full width.
  c.crown = 0.05f;
  c.cockpitFront = 0.18f;
  c.cockpitRear = -0.38f;
  c.cockpitDepth = 0.32f;
  c.rims = RimStyle::Disc;
  c.grilleWidth = 0.56f;
  c.grilleHeight = 0.11f;
  c.paint = {0.8f, 0.1f, 0.08f, 1};
  c.interior = {0.2f, 0.15f, 0.12f, 1};
  return c;
}

// A 1972 four-door saloon: a notchback with a tall glasshouse, square lamps, slotted wheels.
CarDescription Saloon() {
  CarDescription c;
  c.id = "Q17";
  c.length = 4.45f;
  c.halfWidth = 0.88f;
  c.top = {{-1, 0.82f}, {-0.85f, 0.88f}, {-0.55f, 0.90f}, {0, 0.92f}, {0.5f, 0.90f}, {0.85f, 0.86f}, {1, 0.78f}};
  c.bottom = {{-1, 0.35f}, {-0.85f, 0.28f}, {0.85f, 0.28f}, {1, 0.33f}};
  c.width = {{-1, 0.92f}, {-0.8f, 0.99f}, {0, 1.0f}, {0.8f, 0.99f}, {1, 0.90f}};
  c.crown = 0.02f;
  c.screenFoot = 0.3f;
  c.roofFront = 0.08f;
  c.roofRear = -0.42f;
  // The rear window drops within 0.40 m, from -0.42 to -0.6, and leaves a deck of 0.89 m behind
  // it: the notchback. The pillar flag stays at its default of true, so the side glass is split at
  // -0.13.
  c.rearFoot = -0.6f;
  c.roofHeight = 1.4f;
  c.tumblehome = 0.82f;
  c.headlamps = LampShape::Rectangular;
  c.rearLamps = LampShape::Rectangular;
  c.rims = RimStyle::Slots;
  c.grilleWidth = 0.6f;
  c.grilleHeight = 0.16f;
  c.paint = {0.15f, 0.22f, 0.45f, 1};
  c.interior = {0.3f, 0.28f, 0.26f, 1};
  return c;
}

// A 1975 hill-climb car: short, wide flared arches, a scoop on the bonnet, rubber bumpers.
CarDescription Hillclimb() {
  CarDescription c;
  c.id = "HL5";
  c.length = 3.75f;
  c.halfWidth = 0.9f;
  c.top = {{-1, 0.80f}, {-0.85f, 0.86f}, {-0.5f, 0.88f}, {0, 0.90f}, {0.5f, 0.88f}, {0.85f, 0.84f}, {1, 0.74f}};
  c.bottom = {{-1, 0.31f}, {-0.85f, 0.23f}, {0.85f, 0.23f}, {1, 0.27f}};
  // The flares come from the plan alone: between 0.45 and 0.62 the half width grows from 0.80 to
  // 0.90 m within 0.32 m of length. The peaks should stay near the axles, whose place comes from
  // the wheel placement and not from here.
  c.width = {{-1, 0.86f},    {-0.75f, 0.97f}, {-0.62f, 1.0f}, {-0.45f, 0.89f},
             {0.45f, 0.89f}, {0.62f, 1.0f},   {0.75f, 0.97f}, {1, 0.80f}};
  c.screenFoot = 0.32f;
  c.roofFront = 0.1f;
  c.roofRear = -0.72f;
  // The roof runs far back and then falls over 0.47 m, ending about 6 cm before the tail, so there
  // is hardly any deck.
  c.rearFoot = -0.97f;
  c.roofHeight = 1.37f;
  c.tumblehome = 0.84f;
  c.bPillar = false;
  c.rearLamps = LampShape::Rectangular;
  c.rims = RimStyle::Spokes;
  c.bumpers = BumperStyle::Rubber;
  c.grilleWidth = 0.5f;
  c.grilleHeight = 0.14f;
  c.bonnetScoop = true;
  c.paint = {0.95f, 0.95f, 0.93f, 1};
  c.interior = {0.1f, 0.1f, 0.1f, 1};
  return c;
}

// A 1981 V6 coupé: a low nose rising to a high cut-off tail under a long rear window, square
// lamps, a light strip across the tail, rubber bumpers.
CarDescription Coupe() {
  CarDescription c;
  c.id = "DRN";
  c.length = 4.35f;
  c.halfWidth = 0.88f;
  // The shoulder is highest near the tail (0.97 m) and falls to 0.66 m at the nose. The glasshouse
  // stands on this line, so it rises less above the body towards the rear.
  c.top = {{-1, 0.95f}, {-0.85f, 0.97f}, {-0.5f, 0.95f}, {0, 0.9f}, {0.5f, 0.84f}, {0.85f, 0.76f}, {1, 0.66f}};
  c.bottom = {{-1, 0.33f}, {-0.85f, 0.27f}, {0.85f, 0.25f}, {1, 0.29f}};
  c.width = {{-1, 0.94f}, {-0.8f, 1.0f}, {0.8f, 1.0f}, {1, 0.92f}};
  c.crown = 0.015f;
  c.screenFoot = 0.22f;
  c.roofFront = -0.02f;
  c.roofRear = -0.42f;
  // Puts the foot of the rear window 1.0 m behind the roof's rear edge.
  c.rearFoot = -0.88f;
  c.roofHeight = 1.3f;
  c.tumblehome = 0.82f;
  c.bPillar = false;
  c.headlamps = LampShape::Rectangular;
  c.rearLamps = LampShape::Slim;
  c.rims = RimStyle::Slots;
  c.bumpers = BumperStyle::Rubber;
  c.grilleWidth = 0.56f;
  c.grilleHeight = 0.1f;
  c.paint = {0.1f, 0.1f, 0.11f, 1};
  c.interior = {0.22f, 0.2f, 0.2f, 1};
  return c;
}

// A 1990 V8 wedge: a low nose rising to a high tail, slim lamps, body-coloured bumpers.
CarDescription Wedge() {
  CarDescription c;
  c.id = "KB2";
  c.length = 4.4f;
  c.halfWidth = 0.9f;
  c.top = {{-1, 0.92f}, {-0.85f, 0.95f}, {-0.5f, 0.94f}, {0, 0.88f}, {0.4f, 0.78f}, {0.8f, 0.66f}, {1, 0.56f}};
  c.bottom = {{-1, 0.34f}, {-0.85f, 0.25f}, {0.85f, 0.23f}, {1, 0.25f}};
  c.width = {{-1, 0.94f}, {-0.6f, 1.0f}, {0.6f, 1.0f}, {1, 0.88f}};
  c.crown = 0.01f;
  c.screenFoot = 0.24f;
  c.roofFront = -0.04f;
  c.roofRear = -0.38f;
  c.rearFoot = -0.72f;
  c.roofHeight = 1.21f;
  // The roof's half width is this share of the belt's, itself 0.8 of the body's: 0.9 * 0.8 * 0.72
  // gives about 0.52 m, so the sides lean in strongly.
  c.tumblehome = 0.72f;
  c.bPillar = false;
  c.headlamps = LampShape::Slim;
  c.rearLamps = LampShape::Slim;
  c.rims = RimStyle::Spokes;
  c.bumpers = BumperStyle::BodyColour;
  c.grilleWidth = 0.6f;
  c.grilleHeight = 0.06f;
  c.paint = {0.78f, 0.08f, 0.09f, 1};
  c.interior = {0.15f, 0.14f, 0.14f, 1};
  return c;
}

}  // namespace

const std::vector<CarDescription>& CarDescriptions() {
  // Built on the first call and kept until the program ends, so references into the list stay
  // valid, as BodyShape needs for the description it holds.
  static const std::vector<CarDescription> cars = {GranTurismo(), Roadster(), Spider(), Saloon(),
                                                   Hillclimb(),   Coupe(),    Wedge()};
  return cars;
}

}  // namespace kestrova::cargen
