#pragma once
// The painted start line across the road at an interface. Every line of a scene is the same
// quad, placed and stretched by its transform, so the renderer draws them all at once.

#include "game/track/track_interface.h"
#include "platform/mesh.h"
#include "platform/objects.h"

namespace kestrova {

// A flat quad one unit across (x) and 1.2 units along (z), facing up; one per scene is enough.
MeshPtr StartLineMesh();
// Puts a transform holding StartLineMesh() across the road at `ti`, just above the surface.
void PlaceStartLine(Transform& line, const TrackInterface& ti);

}  // namespace kestrova
