#pragma once
// Pictures the renderer samples: textures made from pixels, and render textures that a camera
// draws into. Backends upload or allocate them on first use and keep their own handles, keyed
// by `id()`.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrova {

// How texture coordinates outside 0 to 1 are read: clamped to the edge, or repeating (tiled
// surfaces such as a road or grass).
enum class TextureWrap { Clamp, Repeat };

class Texture {
 public:
  virtual ~Texture() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint64_t id() const { return id_; }
  std::string name;
  TextureWrap wrap = TextureWrap::Clamp;  // read when the backend first uploads the texture

 protected:
  Texture(int width, int height);
  int width_, height_;

 private:
  std::uint64_t id_;
};

// RGBA, 8 bits a channel, rows from the bottom up (the GL convention).
class Texture2D : public Texture {
 public:
  Texture2D(int width, int height, Color fill = Color::white());
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);  // ignored outside the picture
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& mutablePixels() { return pixels_; }
  // Marks the pixels as changed so that the backend uploads them again.
  void Apply() { ++version_; }
  std::uint64_t version() const { return version_; }

 private:
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = 1;
};

// A colour target with a depth buffer. A camera whose `targetTexture` is set draws here instead
// of the screen; a raw image or a material shows it.
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depthBits = 24) : Texture(width, height), depthBits_(depthBits) {}
  int depthBits() const { return depthBits_; }
  // Frames drawn into it so far (a reader can tell a fresh picture from a stale one).
  std::uint64_t renderedFrames() const { return renderedFrames_; }
  void MarkRendered() { ++renderedFrames_; }

 private:
  int depthBits_;
  std::uint64_t renderedFrames_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;
using Texture2DPtr = std::shared_ptr<Texture2D>;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

struct Image;
// A texture with the picture's pixels (image rows run top down, texture rows bottom up).
Texture2DPtr TextureFromImage(const Image& image, const std::string& name, TextureWrap wrap = TextureWrap::Clamp);

}  // namespace kestrova
