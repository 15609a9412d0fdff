#pragma once
// Scene-wide look (fog, ambient light, sky colours) and the quality settings that the game
// steps down when frames get slow. Both are process-wide, like the screen.

#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrova {

enum class FogMode { Linear, Exponential };
// What glossy surfaces reflect: the scene's sky, or a showroom's hall with its overhead lights.
enum class EnvironmentKind { Sky, Showroom };

struct RenderSettings {
  static RenderSettings& current();

  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.70f, 0.78f, 0.86f, 1};
  float fogStartDistance = 60;
  float fogEndDistance = 400;
  float fogDensity = 0.01f;  // exponential mode
  Color ambientLight{0.38f, 0.40f, 0.45f, 1};
  Color skyTopColor{0.24f, 0.47f, 0.85f, 1};
  Color skyHorizonColor{0.72f, 0.82f, 0.93f, 1};
  Color skyGroundColor{0.35f, 0.33f, 0.30f, 1};
  float skyClouds = 0.0f;  // share of the sky under clouds, 0 clear .. 1 overcast
  EnvironmentKind environment = EnvironmentKind::Sky;
  // A polished floor: the screen's cameras draw the scene mirrored in the plane y = floorHeight,
  // and materials with a "_Reflection" float show that picture, that much of it (0 .. 1).
  bool floorReflection = false;
  float floorHeight = 0;

  void Reset() { *this = RenderSettings{}; }
};

// 0 off, 1 hard shadows only, 2 every shadow (soft edges).
enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
enum class ShadowResolution { Low, Medium, High };

struct QualityLevel {
  std::string name;
  ShadowQuality shadows;
  ShadowResolution shadowResolution;
  float shadowDistance;  // caps the light's own distance
  int antiAliasing;      // samples, 0 or 1 for none
};

class QualitySettings {
 public:
  // Levels from the lowest to the highest; the highest is current at start.
  static const std::vector<QualityLevel>& levels();
  static std::vector<std::string> names();
  static int GetQualityLevel();
  // Clamped to the known levels; applies that level's shadows.
  static void SetQualityLevel(int level);
  static void IncreaseLevel() { SetQualityLevel(GetQualityLevel() + 1); }
  static void DecreaseLevel() { SetQualityLevel(GetQualityLevel() - 1); }

  // The shadows in force; the level sets them, and a developer switch may change them after.
  static ShadowQuality shadows();
  static void SetShadows(ShadowQuality quality);
  static ShadowResolution shadowResolution();
  static float shadowDistance();
  static int antiAliasing();

  static void Reset();  // back to the highest level
};

const char* ToString(ShadowQuality q);

}  // namespace kestrova
