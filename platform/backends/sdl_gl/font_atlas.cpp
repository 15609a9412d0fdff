/*
 * Bakes a font file into a single-channel atlas and measures text with it. Load reads the whole
 * file, packs the glyphs of fixed code point ranges above a solid strip, and records each glyph's
 * box, texture coordinates and advance. Find and Measure then work from that table, with
 * DecodeUtf8 turning strings into the code points it is keyed by.
 */
#include "platform/backends/sdl_gl/font_atlas.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/log.h"

namespace kestrova {

namespace {
// Both ends are included, hence the + 1 when Load counts the glyphs.
struct Range {
  char32_t first, last;
};
constexpr Range kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x132, 0x133},   {0x152, 0x153},   {0x178, 0x178},
    {0x2013, 0x2014}, {0x2018, 0x201E}, {0x2022, 0x2022}, {0x2026, 0x2026}, {0x20AC, 0x20AC},
};
}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a character.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F: 2,
    // then 0x82, then 0x20AC, the euro sign.
    char32_t cp = extra <= 0 ? b : b & (0x3F >> extra);
    bool ok = extra >= 0 && i + extra < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Skips one byte only, so decoding picks up again at the next valid lead byte.
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& path, float size) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  // The font info points into ttf and does not copy it, so the buffer must live until packing is
  // done.
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    Log::Error("Font could not be loaded: " + path);
    return nullptr;
  }
  auto atlas = std::make_unique<FontAtlas>();
  atlas->bakedSize_ = size;
  float scale = stbtt_ScaleForPixelHeight(&info, size);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  atlas->ascent_ = asc * scale;
  // stb_truetype gives the descent as negative below the baseline; here it is stored positive.
  atlas->descent_ = -desc * scale;
  atlas->lineGap_ = gap * scale;

  // Glyphs go in the top 512 rows; the 4 rows under them are solid for plain rectangles.
  constexpr int kGlyphRows = 512, kWhiteRows = 4;
  atlas->width_ = 1024;
  atlas->height_ = kGlyphRows + kWhiteRows;
  atlas->coverage_.assign(static_cast<std::size_t>(atlas->width_) * atlas->height_, 0);
  std::fill(atlas->coverage_.begin() + static_cast<std::ptrdiff_t>(atlas->width_) * kGlyphRows, atlas->coverage_.end(),
            255);
  stbtt_pack_context pack;
  // The packer is told of 512 rows only, so no glyph can land on the solid strip. Two pixels of
  // padding keep neighbours from bleeding into each other when filtered.
  if (!stbtt_PackBegin(&pack, atlas->coverage_.data(), atlas->width_, kGlyphRows, 0, 2, nullptr)) {
    Log::Error("Font atlas could not be made: " + path);
    return nullptr;
  }
  for (const Range& r : kRanges) {
    int count = static_cast<int>(r.last - r.first + 1);
    std::vector<stbtt_packedchar> chars(count);
    if (!stbtt_PackFontRange(&pack, ttf.data(), 0, size, static_cast<int>(r.first), count, chars.data()))
      Log::Warning("Font atlas is full; some glyphs are missing");
    for (int i = 0; i < count; ++i) {
      const stbtt_packedchar& c = chars[i];
      char32_t cp = r.first + i;
      // Characters the font lacks stay out of the table, so Find answers '?' and not an empty box.
      if (!stbtt_FindGlyphIndex(&info, static_cast<int>(cp))) continue;
      float w = static_cast<float>(atlas->width_), h = static_cast<float>(atlas->height_);
      // Coordinates divide by the full 516 rows, strip included, as that is the texture's real
      // height.
      atlas->glyphs_[cp] = {c.xoff, c.yoff, c.xoff2, c.yoff2, c.x0 / w, c.y0 / h, c.x1 / w, c.y1 / h, c.xadvance};
    }
  }
  stbtt_PackEnd(&pack);
  return atlas;
}

const Glyph& FontAtlas::Find(char32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  // Relies on the font having '?', which lies in the first baked range; at() throws otherwise.
  return glyphs_.at(U'?');
}

float FontAtlas::Measure(std::string_view utf8, float pixelSize) const {
  float w = 0;
  for (char32_t cp : DecodeUtf8(utf8)) w += Find(cp).advance;
  // Advances are in pixels at the baked size: a sum of 100 baked at 40 measures 50 at 20.
  return w * pixelSize / bakedSize_;
}

}  // namespace kestrova
