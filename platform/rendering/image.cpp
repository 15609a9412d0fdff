/*
 * Samples pixels and moves RGBA pictures to and from files through stb, logging file failures and
 * reporting them by return value.
 */
#include "platform/rendering/image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "platform/log.h"

namespace kestrova {

Color Image::At(int x, int y) const {
  if (empty()) return Color::clear();
  // Outside coordinates take the nearest edge pixel; the empty check comes first because clamp's
  // bounds must not cross.
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  // At width 10, (3, 2) is pixel 23, so byte 92.
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

bool WritePng(const std::string& path, const Image& image) {
  // stb gets only a pointer, so a short buffer would be read past its end.
  if (image.empty() || image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
    Log::Error("PNG not written, the picture is empty: " + path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    Log::Error("PNG could not be written: " + path);
    return false;
  }
  return true;
}

Image ReadPng(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes data w * h * 4 bytes whatever the file holds.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Error("Picture could not be read: " + path + " (" + (stbi_failure_reason() ? stbi_failure_reason() : "?") +
               ")");
    return {};
  }
  Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  std::memcpy(img.rgba.data(), data, img.rgba.size());
  stbi_image_free(data);
  return img;
}

}  // namespace kestrova
