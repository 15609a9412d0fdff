/*
 * Builds simple cars from a style's shape and sizes, and animates them afterwards. BuildCarModel
 * takes the meshes from a cache shared by cars of one kind, hangs them on child objects under a
 * new root and records the movable and recolourable parts in the root's CarVisual. Steering,
 * rolling, braking and painting then work only through those recorded parts, each skipped if its
 * object is gone. Colour comes from the materials, which is why cars of different paint can share
 * a body mesh.
 */
#include "game/scenes/models/car_model.h"

#include <map>

#include "game/scenes/models/model_materials.h"
#include "game/scenes/models/shapes.h"

namespace kestrova::models {

namespace {
constexpr Color kTrim{0.12f, 0.12f, 0.13f, 1};
constexpr Color kWhite{1, 1, 1, 1};

// Heights are metres above the ground. The initialisers in ProportionsOf follow this field order,
// so a field added in the middle shifts their values.
struct Proportions {
  float bodyTop, cabinTop;
  float cabinFront, cabinRear;  // z of the cabin's base ends, in half lengths from the centre
  float frontLean, rearLean;    // how far the roof ends move in, per metre of cabin height
  float cabinInset, noseDrop;
};

Proportions ProportionsOf(CarShape s) {
  switch (s) {
    case CarShape::Coupe: return {0.80f, 1.28f, 0.30f, -0.62f, 1.9f, 1.1f, 0.16f, 0.12f};
    case CarShape::Sedan: return {0.85f, 1.45f, 0.25f, -0.55f, 1.3f, 0.9f, 0.12f, 0.08f};
    case CarShape::Hatch: return {0.85f, 1.48f, 0.22f, -0.92f, 1.2f, 0.2f, 0.10f, 0.06f};
    case CarShape::Van: return {1.00f, 1.95f, 0.55f, -0.98f, 0.5f, 0.0f, 0.05f, 0.02f};
  }
  return {};
}

struct CarMeshes {
  MeshPtr body, glass, headlights, brakeLights, wheel;
};

// Meshes depend only on the style's shape and size, so cars of one kind share them.
const CarMeshes& MeshesFor(const CarStyle& style) {
  static std::map<std::tuple<int, int, int, int>, CarMeshes> cache;
  // Sizes are keyed in whole centimetres, so a coupé 4.3 long, 1.85 wide with 0.34 wheels gives
  // (0, 430, 185, 34). Paint is left out because it does not change the meshes. Any new style
  // field that does must join the key.
  auto key =
      std::make_tuple(int(style.shape), int(style.length * 100), int(style.width * 100), int(style.wheelRadius * 100));
  CarMeshes& c = cache[key];
  // The lookup above inserts an empty entry for a new key; a null body means its meshes are still
  // to be built.
  if (c.body) return c;
  Proportions p = ProportionsOf(style.shape);
  float hl = style.length * 0.5f, hw = style.width * 0.5f;
  float bottom = style.wheelRadius * 0.75f;

  Mesh body;
  body.name = "CarBody";
  // Lower body: the nose drops a little at the front.
  const Vector3 lower[8] = {{-hw, bottom, -hl},
                            {hw, bottom, -hl},
                            {hw, bottom, hl},
                            {-hw, bottom, hl},
                            {-hw, p.bodyTop, -hl},
                            {hw, p.bodyTop, -hl},
                            {hw, p.bodyTop - p.noseDrop, hl},
                            {-hw, p.bodyTop - p.noseDrop, hl}};
  // Corners go round the bottom from the rear left, then round the top in the same order; the
  // cabin below follows the same pattern.
  AppendHull(body, lower, kWhite);
  // Cabin: narrower at the roof, its ends leaning like screens.
  float cw = hw - p.cabinInset, rw = cw - 0.12f;
  float zf = hl * p.cabinFront, zb = hl * p.cabinRear, ch = p.cabinTop - p.bodyTop;
  // For the default coupé the half length is 2.15 and the cabin 0.48 high: the base runs from
  // -1.333 to 0.645, and the leans pull the roof in to -0.805 and -0.267. A much shorter body or
  // steeper leans would make the roof's ends cross.
  float roofF = zf - p.frontLean * ch, roofR = zb + p.rearLean * ch;
  const Vector3 cabin[8] = {{-cw, p.bodyTop, zb},    {cw, p.bodyTop, zb},      {cw, p.bodyTop, zf},
                            {-cw, p.bodyTop, zf},    {-rw, p.cabinTop, roofR}, {rw, p.cabinTop, roofR},
                            {rw, p.cabinTop, roofF}, {-rw, p.cabinTop, roofF}};
  AppendHull(body, cabin, kWhite);
  // Bumpers and sills in the trim colour.
  AppendBox(body, {0, bottom + 0.12f, hl + 0.03f}, {hw - 0.05f, 0.12f, 0.06f}, kTrim);
  AppendBox(body, {0, bottom + 0.12f, -hl - 0.03f}, {hw - 0.05f, 0.12f, 0.06f}, kTrim);
  AppendBox(body, {hw + 0.01f, bottom + 0.05f, 0}, {0.03f, 0.06f, hl * 0.55f}, kTrim);
  AppendBox(body, {-hw - 0.01f, bottom + 0.05f, 0}, {0.03f, 0.06f, hl * 0.55f}, kTrim);
  c.body = std::make_shared<Mesh>(std::move(body));

  // Windows sit just outside the cabin faces.
  Mesh glass;
  glass.name = "CarGlass";
  float mid = (p.bodyTop + p.cabinTop) * 0.5f, gh = (p.cabinTop - p.bodyTop) * 0.36f;
  float sideZ0 = zb + 0.15f, sideZ1 = zf - 0.15f;
  for (float side : {-1.0f, 1.0f}) {
    float x = side * ((cw + rw) * 0.5f + 0.012f);
    AppendQuad(glass, {x, mid - gh, sideZ0}, {x, mid - gh, sideZ1}, {x, mid + gh, sideZ1 - 0.2f},
               {x, mid + gh, sideZ0 + 0.1f}, {side, 0, 0}, kWhite);
  }
  auto screen = [&](float zLow, float zHigh, float dir) {
    Vector3 a{-cw + 0.08f, p.bodyTop + 0.06f, zLow}, b{cw - 0.08f, p.bodyTop + 0.06f, zLow};
    Vector3 cc{rw - 0.06f, p.cabinTop - 0.06f, zHigh}, d{-rw + 0.06f, p.cabinTop - 0.06f, zHigh};
    Vector3 out = Vector3::Cross(b - a, d - a);
    // The cross product has a positive z for both screens, so the windscreen keeps it and the rear
    // one flips it to face backwards. The lift along it keeps the glass from lying in the same
    // plane as the cabin.
    if (out.z * dir < 0) out = -out;
    Vector3 lift = out.normalized() * 0.012f;
    AppendQuad(glass, a + lift, b + lift, cc + lift, d + lift, out, kWhite);
  };
  screen(zf, roofF, 1);
  screen(zb, roofR, -1);
  c.glass = std::make_shared<Mesh>(std::move(glass));

  Mesh head, brake;
  head.name = "CarHeadlights";
  brake.name = "CarBrakeLights";
  // Measured from the dropped nose, so the headlights sit lower than the brake lights: 0.54
  // against 0.66 on a coupé.
  float ly = p.bodyTop - p.noseDrop - 0.14f;
  for (float side : {-1.0f, 1.0f}) {
    AppendBox(head, {side * (hw - 0.28f), ly, hl + 0.005f}, {0.2f, 0.06f, 0.02f}, kWhite);
    AppendBox(brake, {side * (hw - 0.25f), p.bodyTop - 0.14f, -hl - 0.005f}, {0.2f, 0.06f, 0.02f}, kWhite);
  }
  c.headlights = std::make_shared<Mesh>(std::move(head));
  c.brakeLights = std::make_shared<Mesh>(std::move(brake));

  Mesh wheel;
  wheel.name = "CarWheel";
  AppendCylinder(wheel, style.wheelRadius, 0.24f, 12, kTrim, {0.70f, 0.71f, 0.73f, 1});
  c.wheel = std::make_shared<Mesh>(std::move(wheel));
  return c;
}

GameObject* Child(GameObject& parent, const char* name, Vector3 local) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetParent(&parent.transform(), false);
  go->transform().SetLocalPosition(local);
  return go;
}
}  // namespace

