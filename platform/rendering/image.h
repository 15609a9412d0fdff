#pragma once
// A picture in memory (RGBA, 8 bits a channel, rows from the top down as image files store
// them) and its PNG file form.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrova {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4

  bool empty() const { return width <= 0 || height <= 0; }
  // (x, y) from the top left.
  Color At(int x, int y) const;
};

// False (with a logged error) when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);
// Empty image (with a logged error) when the file is missing or not a picture.
Image ReadPng(const std::string& path);

}  // namespace kestrova
