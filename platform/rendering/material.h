#pragma once
// What a surface looks like: a colour, an optional texture, transparency, emission, and named
// float parameters that game code animates (a dissolve amount, a blink phase...). Materials
// are shared by pointer: changing one changes every renderer that uses it.

#include <map>
#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/rendering/texture.h"

namespace kestrova {

enum class BlendMode { Opaque, Transparent, Additive };

class Material {
 public:
  explicit Material(std::string name = "Material", Color color = Color::white())
      : name(std::move(name)), color(color) {}

  std::string name;
  Color color = Color::white();         // multiplied with the texture and the vertex colours
  TexturePtr mainTexture;               // null: plain colour
  BlendMode blend = BlendMode::Opaque;  // Transparent uses color.a
  Color emission = Color::black();      // added after lighting
  float smoothness = 0.3f;              // 0 matte .. 1 mirror-like (1 - roughness)
  float metallic = 0;                   // 0 dielectric (paint, glass, rubber) .. 1 metal (chrome)
  bool doubleSided = false;
  // Named float parameters. The built-in shader reads "_DissolveAmount" (fragments above the
  // amount on the object's height disappear; -400 hides, 400 shows everything) and
  // "_Glow" (scales the emission), "_Reflection" (how much of the mirrored scene a polished
  // floor shows, when the scene's settings draw one), "_Waves" (metres of swell moving the surface, 0 still) and
  // "_WaveTime" (seconds, moves the swell).
  void SetFloat(const std::string& property, float value) { floats_[property] = value; }
  float GetFloat(const std::string& property, float fallback = 0) const;
  bool HasFloat(const std::string& property) const { return floats_.count(property) != 0; }
  const std::map<std::string, float>& floats() const { return floats_; }

  bool transparent() const { return blend != BlendMode::Opaque; }

 private:
  std::map<std::string, float> floats_;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, Color color) {
  return std::make_shared<Material>(std::move(name), color);
}

}  // namespace kestrova
