/*
 * Hands out materials that are created on first use and then kept in function-local statics, so
 * repeated calls return the same object. Changing a returned material therefore changes everything
 * drawn with it; to alter one object, give its renderer another material.
 */
#include "game/scenes/models/model_materials.h"

#include <cmath>
#include <map>
#include <tuple>

namespace kestrova::models {

namespace {
MaterialPtr Make(const char* name, Color color, float smoothness, Color emission = Color::black()) {
  auto m = std::make_shared<Material>(name, color);
  m->smoothness = smoothness;
  m->emission = emission;
  return m;
}
}  // namespace

MaterialPtr PaintMaterial(Color paint) {
  static std::map<std::tuple<int, int, int, int>, MaterialPtr> cache;
  // Channels are rounded to 8-bit steps, so reds of 0.800 and 0.801 both become 204 and share one
  // material, which keeps the exact colour of the first request.
  auto key = std::make_tuple(int(std::lround(paint.r * 255)), int(std::lround(paint.g * 255)),
                             int(std::lround(paint.b * 255)), int(std::lround(paint.a * 255)));
  MaterialPtr& m = cache[key];
  if (!m) m = Make("Paint", paint, 0.75f);
  return m;
}

MaterialPtr GlassMaterial() {
  static MaterialPtr m = Make("Glass", {0.10f, 0.14f, 0.20f, 1}, 0.95f);
  return m;
}

MaterialPtr HeadlightMaterial() {
  static MaterialPtr m = Make("Headlight", {1, 0.97f, 0.85f, 1}, 0.9f, {0.9f, 0.88f, 0.75f, 1});
  return m;
}

MaterialPtr BrakeLightMaterial(bool braking) {
  // Two fixed materials let one car brake without lighting the lamps of the others.
  static MaterialPtr off = Make("BrakeLightOff", {0.45f, 0.04f, 0.04f, 1}, 0.8f, {0.15f, 0, 0, 1});
  static MaterialPtr on = Make("BrakeLightOn", {1, 0.1f, 0.08f, 1}, 0.8f, {1, 0.1f, 0.05f, 1});
  return braking ? on : off;
}

MaterialPtr WheelMaterial() {
  static MaterialPtr m = Make("Wheel", Color::white(), 0.2f);
  return m;
}

MaterialPtr GhostMaterial() {
  static MaterialPtr m = [] {
    MaterialPtr g = Make("Ghost", {0.55f, 0.80f, 1.0f, 0.35f}, 0.6f, {0.10f, 0.22f, 0.35f, 1});
    // Set inside the initialiser, so it is done once, before anyone receives the material; the
    // colour's alpha of 0.35 needs this blend mode.
    g->blend = BlendMode::Transparent;
    return g;
  }();
  return m;
}

MaterialPtr VertexColorMaterial() {
  static MaterialPtr m = Make("Scenery", Color::white(), 0.1f);
  return m;
}

MaterialPtr SeaMaterial() {
  static MaterialPtr m = [] {
    MaterialPtr s = Make("Sea", {0.12f, 0.36f, 0.55f, 0.85f}, 0.9f);
    s->blend = BlendMode::Transparent;
    return s;
  }();
  return m;
}

}  // namespace kestrova::models
