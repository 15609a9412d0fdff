#pragma once
// Smooth shapes for the car's parts: lathes (a profile turned about an axis), tubes swept along
// a path, rounded solids, and the monotone profile curves the body is drawn with.

#include <functional>
#include <vector>

#include "platform/mesh.h"
#include "tools/cargen/car_description.h"

namespace kestrova::cargen {

// The profile's value at `at`, through its points without overshoot (monotone cubic).
float Evaluate(const Profile& profile, float at);

// Appends a grid of rows x cols points (`point(row, col)`), wound so that its faces look the way
// `outward` says at the grid's middle; uv from the grid position.
void AppendGrid(Mesh& mesh, int rows, int cols, const std::function<Vector3(int, int)>& point, Vector3 outwardAtMiddle);
// Which way a lathe's faces look: away from the axis, towards it, or along it either way.
enum class Facing { Out, In, Forward, Back };
// A profile of (radius, offset along the axis) points turned about the axis through `centre`
// (`axis` is x, y or z as 0, 1, 2), `sides` around.
void AppendLathe(Mesh& mesh, const std::vector<Vector2>& profile, Vector3 centre, int axis, int sides,
                 Facing facing = Facing::Out);
// A tube of `radius` (scaled by `squash` on the up axis) along a path.
void AppendTube(Mesh& mesh, const std::vector<Vector3>& path, float radius, float squash, int sides);
// A rounded solid: |x/a|^p + |y/b|^p + |z/c|^p = 1 (p 2 an ellipsoid, higher squarer), turned by
// `rotation`.
void AppendRounded(Mesh& mesh, Vector3 centre, Vector3 half, float power, Quaternion rotation = Quaternion::identity());
// Moves the mesh's x to -x and turns its faces the right way again (the left side of a part).
Mesh Mirrored(const Mesh& mesh);
// The triangles whose index `keep` says, as a mesh of their own (vertices copied).
Mesh Extract(const Mesh& mesh, const std::vector<bool>& keep);

}  // namespace kestrova::cargen