CarStyle CarStyle::Traffic(int variant) {
  static const Color palette[] = {{0.85f, 0.85f, 0.82f, 1}, {0.15f, 0.22f, 0.45f, 1}, {0.35f, 0.36f, 0.38f, 1},
                                  {0.55f, 0.12f, 0.10f, 1}, {0.10f, 0.30f, 0.20f, 1}, {0.80f, 0.68f, 0.30f, 1}};
  static const CarShape shapes[] = {CarShape::Sedan, CarShape::Hatch, CarShape::Van, CarShape::Sedan, CarShape::Hatch};
  // The sign is dropped, so 7 and -7 look alike: 7 % 5 picks the van and 7 % 6 the dark blue. As 5
  // and 6 share no factor, the pairs repeat only after 30 variants.
  int v = variant < 0 ? -variant : variant;
  CarStyle s;
  s.shape = shapes[v % 5];
  s.paint = palette[v % 6];
  s.length = s.shape == CarShape::Van ? 4.8f : s.shape == CarShape::Hatch ? 3.9f : 4.5f;
  s.width = s.shape == CarShape::Van ? 1.95f : 1.78f;
  s.wheelRadius = s.shape == CarShape::Van ? 0.36f : 0.31f;
  return s;
}

CarStyle CarStyle::StandIn(const std::string& carId) {
  // The empty braces give Color's own default, not CarStyle's red, so a caller that wants a
  // certain paint sets it on the result.
  static const std::map<std::string, CarStyle> styles = {
      {"Q17", {CarShape::Coupe, {}, 4.3f, 1.85f, 0.34f}}, {"RZ64", {CarShape::Coupe, {}, 4.1f, 1.80f, 0.33f}},
      {"DRN", {CarShape::Coupe, {}, 4.5f, 1.82f, 0.34f}}, {"Q58", {CarShape::Sedan, {}, 4.8f, 1.88f, 0.35f}},
      {"HL5", {CarShape::Hatch, {}, 4.0f, 1.75f, 0.32f}}, {"MIRO", {CarShape::Hatch, {}, 3.8f, 1.70f, 0.31f}},
      {"KB2", {CarShape::Coupe, {}, 4.6f, 1.95f, 0.36f}},
  };
  auto it = styles.find(carId);
  return it == styles.end() ? CarStyle{} : it->second;
}

