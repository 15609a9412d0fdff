/*
 * Builds CPU-side pixel textures and gives each texture its id. Pixels are four bytes each in one
 * row-by-row array, which GetPixel and SetPixel index the same way. TextureFromImage creates a
 * texture and then copies the image over its fill, turning the rows upside down.
 */
#include "platform/rendering/texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/rendering/image.h"

namespace kestrova {

namespace {
// Adding 0.5 rounds to nearest instead of down: 0.5 gives 127.5, then 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

// Sizes are raised to at least 1, so there is always a pixel for GetPixel to clamp to.
Texture::Texture(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  static std::atomic<std::uint64_t> next{1};
  id_ = next++;
}

Texture2D::Texture2D(int width, int height, Color fill) : Texture(width, height) {
  pixels_.resize(static_cast<std::size_t>(width_) * height_ * 4);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, fill);
}

Color Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture2D::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

Texture2DPtr TextureFromImage(const Image& image, const std::string& name, TextureWrap wrap) {
  auto texture = std::make_shared<Texture2D>(image.width, image.height);
  texture->name = name;
  texture->wrap = wrap;
  // Nothing to copy, so the white default fill stays.
  if (image.empty()) return texture;
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  auto& pixels = texture->mutablePixels();
  // In an image 4 rows high, row 0 lands in texture row 3.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(image.height - 1 - y) * row], &image.rgba[y * row], row);
  return texture;
}

}  // namespace kestrova
