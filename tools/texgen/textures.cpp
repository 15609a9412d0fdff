#include "tools/texgen/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/texgen/noise.h"

namespace kestrova::texgen {

namespace {

struct Rgb {
  float r, g, b;
  Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
  Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
};

Rgb Mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }
float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Fills a picture from a colour function of (u, v) in [0, 1)², v = 0 on the top row.
Image Paint(int width, int height, const std::function<Rgb(float, float)>& colour) {
  Image img{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgb c = colour((x + 0.5f) / width, (y + 0.5f) / height);
      std::uint8_t* p = &img.rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(Clamp01(c.r) * 255));
      p[1] = static_cast<std::uint8_t>(std::lround(Clamp01(c.g) * 255));
      p[2] = static_cast<std::uint8_t>(std::lround(Clamp01(c.b) * 255));
      p[3] = 255;
    }
  return img;
}

Rgb Asphalt(float u, float v, std::uint32_t seed) {
  float n = Fractal(u, v, 8, 5, seed);
  float grain = Hash(static_cast<int>(u * 1024), static_cast<int>(v * 512), seed + 7);
  float shade = 0.19f + 0.07f * n + (grain > 0.93f ? 0.08f : 0.0f) - (grain < 0.05f ? 0.04f : 0.0f);
  return {shade, shade, shade * 1.04f};
}

// A painted line across u from a to b, worn a little by noise.
float Line(float u, float a, float b, float wear) { return (u >= a && u <= b) ? (wear > 0.22f ? 1.0f : 0.4f) : 0.0f; }

// The road: u across from the left wall to the right, v along 10 m. `solid` lines run the whole
// way, `dashed` ones 3.5 m in every 10 m.
Image Road(const std::vector<float>& solid, const std::vector<float>& dashed, Rgb paint, std::uint32_t seed) {
  return Paint(512, 256, [&](float u, float v) {
    Rgb c = Asphalt(u, v, seed);
    // Darker tyre tracks where the cars run.
    float worn = 0.0f;
    for (float lane : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f}) worn = std::max(worn, 1.0f - std::fabs(u - lane) * 40.0f);
    c = c * (1.0f - 0.12f * Clamp01(worn) * Fractal(u, v, 4, 2, seed + 3));
    float wear = Fractal(u, v, 32, 2, seed + 11);
    float mark = 0.0f;
    const float half = 0.006f;  // 17 cm on a 14 m road
    for (float at : {0.025f, 0.975f}) mark = std::max(mark, Line(u, at - half * 1.3f, at + half * 1.3f, wear));
    for (float at : solid) mark = std::max(mark, Line(u, at - half, at + half, wear));
    for (float at : dashed)
      if (v < 0.35f) mark = std::max(mark, Line(u, at - half, at + half, wear));
    return Mix(c, paint, mark * 0.9f);
  });
}

Rgb Grass(float u, float v) {
  float broad = Fractal(u, v, 4, 4, 21), fine = Fractal(u, v, 64, 2, 22);
  float blade = Hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 23);
  Rgb c = Mix(Rgb{0.20f, 0.36f, 0.12f}, Rgb{0.33f, 0.50f, 0.18f}, broad);
  c = c * (0.85f + 0.3f * fine);
  if (blade > 0.9f) c = c * 1.15f;
  return c;
}

}  // namespace

