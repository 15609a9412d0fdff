/*
 * Land around a track, held as a grid of heights. The constructor lays the grid over the road's
 * bounds, fills it with noise hills or sea floor, then lets the nearest road section reshape the
 * points close by, so the road pass must come second. The other methods only read the grid:
 * HeightAt interpolates it, KindOf sorts cells into sand, rock and grass, and Tiles and Surface
 * mesh one kind at a time. SeaMesh lays a flat sheet over the same extent.
 */
#include "game/scenes/track/track_terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/track/chain_index.h"

namespace kestrova {

namespace {

// Eases from 0 at e0 to 1 at e1, levelling out at both ends. Smooth(10, 20, 12.5) has t = 0.25 and
// gives 0.0625 * 2.5, about 0.156. The two edges must differ, or this divides by zero.
float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Gives a lattice point the same value on every call, which keeps neighbouring noise cells joined.
// The arithmetic is unsigned so that overflow and negative coordinates wrap; 16 bits over 65536
// stay below 1.
float LatticeHash(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFFu) / 65536.0f;
}

// Rolling value noise in [0, 1) with features of about `scale` metres.
float Hills(float x, float z, float scale) {
  float sum = 0, weight = 0.5f, total = 0;
  // Each round halves scale and weight: 0.5, 0.25 and 0.125 add up to 0.875, and dividing by that
  // total keeps the result below 1.
  for (int o = 0; o < 3; ++o) {
    const float fx = x / scale, fz = z / scale;
    // floor, not a plain cast, keeps the fraction in range left of zero: -0.3 gives cell -1 and
    // fraction 0.7.
    const int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
    const float u = Smooth(0, 1, fx - ix), v = Smooth(0, 1, fz - iz);
    const float a = LatticeHash(ix, iz), b = LatticeHash(ix + 1, iz), c = LatticeHash(ix, iz + 1),
                d = LatticeHash(ix + 1, iz + 1);
    sum += (a + (b - a) * u + (c - a + (a - b - c + d) * u) * v) * weight;
    total += weight;
    weight *= 0.5f;
    scale *= 0.5f;
  }
  return sum / total;
}

bool InRange(const std::vector<TrackSceneryRange>& ranges, const char* kind, int i) {
  for (const TrackSceneryRange& r : ranges)
    if (r.kind == kind && i >= r.firstInterface && i <= r.lastInterface) return true;
  return false;
}

}  // namespace

