#pragma once
// The interface font: DejaVu Sans rasterised once into a coverage atlas, with the glyphs that
// English, French and Dutch texts need (ASCII, Latin-1, Œ œ Ÿ Ĳ ĳ, typographic quotes, dashes,
// ellipsis, euro sign). Metrics are in pixels at the baked size; callers scale them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrova {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Glyph {
  float x0, y0, x1, y1;  // box relative to the pen on the baseline, y down
  float u0, v0, u1, v1;  // atlas coordinates (v down from the atlas top)
  float advance;
};

class FontAtlas {
 public:
  // Null (with a logged error) when the file is missing or not a font.
  static std::unique_ptr<FontAtlas> Load(const std::string& path = kDefaultFontPath, float bakedPixelHeight = 40);

  // The glyph of a code point; '?' stands in for one the atlas lacks.
  const Glyph& Find(char32_t codePoint) const;
  bool Has(char32_t codePoint) const { return glyphs_.count(codePoint) != 0; }
  float bakedSize() const { return bakedSize_; }
  float ascent() const { return ascent_; }    // above the baseline, positive
  float descent() const { return descent_; }  // below the baseline, positive
  float lineHeight() const { return ascent_ + descent_ + lineGap_; }
  // Width of one line of text at the pixel size.
  float Measure(std::string_view utf8, float pixelSize) const;

  // A fully covered texel, so that plain rectangles can share the atlas with text.
  float whiteU() const { return 2.0f / width_; }
  float whiteV() const { return (height_ - 2.0f) / height_; }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& coverage() const { return coverage_; }  // one byte a pixel, rows top-down

 private:
  std::unordered_map<char32_t, Glyph> glyphs_;
  float bakedSize_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> coverage_;
};

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace kestrova