GameObject* BuildCarModel(const CarStyle& style, const std::string& name) {
  const CarMeshes& meshes = MeshesFor(style);
  GameObject* root = GameObject::Create(name);
  auto* visual = root->AddComponent<CarVisual>();
  visual->radius_ = style.wheelRadius;

  GameObject* body = Child(*root, "Body", {});
  visual->body_ = body->AddComponent<MeshRenderer>(meshes.body, PaintMaterial(style.paint));
  Child(*root, "Glass", {})->AddComponent<MeshRenderer>(meshes.glass, GlassMaterial());
  auto* head = Child(*root, "Headlights", {})->AddComponent<MeshRenderer>(meshes.headlights, HeadlightMaterial());
  head->castShadows = false;
  visual->lightsOff_ = BrakeLightMaterial(false);
  visual->lightsOn_ = BrakeLightMaterial(true);
  // Starts with the unlit material to agree with braking_ being false; SetBraking relies on the
  // two matching.
  visual->brakeLights_ =
      Child(*root, "BrakeLights", {})->AddComponent<MeshRenderer>(meshes.brakeLights, visual->lightsOff_);
  visual->brakeLights_->castShadows = false;

  float hl = style.length * 0.5f, x = style.width * 0.5f - 0.06f;
  // Leaves 0.42 between the wheel's edge and the end of the car: 2.15 - 0.34 - 0.42 puts a coupé's
  // axles at 1.39 and -1.39.
  float axle = hl - style.wheelRadius - 0.42f;
  // The front pair must come first: SetSteerAngle turns entries 0 and 1, and wheel() promises this
  // order.
  const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  const Vector3 at[4] = {{-x, style.wheelRadius, axle},
                         {x, style.wheelRadius, axle},
                         {-x, style.wheelRadius, -axle},
                         {x, style.wheelRadius, -axle}};
  for (int i = 0; i < 4; ++i) {
    // Two objects per wheel, because steering and rolling each overwrite a whole local rotation:
    // the pivot takes the steering, the tire under it the spin.
    GameObject* pivot = Child(*root, names[i], at[i]);
    GameObject* tire = Child(*pivot, "Tire", {});
    tire->AddComponent<MeshRenderer>(meshes.wheel, WheelMaterial());
    visual->pivots_[i] = pivot;
    visual->tires_[i] = tire;
  }
  return root;
}

void CarVisual::SetSteerAngle(float degrees) {
  steer_ = degrees;
  for (int i = 0; i < 2; ++i)
    if (GameObject* p = pivots_[i].get())
      p->transform().SetLocalRotation(Quaternion::AngleAxis(degrees, Vector3::up()));
}

void CarVisual::Roll(float metres) {
  // Distance over radius is the angle in radians: 1 metre on a 0.34 wheel adds about 168.5
  // degrees. Wrapping keeps the sum small on long drives and turns a backward -10 into 350. The
  // radius must not be zero.
  spin_ = Mathf::Repeat(spin_ + metres / radius_ * Mathf::Rad2Deg, 360.0f);
  for (const Ref<GameObject>& t : tires_)
    if (GameObject* tire = t.get()) tire->transform().SetLocalRotation(Quaternion::AngleAxis(spin_, Vector3::right()));
}

void CarVisual::SetBraking(bool braking) {
  // Lets callers report the brake every frame while the material is swapped only on a change.
  if (braking == braking_) return;
  braking_ = braking;
  if (MeshRenderer* r = brakeLights_.get()) r->SetMaterial(braking ? lightsOn_ : lightsOff_);
}

void CarVisual::SetPaint(MaterialPtr paint) {
  if (MeshRenderer* r = body_.get()) r->SetMaterial(std::move(paint));
}

Transform* CarVisual::wheel(int i) const {
  // Gives the pivot, not the tire, so the transform follows the steering but not the spin. Any
  // other index yields null.
  GameObject* p = i >= 0 && i < 4 ? pivots_[i].get() : nullptr;
  return p ? &p->transform() : nullptr;
}

void ApplyGhostLook(GameObject& root) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) {
    // Replaces every material slot, not just the first. The old materials are not kept, so nothing
    // here can restore the normal look.
    for (MaterialPtr& m : r->materials) m = GhostMaterial();
    r->castShadows = false;
  }
}

}  // namespace kestrova::models