TrackTerrain::TrackTerrain(const RaceTrackChain& road, const std::vector<TrackSceneryRange>& scenery,
                           const TrackTerrainOptions& options)
    : options_(options) {
  const int n = road.GetInterfaceCount();
  // Fewer than two interfaces make no section; heights_ stays empty, which HeightAt and Surface
  // test for.
  if (n < 2) return;
  Vector3 lo = road.GetInterface(0)->position(), hi = lo;
  for (int i = 0; i < n; ++i) {
    lo = Vector3::Min(lo, road.GetInterface(i)->position());
    hi = Vector3::Max(hi, road.GetInterface(i)->position());
  }
  const float c = options.cell;
  x0_ = lo.x - options.margin;
  z0_ = lo.z - options.margin;
  nx_ = static_cast<int>(std::ceil((hi.x - lo.x + 2 * options.margin) / c)) + 1;
  nz_ = static_cast<int>(std::ceil((hi.z - lo.z + 2 * options.margin) / c)) + 1;

  // Which grid points lie inside the loop, row by row from the crossings of the centre line.
  std::vector<std::uint8_t> inside(static_cast<size_t>(nx_) * nz_, 0);
  for (int iz = 0; iz < nz_; ++iz) {
    const float z = z0_ + iz * c;
    std::vector<float> crossings;
    for (int i = 0; i < n; ++i) {
      Vector3 a = road.GetInterface(WrapIndex(i - 1, n))->position(), b = road.GetInterface(i)->position();
      // The one-sided comparison counts a point lying exactly on the row once, and skips sections
      // parallel to the row, which also keeps b.z - a.z from being zero.
      if ((a.z <= z) != (b.z <= z)) crossings.push_back(a.x + (z - a.z) / (b.z - a.z) * (b.x - a.x));
    }
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings pair up as entry and exit, so points between the first and second are
    // inside and those between the second and third are not.
    for (size_t k = 0; k + 1 < crossings.size(); k += 2)
      for (int ix = std::max(0, static_cast<int>(std::ceil((crossings[k] - x0_) / c)));
           ix < nx_ && x0_ + ix * c <= crossings[k + 1]; ++ix)
        inside[static_cast<size_t>(iz) * nx_ + ix] = 1;
  }
  // The land the road does not shape: hills, and on a coast the sea floor off the open side.
  heights_.resize(static_cast<size_t>(nx_) * nz_);
  // Hills stays below 1, so measured from the lowest road point a circuit's land runs from 3 m
  // under to 9 m over it, and a coast's from 35 to 80 m above it inside the loop or 25 to 70 m
  // outside.
  auto far = [&](int ix, int iz) {
    const float x = x0_ + ix * c, z = z0_ + iz * c;
    const bool in = inside[static_cast<size_t>(iz) * nx_ + ix] != 0;
    if (!options.sea) return lo.y - 3.0f + 12.0f * Hills(x, z, 260.0f);
    if (!in && x < options.seaBeyondX) return options.seaFloor;
    return lo.y + (in ? 35.0f : 25.0f) + 45.0f * Hills(x, z, 400.0f);
  };
  for (int iz = 0; iz < nz_; ++iz)
    for (int ix = 0; ix < nx_; ++ix) heights_[static_cast<size_t>(iz) * nx_ + ix] = far(ix, iz);

  // Near the road: the nearest section decides, from its own height and kind of ground.
  std::vector<float> best(heights_.size(), options.nearRadius);
  const int reach = static_cast<int>(std::ceil(options.nearRadius / c));
  for (int i = 0; i < n; ++i) {
    const TrackInterface& ta = *road.GetInterface(WrapIndex(i - 1, n));
    const TrackInterface& tb = *road.GetInterface(i);
    const bool seaLeft = options.sea && InRange(scenery, "sea", i);
    const bool tunnel = InRange(scenery, "tunnel", i);
    const bool runOff = InRange(scenery, "gravel", i) || InRange(scenery, "village", i);
    const float half = tb.width() * 0.5f;
    const Vector3 a = ta.position(), b = tb.position();
    const Vector3 ab{b.x - a.x, 0, b.z - a.z};
    const float length2 = std::max(ab.sqrMagnitude(), 1e-6f);
    const int cx0 = std::max(0, static_cast<int>((std::min(a.x, b.x) - x0_) / c) - reach);
    const int cx1 = std::min(nx_ - 1, static_cast<int>((std::max(a.x, b.x) - x0_) / c) + reach + 1);
    const int cz0 = std::max(0, static_cast<int>((std::min(a.z, b.z) - z0_) / c) - reach);
    const int cz1 = std::min(nz_ - 1, static_cast<int>((std::max(a.z, b.z) - z0_) / c) + reach + 1);
    for (int iz = cz0; iz <= cz1; ++iz)
      for (int ix = cx0; ix <= cx1; ++ix) {
        const Vector3 p{x0_ + ix * c, 0, z0_ + iz * c};
        const float t = std::clamp(Vector3::Dot(Vector3{p.x - a.x, 0, p.z - a.z}, ab) / length2, 0.0f, 1.0f);
        const Vector3 onRoad = a + (b - a) * t;
        const float d = std::hypot(p.x - onRoad.x, p.z - onRoad.z);
        const size_t k = static_cast<size_t>(iz) * nx_ + ix;
        // best starts at nearRadius, so points further out keep their first height, and a later
        // section replaces an earlier one only where it is nearer.
        if (d >= best[k]) continue;
        best[k] = d;
        // Under the lower edge of a banked road.
        const float roadY = std::min(ta.leftWallNode().y + (tb.leftWallNode().y - ta.leftWallNode().y) * t,
                                     ta.rightWallNode().y + (tb.rightWallNode().y - ta.rightWallNode().y) * t) -
                            0.4f;
        const bool left = Vector3::Dot(p - onRoad, tb.right()) < 0;
        const float farHeight = far(ix, iz);
        // The flat verge reaches a cell further than the road needs, so that no grid cell
        // that touches the road rises over it.
        float target = farHeight, plateau = half + c + (runOff ? 14.0f : 3.0f), blend = 35.0f;
        if (tunnel) {
          // The headland the tunnel runs through; the trench along the road holds the tunnel.
          const float over = seaLeft && left ? options.seaFloor : farHeight;
          // Holds 14 m over roadY up to 30 m from the road, then eases to the surrounding level at
          // nearRadius.
          target = roadY + 14.0f + (over - roadY - 14.0f) * Smooth(30.0f, options.nearRadius, d);
          plateau = half + 1.0f + c, blend = 6.0f;
        } else if (seaLeft && left) {
          target = options.seaFloor, plateau = half + 1.5f, blend = 14.0f;
        }
        // Flat at roadY out to plateau, then up or down to target over blend. With half 6 and
        // cells of 10 m the ordinary verge ends at 19 m and the far height is reached at 54 m;
        // run-off moves these to 30 m and 65 m.
        heights_[k] = roadY + (target - roadY) * Smooth(plateau, plateau + blend, d);
      }
  }
}

