#include "game/scenes/track/start_line.h"

namespace kestrova {

MeshPtr StartLineMesh() {
  auto m = std::make_shared<Mesh>();
  m->name = "Start line";
  m->vertices = {{-0.5f, 0, -0.6f}, {0.5f, 0, -0.6f}, {-0.5f, 0, 0.6f}, {0.5f, 0, 0.6f}};
  m->normals.assign(4, Vector3::up());
  m->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  m->triangles = {0, 2, 3, 0, 3, 1};
  return m;
}

void PlaceStartLine(Transform& line, const TrackInterface& ti) {
  // Lifted off the road so that it does not fight with it for depth.
  line.SetPosition(ti.position() + ti.up() * 0.02f);
  line.SetRotation(Quaternion::LookRotation(ti.look(), ti.up()));
  line.SetLocalScale({ti.width(), 1, 1});
}

}  // namespace kestrova
