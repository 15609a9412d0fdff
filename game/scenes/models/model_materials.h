#pragma once
// The shared materials of the procedural models. Sharing keeps cars that look alike in one
// instanced draw; a paint of the same colour is the same material.

#include "platform/rendering.h"

namespace kestrova::models {

MaterialPtr PaintMaterial(Color paint);
MaterialPtr GlassMaterial();
MaterialPtr HeadlightMaterial();
MaterialPtr BrakeLightMaterial(bool braking);
MaterialPtr WheelMaterial();
// Translucent pale blue, lit from within: how a ghost car looks.
MaterialPtr GhostMaterial();
// White, so that the mesh's vertex colours show as they are (scenery).
MaterialPtr VertexColorMaterial();
MaterialPtr SeaMaterial();

}  // namespace kestrova::models