float TrackTerrain::HeightAt(float x, float z) const {
  if (heights_.empty()) return 0.0f;
  const float fx = std::clamp((x - x0_) / options_.cell, 0.0f, static_cast<float>(nx_ - 1));
  const float fz = std::clamp((z - z0_) / options_.cell, 0.0f, static_cast<float>(nz_ - 1));
  // The last usable cell starts one point before the edge: with 51 points, fx = 50 gives ix = 49
  // and u = 1, so ix + 1 stays inside the grid.
  const int ix = std::min(static_cast<int>(fx), nx_ - 2), iz = std::min(static_cast<int>(fz), nz_ - 2);
  const float u = fx - ix, v = fz - iz;
  const float top = At(ix, iz) + (At(ix + 1, iz) - At(ix, iz)) * u;
  const float bottom = At(ix, iz + 1) + (At(ix + 1, iz + 1) - At(ix, iz + 1)) * u;
  return top + (bottom - top) * v;
}

TrackTerrain::Kind TrackTerrain::KindOf(int cx, int cz) const {
  const float h[4] = {At(cx, cz), At(cx + 1, cz), At(cx, cz + 1), At(cx + 1, cz + 1)};
  const float high = *std::max_element(h, h + 4), low = *std::min_element(h, h + 4);
  if (options_.sea && high < options_.seaLevel + 0.8f) return Kind::Sand;
  // Steeper than about 40°: bare rock.
  return (high - low) > options_.cell * 0.85f ? Kind::Rock : Kind::Grass;
}

std::vector<Mesh> TrackTerrain::Tiles(Kind kind, const char* name, int tileCells) const {
  std::vector<Mesh> tiles;
  // A tile size of zero would keep the loops below from ever ending.
  tileCells = std::max(tileCells, 1);
  for (int tz = 0; tz * tileCells < nz_ - 1; ++tz)
    for (int tx = 0; tx * tileCells < nx_ - 1; ++tx) {
      // The end of a tile is exclusive and clipped to the grid: 50 cells in tiles of 20 give 0 to
      // 20, 20 to 40 and 40 to 50.
      Mesh tile =
          Surface(kind, std::string(name) + " " + std::to_string(tx) + "," + std::to_string(tz), tx * tileCells,
                  tz * tileCells, std::min((tx + 1) * tileCells, nx_ - 1), std::min((tz + 1) * tileCells, nz_ - 1));
      if (!tile.triangles.empty()) tiles.push_back(std::move(tile));
    }
  return tiles;
}

Mesh TrackTerrain::Surface(Kind kind, const std::string& name, int cx0, int cz0, int cx1, int cz1) const {
  Mesh mesh;
  mesh.name = name;
  if (heights_.empty()) return mesh;
  constexpr std::uint32_t kUnused = 0xFFFFFFFFu;
  std::vector<std::uint32_t> used(heights_.size(), kUnused);  // grid point -> vertex of this mesh
  auto vertex = [&](int ix, int iz) {
    std::uint32_t& v = used[static_cast<size_t>(iz) * nx_ + ix];
    if (v == kUnused) {
      v = static_cast<std::uint32_t>(mesh.vertices.size());
      const float x = x0_ + ix * options_.cell, z = z0_ + iz * options_.cell;
      mesh.vertices.push_back({x, At(ix, iz), z});
      // Taken from the world position, so the texture runs on across tiles and repeats every 12 m.
      mesh.uv.push_back({x / 12.0f, z / 12.0f});
    }
    return v;
  };
  for (int cz = cz0; cz < cz1; ++cz)
    for (int cx = cx0; cx < cx1; ++cx) {
      if (KindOf(cx, cz) != kind) continue;
      const std::uint32_t a = vertex(cx, cz), b = vertex(cx + 1, cz), c = vertex(cx, cz + 1),
                          d = vertex(cx + 1, cz + 1);
      // Clockwise seen from above in the left-handed frame.
      mesh.triangles.insert(mesh.triangles.end(), {a, c, d, a, d, b});
    }
  mesh.RecalculateNormals();
  return mesh;
}

Mesh TrackTerrain::SeaMesh() const {
  Mesh mesh;
  mesh.name = "Sea";
  // 96 by 96 cells need 97 by 97 points, hence the cells + 1 in the index: at(0, 1) is 97.
  const int cells = 96;
  const float w = (nx_ - 1) * options_.cell, h = (nz_ - 1) * options_.cell;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float x = x0_ + w * i / cells, z = z0_ + h * j / cells;
      mesh.vertices.push_back({x, options_.seaLevel, z});
      mesh.normals.push_back(Vector3::up());
      mesh.uv.push_back({x / 60.0f, z / 60.0f});
    }
  auto at = [cells](int i, int j) { return static_cast<std::uint32_t>(j * (cells + 1) + i); };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i)
      mesh.triangles.insert(mesh.triangles.end(),
                            {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
  return mesh;
}

}  // namespace kestrova
