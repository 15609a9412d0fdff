#pragma once
// Low-polygon building blocks for the procedural models: boxes, tapered hulls, cylinders,
// cones and flat patches, appended to a mesh with a placement and a vertex colour (the
// material's colour multiplies it, so one paint material serves a whole car body).

#include "platform/mesh.h"

namespace kestrova::models {

// A quad whose face looks along `outward`; corners in any rotational order.
void AppendQuad(Mesh& mesh, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward, Color color);
// A solid with 8 corners, bottom face first then top, each face counter-clockwise seen from
// above: 0..3 bottom (-x-z, +x-z, +x+z, -x+z), 4..7 top in the same order. Flat shaded.
void AppendHull(Mesh& mesh, const Vector3 corners[8], Color color);
void AppendBox(Mesh& mesh, Vector3 centre, Vector3 halfExtents, Color color,
               const Matrix4x4& place = Matrix4x4::identity());
// A cylinder along x (a wheel), centred on the origin of `place`.
void AppendCylinder(Mesh& mesh, float radius, float width, int sides, Color side, Color cap,
                    const Matrix4x4& place = Matrix4x4::identity());
// A cone standing on y = 0 (a tree crown).
void AppendCone(Mesh& mesh, float radius, float height, int sides, Color color,
                const Matrix4x4& place = Matrix4x4::identity());
// A grid of quads on y = 0, `cells` a side, with heights from `height(x, z)`.
template <class Height>
Mesh Terrain(float sizeX, float sizeZ, int cells, Color color, Height height);

}  // namespace kestrova::models

#include "game/scenes/models/shapes_terrain.h"