std::vector<NamedTexture> MakeTextures() {
  std::vector<NamedTexture> out;
  const Rgb white{0.92f, 0.92f, 0.9f};
  // The circuit: edge lines and a dashed line between each of the three lanes.
  out.push_back({"road_circuit", Road({}, {0.35f, 0.65f}, white, 1)});
  // The coast road: a solid centre line between the two directions, dashed lane lines.
  out.push_back({"road_coast", Road({0.494f, 0.506f}, {0.25f, 0.75f}, white, 2)});
  out.push_back({"grass", Paint(256, 256, Grass)});
  out.push_back({"gravel", Paint(256, 256, [](float u, float v) {
                   // Pebbles: a cell pattern of bright stones on darker grit.
                   float cell = Hash(static_cast<int>(u * 96), static_cast<int>(v * 96), 31);
                   float grit = Fractal(u, v, 16, 3, 32);
                   Rgb base = Mix(Rgb{0.55f, 0.50f, 0.42f}, Rgb{0.72f, 0.67f, 0.58f}, cell);
                   return base * (0.8f + 0.35f * grit);
                 })});
  out.push_back({"rock", Paint(256, 256, [](float u, float v) {
                   float n = Fractal(u, v, 4, 6, 41);
                   float ridge = 1.0f - std::fabs(Fractal(u, v, 8, 3, 42) * 2 - 1);
                   Rgb c = Mix(Rgb{0.36f, 0.33f, 0.29f}, Rgb{0.62f, 0.58f, 0.52f}, n);
                   return c * (0.7f + 0.3f * Smooth(0.6f, 0.95f, ridge) + 0.1f * Smooth(0.0f, 0.3f, ridge));
                 })});
  out.push_back({"sand", Paint(256, 256, [](float u, float v) {
                   float n = Fractal(u, v, 8, 4, 51),
                         fine = Hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 52);
                   float ripple = 0.5f + 0.5f * std::sin((v + 0.05f * n) * 6.2831853f * 12.0f);
                   return Rgb{0.86f, 0.78f, 0.58f} * (0.88f + 0.08f * n + 0.05f * ripple + 0.04f * fine);
                 })});
  out.push_back({"concrete", Paint(256, 256, [](float u, float v) {
                   float n = Fractal(u, v, 8, 4, 61);
                   float joint =
                       (std::fmod(u * 4.0f, 1.0f) < 0.012f || std::fmod(v * 4.0f, 1.0f) < 0.012f) ? 0.7f : 1.0f;
                   return Rgb{0.68f, 0.67f, 0.64f} * ((0.85f + 0.2f * n) * joint);
                 })});
  // A steel guard rail over a concrete foot: v from the top of the wall (0) to its foot (1).
  out.push_back(
      {"barrier", Paint(256, 64, [](float u, float v) {
         float n = Fractal(u, v, 8, 3, 71);
         if (v > 0.72f) return Rgb{0.62f, 0.61f, 0.58f} * (0.85f + 0.2f * n);
         bool rail = (v > 0.08f && v < 0.30f) || (v > 0.40f && v < 0.62f);
         bool post = std::fmod(u * 4.0f, 1.0f) < 0.06f;
         if (rail)
           return Rgb{0.78f, 0.80f, 0.82f} * (0.85f + 0.25f * n - 0.15f * std::fabs(std::fmod(v * 9.0f, 1.0f) - 0.5f));
         if (post) return Rgb{0.45f, 0.46f, 0.48f};
         return Rgb{0.18f, 0.2f, 0.17f} * (0.8f + 0.4f * n);  // the hedge behind
       })});
  // Kerb stones: red and white blocks along u.
  out.push_back({"kerb", Paint(64, 64, [](float u, float v) {
                   float n = Fractal(u, v, 4, 2, 81);
                   Rgb c = u < 0.5f ? Rgb{0.78f, 0.1f, 0.08f} : Rgb{0.93f, 0.93f, 0.9f};
                   return c * (0.9f + 0.1f * n);
                 })});
  // A village house wall: plaster with one window in the middle of each face.
  out.push_back({"house", Paint(128, 128, [](float u, float v) {
                   float n = Fractal(u, v, 8, 4, 91);
                   Rgb plaster = Rgb{0.90f, 0.84f, 0.72f} * (0.9f + 0.12f * n);
                   bool frame = u > 0.34f && u < 0.66f && v > 0.28f && v < 0.62f;
                   bool glass = u > 0.37f && u < 0.63f && v > 0.31f && v < 0.59f;
                   if (glass) return Rgb{0.16f, 0.22f, 0.28f} * (0.8f + 0.4f * (1 - v));
                   if (frame) return Rgb{0.25f, 0.35f, 0.5f};
                   return plaster;
                 })});
  // Roof tiles in rows.
  out.push_back({"roof", Paint(128, 128, [](float u, float v) {
                   float row = std::fmod(v * 8.0f, 1.0f);
                   float n = Fractal(u, v, 8, 3, 101);
                   return Rgb{0.62f, 0.25f, 0.14f} * (0.75f + 0.25f * row + 0.1f * n);
                 })});
  // Sea water: deep blue with lighter swell.
  out.push_back({"water", Paint(256, 256, [](float u, float v) {
                   float n = Fractal(u, v, 4, 5, 111);
                   return Mix(Rgb{0.05f, 0.22f, 0.38f}, Rgb{0.16f, 0.42f, 0.55f}, Smooth(0.35f, 0.8f, n));
                 })});
  return out;
}

}  // namespace kestrova::texgen
