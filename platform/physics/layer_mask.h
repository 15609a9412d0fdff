#pragma once
// Layers by name (32 of them, as GameObject::layer indexes them) and the collision matrix that
// says which layers touch. Layers 0-7 are the engine's; the game's are named from 8 on.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrova {

class LayerMask {
 public:
  static constexpr int kCount = 32;
  static constexpr std::uint32_t kEverything = 0xffffffffu;

  // -1 for a name that no layer carries.
  static int NameToLayer(std::string_view name);
  // "" for an unnamed layer or an index out of range.
  static std::string LayerToName(int layer);
  // The mask of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
  // Names a free layer slot (8-31); false when the index is reserved or out of range.
  static bool SetLayerName(int layer, std::string name);

  // Every layer but "Ignore Raycast": what ray casts use unless told otherwise.
  static std::uint32_t DefaultRaycastLayers();
};

// The collision matrix, symmetric. By default every pair of layers touches except "Car Trigger"
// with itself and with "Road": car sensors watch cars, not the ground or each other.
class CollisionMatrix {
 public:
  static bool GetIgnoreLayerCollision(int a, int b);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static std::uint32_t CollisionMask(int layer);  // the layers that `layer` touches
  static void Reset();
};

}  // namespace kestrova
