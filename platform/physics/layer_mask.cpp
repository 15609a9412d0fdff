/*
 * Keeps two process-wide tables, one of 32 layer names and one of 32 collision rows, each built on
 * first use and edited in place afterwards. Bit b of row a is set when layers a and b touch, and
 * edits write both rows so that the two directions agree.
 */
#include "platform/physics/layer_mask.h"

#include <array>

namespace kestrova {
namespace {

std::array<std::string, LayerMask::kCount>& Names() {
  static std::array<std::string, LayerMask::kCount> names = [] {
    std::array<std::string, LayerMask::kCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "Car Trigger";
    n[9] = "Minimap";
    n[10] = "Car";
    n[11] = "Road";
    return n;
  }();
  return names;
}

bool InRange(int layer) { return layer >= 0 && layer < LayerMask::kCount; }

std::array<std::uint32_t, LayerMask::kCount> DefaultMatrix() {
  std::array<std::uint32_t, LayerMask::kCount> rows;
  rows.fill(LayerMask::kEverything);
  const int trigger = 8, road = 11;
  // Both sides of the pair are cleared to keep the matrix symmetric: row 8 loses bits 8 and 11,
  // row 11 loses bit 8.
  rows[trigger] &= ~((1u << trigger) | (1u << road));
  rows[road] &= ~(1u << trigger);
  return rows;
}

std::array<std::uint32_t, LayerMask::kCount>& Matrix() {
  static std::array<std::uint32_t, LayerMask::kCount> rows = DefaultMatrix();
  return rows;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match slot 3.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < kCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) { return InRange(layer) ? Names()[layer] : std::string(); }

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (std::string_view n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
  return mask;
}

bool LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 8 || layer >= kCount) return false;
  Names()[layer] = std::move(name);
  return true;
}

std::uint32_t LayerMask::DefaultRaycastLayers() { return kEverything & ~(1u << 2); }

bool CollisionMatrix::GetIgnoreLayerCollision(int a, int b) {
  // An index out of range counts as ignored, in line with CollisionMask, which gives 0 for it.
  if (!InRange(a) || !InRange(b)) return true;
  return (Matrix()[a] & (1u << b)) == 0;
}

void CollisionMatrix::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!InRange(a) || !InRange(b)) return;
  auto& m = Matrix();
  if (ignore) {
    // With a equal to b, both lines clear the same bit.
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
}

std::uint32_t CollisionMatrix::CollisionMask(int layer) { return InRange(layer) ? Matrix()[layer] : 0; }

void CollisionMatrix::Reset() { Matrix() = DefaultMatrix(); }

}  // namespace kestrova
