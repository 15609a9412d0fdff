#pragma once
// Procedural scenery: grass ground, the sea, coastal cliffs, simple trees, and the sky and fog
// of each track. Repeated pieces share one mesh and material so that they draw instanced.

#include <vector>

#include "platform/objects.h"
#include "platform/rendering.h"

namespace kestrova::models {

GameObject* BuildGround(float size, Color color = {0.33f, 0.52f, 0.25f, 1}, float y = 0);
GameObject* BuildSea(float size, float level);
// A rocky wall along the line through `points` (on the ground), `height` tall, jagged by seed.
GameObject* BuildCliffs(const std::vector<Vector3>& points, float height, unsigned seed);
// One tree object per position (a trunk and two crowns), sizes varied by the seed.
GameObject* BuildTrees(const std::vector<Vector3>& positions, unsigned seed);

enum class SkyLook { Circuit, Coast };
// Sky colours, ambient light and fog of a track.
void ApplySky(SkyLook look);
// A sun object for a track: a directional light with soft shadows.
GameObject* BuildSun(Vector3 eulerDegrees = {50, -35, 0});

}  // namespace kestrova::models
