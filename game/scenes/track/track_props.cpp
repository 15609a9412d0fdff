#include "game/scenes/track/track_props.h"

#include <cmath>
#include <cstdint>

#include "game/scenes/models/shapes.h"
#include "game/track/chain_index.h"

namespace kestrova {

namespace {

// A fixed pseudo-random value in [0, 1) for an index and a purpose.
float Scatter(int index, int salt) {
  std::uint32_t h = static_cast<std::uint32_t>(index) * 2654435761u ^ static_cast<std::uint32_t>(salt) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<float>(h & 0xFFFFu) / 65536.0f;
}

float Yaw(Vector3 look) { return std::atan2(look.x, look.z) * 57.29578f; }

// +1 where the road bends right at interface i, -1 left, 0 on a straight (radius over 150 m).
int BendSide(const RaceTrackChain& chain, int i, float limit = 150.0f) {
  const int n = chain.GetInterfaceCount();
  const Vector3 a = chain.GetInterface(WrapIndex(i - 1, n))->position(), b = chain.GetInterface(i)->position(),
                c = chain.GetInterface(WrapIndex(i + 1, n))->position();
  const Vector3 ab{b.x - a.x, 0, b.z - a.z}, bc{c.x - b.x, 0, c.z - b.z};
  const float turn = Vector3::Cross(ab.normalized(), bc.normalized()).y;  // sin of the turn
  const float step = (ab.magnitude() + bc.magnitude()) * 0.5f;
  if (std::fabs(turn) < 1e-6f || step / std::fabs(turn) > limit) return 0;
  return turn > 0 ? 1 : -1;
}

bool InRange(const std::vector<TrackSceneryRange>& ranges, const char* kind, int i) {
  for (const TrackSceneryRange& r : ranges)
    if (r.kind == kind && i >= r.firstInterface && i <= r.lastInterface) return true;
  return false;
}

// A flat strip along the road from `inner` to `outer` metres out from the centre on one side,
// `lift` above the road, for the interfaces where `keep` says so. u runs along in `uvLength`
// metres, v across.
template <class Keep>
void AppendStrip(Mesh& mesh, const RaceTrackChain& chain, float side, float inner, float outer, float lift,
                 float uvLength, Keep keep) {
  const int n = chain.GetInterfaceCount();
  float along = 0.0f;
  bool open = false;
  for (int i = 0; i <= n; ++i) {
    const TrackInterface& ti = *chain.GetInterface(WrapIndex(i, n));
    if (i > 0) along += Vector3::Distance(ti.position(), chain.GetInterface(WrapIndex(i - 1, n))->position());
    if (!keep(WrapIndex(i, n))) {
      open = false;
      continue;
    }
    const Vector3 out = ti.right() * side, up = ti.up() * lift;
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(ti.position() + out * inner + up);
    mesh.vertices.push_back(ti.position() + out * outer + up);
    mesh.normals.insert(mesh.normals.end(), {ti.up(), ti.up()});
    mesh.uv.insert(mesh.uv.end(), {{along / uvLength, 0.0f}, {along / uvLength, 1.0f}});
    if (open) {
      // Clockwise seen from above on either side.
      if (side > 0)
        mesh.triangles.insert(mesh.triangles.end(), {base - 2, base, base + 1, base - 2, base + 1, base - 1});
      else
        mesh.triangles.insert(mesh.triangles.end(), {base - 2, base - 1, base + 1, base - 2, base + 1, base});
    }
    open = true;
  }
}

}  // namespace

std::vector<PropPlacement> PlaceProps(const RaceTrackChain& road, const std::vector<TrackSceneryRange>& scenery,
                                      const TrackTerrain& terrain) {
  std::vector<PropPlacement> out;
  const int n = road.GetInterfaceCount();
  auto ground = [&](Vector3 p) { return Vector3{p.x, terrain.HeightAt(p.x, p.z), p.z}; };
  auto beside = [&](const TrackInterface& ti, float side, float metres) {
    return ground(ti.position() + ti.right() * (side * metres));
  };
  // Land that is dry and clear of the road: the nearest road point is the one it was placed from.
  auto clear = [&](Vector3 p, float metres) {
    if (terrain.UnderWater(p.x, p.z)) return false;
    for (int k = 0; k < n; k += 2)
      if (Vector3::Distance({p.x, 0, p.z}, Vector3{road.GetInterface(k)->position().x, 0,
                                                   road.GetInterface(k)->position().z}) < metres - 0.5f)
        return false;
    return true;
  };
  for (const TrackSceneryRange& range : scenery) {
    for (int i = std::max(range.firstInterface, 0); i <= std::min(range.lastInterface, n - 1); ++i) {
      const TrackInterface& ti = *road.GetInterface(i);
      const float half = ti.width() * 0.5f, yaw = Yaw(ti.look());
      const int bend = BendSide(road, i);
      if (range.kind == "trees") {
        for (float side : {-1.0f, 1.0f}) {
          // Two chances of a tree a side, one near the verge and one further back, so the
          // road runs through a wood rather than past a row.
          for (int row = 0; row < 2; ++row) {
            const int salt = (side < 0 ? 0 : 10) + row * 50;
            if (Scatter(i, salt + 1) >= 0.6f) continue;
            const float metres = half + 9.0f + row * 18.0f + Scatter(i, salt + 2) * 20.0f;
            const Vector3 p = ground(ti.position() + ti.right() * (side * metres) +
                                     ti.look() * (Scatter(i, salt + 40) * 8.0f - 4.0f));
            const float pick = Scatter(i, salt + 3);
            const char* kind = pick < 0.45f ? "conifer" : (pick < 0.85f ? "broadleaf" : "poplar");
            if (clear(p, metres))
              out.push_back({kind, p, Scatter(i, salt + 4) * 360.0f, 0.8f + 0.5f * Scatter(i, salt + 5)});
          }
          const int salt = side < 0 ? 0 : 10;
          if (Scatter(i, salt + 6) < 0.3f) {
            const float metres = half + 4.0f + Scatter(i, salt + 7) * 6.0f;
            const Vector3 p = beside(ti, side, metres);
            if (clear(p, metres))
              out.push_back({"bush", p, Scatter(i, salt + 8) * 360.0f, 0.7f + 0.6f * Scatter(i, salt + 9)});
          }
        }
      } else if (range.kind == "rocks") {
        for (float side : {-1.0f, 1.0f})
          if (Scatter(i, side < 0 ? 21 : 22) < 0.45f) {
            const float metres = half + 3.0f + Scatter(i, 23) * 18.0f;
            const Vector3 p = beside(ti, side, metres) - Vector3::up() * 0.3f;
            if (clear(p, metres)) out.push_back({"boulder", p, Scatter(i, 24) * 360.0f, 0.7f + 1.6f * Scatter(i, 25)});
          }
      } else if (range.kind == "village") {
        // Houses on the land side, every other interface, facing the road; lamps on both sides.
        for (float side : {-1.0f, 1.0f}) {
          const float metres = half + 11.0f + Scatter(i, 31) * 4.0f;
          const Vector3 p = beside(ti, side, metres);
          if (i % 2 == 0 && Scatter(i, side < 0 ? 32 : 33) < 0.8f && clear(p, metres)) {
            const float scale = 0.8f + 0.4f * Scatter(i, 34);
            out.push_back({"house", p, yaw, scale});
            out.push_back({"roof", p, yaw, scale});
          }
          if (i % 3 == 0)
            out.push_back({"lamp", beside(ti, side, half + 1.2f), yaw + (side < 0 ? 180.0f : 0.0f), 1.0f});
        }
      } else if (range.kind == "stands") {
        if (i % 3 == 0) out.push_back({"stand", beside(ti, -1.0f, half + 9.0f), yaw + 180.0f, 1.0f});
      } else if (range.kind == "pits") {
        if (i % 2 == 0) out.push_back({"pits", beside(ti, 1.0f, half + 12.0f), yaw, 1.0f});
      } else if (range.kind == "tyres") {
        // Behind the barrier on the outside of the bend, where a car runs wide.
        // They stand on the verge at road level, where the barrier's foot is.
        if (bend != 0)
          out.push_back({"tyres", ti.position() + ti.right() * (-static_cast<float>(bend) * (half + 1.0f)), yaw, 1.0f});
      } else if (range.kind == "tunnel") {
        if (i % 2 == 0) out.push_back({"tunnel_light", ti.position() + ti.up() * 6.3f, yaw, 1.0f});
      }
    }
  }
  return out;
}

Mesh BuildKerbMesh(const RaceTrackChain& road) {
  Mesh mesh;
  mesh.name = "Kerbs";
  if (road.GetInterfaceCount() < 3) return mesh;
  const float half = road.GetInterface(0)->width() * 0.5f;
  const int n = road.GetInterfaceCount();
  for (float side : {-1.0f, 1.0f})
    AppendStrip(mesh, road, side, half - 1.1f, half, 0.03f, 4.0f, [&](int i) {
      // From the interface before the bend to the one after it.
      for (int k = -1; k <= 1; ++k)
        if (BendSide(road, WrapIndex(i + k, n)) == static_cast<int>(side)) return true;
      return false;
    });
  return mesh;
}

Mesh BuildRunOffMesh(const RaceTrackChain& road, const std::vector<TrackSceneryRange>& scenery) {
  Mesh mesh;
  mesh.name = "Run-off";
  if (road.GetInterfaceCount() < 3) return mesh;
  const float half = road.GetInterface(0)->width() * 0.5f;
  for (float side : {-1.0f, 1.0f})
    AppendStrip(mesh, road, side, half + 0.3f, half + 13.0f, -0.3f, 6.0f,
                [&](int i) { return InRange(scenery, "gravel", i); });
  return mesh;
}

Mesh BuildGridMesh(const RaceTrackChain& road, int startInterface) {
  Mesh mesh;
  mesh.name = "Grid";
  const int n = road.GetInterfaceCount();
  if (startInterface < 0 || startInterface >= n) return mesh;
  const Color white = Color::white();
  for (int slot = 0; slot < 8; ++slot) {
    // Eight metres a row, staggered left and right, behind the line.
    const float back = 6.0f + slot * 8.0f;
    int at = startInterface;
    float walked = 0.0f;
    while (walked < back) {
      const int previous = WrapIndex(at - 1, n);
      walked += Vector3::Distance(road.GetInterface(at)->position(), road.GetInterface(previous)->position());
      at = previous;
    }
    const TrackInterface& ti = *road.GetInterface(at);
    const float t = slot % 2 == 0 ? 0.35f : 0.65f;
    const Vector3 centre = ti.leftWallNode() + (ti.rightWallNode() - ti.leftWallNode()) * t + ti.up() * 0.02f;
    const Vector3 r = ti.right(), f = ti.look(), u = ti.up();
    auto bar = [&](Vector3 mid, Vector3 halfAlong, Vector3 halfAcross) {
      models::AppendQuad(mesh, mid - halfAlong - halfAcross, mid + halfAlong - halfAcross, mid + halfAlong + halfAcross,
                         mid - halfAlong + halfAcross, u, white);
    };
    // A box open at the back: the front bar and the two sides.
    bar(centre + f * 2.5f, r * 1.3f, f * 0.1f);
    bar(centre + r * 1.25f + f * 1.25f, f * 1.25f, r * 0.06f);
    bar(centre - r * 1.25f + f * 1.25f, f * 1.25f, r * 0.06f);
  }
  return mesh;
}

Mesh BuildTunnelPortals(const RaceTrackChain& road, const std::vector<TrackSceneryRange>& scenery) {
  Mesh mesh;
  mesh.name = "Tunnel portals";
  const int n = road.GetInterfaceCount();
  const Color white = Color::white();
  for (const TrackSceneryRange& r : scenery) {
    if (r.kind != "tunnel" || r.firstInterface < 0 || r.lastInterface >= n) continue;
    for (int at : {r.firstInterface, r.lastInterface}) {
      const TrackInterface& ti = *road.GetInterface(at);
      const float yaw = Yaw(ti.look());
      const Matrix4x4 place = Matrix4x4::TRS(ti.position(), Quaternion::AngleAxis(yaw, Vector3::up()), Vector3::one());
      const float half = ti.width() * 0.5f + 0.5f;
      // Two piers and a lintel around the opening, thick enough to hide the hillside behind.
      models::AppendBox(mesh, {-(half + 9.0f), 7.0f, 0}, {9.0f, 10.0f, 1.5f}, white, place);
      models::AppendBox(mesh, {half + 9.0f, 7.0f, 0}, {9.0f, 10.0f, 1.5f}, white, place);
      models::AppendBox(mesh, {0, 12.0f, 0}, {half, 5.5f, 1.5f}, white, place);
    }
  }
  return mesh;
}

}  // namespace kestrova
