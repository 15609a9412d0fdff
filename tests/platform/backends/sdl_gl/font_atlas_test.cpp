// The interface font: the glyphs of the three languages, UTF-8 decoding and measuring.
#include <gtest/gtest.h>

#include "platform/backends/sdl_gl/font_atlas.h"
#include "platform/log.h"

namespace kestrova {
namespace {

// A character the font lacks is still measurable: Find falls back to a glyph as wide as the
// question mark.
TEST(FontAtlasTest, HasTheGlyphsOfEnglishFrenchAndDutch) {
  auto font = FontAtlas::Load();
  ASSERT_TRUE(font);
  for (char32_t c : std::u32string(U"AZaz09?!éèêëàâçîïôûùüÿœŒÉÈÀÇŸĳĲ€’“”«»…–"))
    EXPECT_TRUE(font->Has(c)) << static_cast<unsigned>(c);
  EXPECT_FALSE(font->Has(U'漢'));
  EXPECT_FLOAT_EQ(font->Find(U'漢').advance, font->Find(U'?').advance);
  EXPECT_GT(font->Measure("Wij", 20), 0);
  // Width grows in proportion to size, so 40 gives twice the width of 20.
  EXPECT_FLOAT_EQ(font->Measure("abc", 40), 2 * font->Measure("abc", 20));
}

TEST(FontAtlasTest, AMissingFontIsReported) {
  // Must come before the load to catch its message.
  LogCapture log;
  EXPECT_FALSE(FontAtlas::Load("/nonexistent/font.ttf"));
  EXPECT_TRUE(log.Contains("Font could not be loaded"));
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
  EXPECT_EQ(DecodeUtf8("Été ĳ €"), std::u32string(U"Été ĳ €"));
  EXPECT_EQ(DecodeUtf8("a\xC3"), std::u32string(U"a\uFFFD"));  // cut short
  // Two literals, because in "\xFFb" the b would be read as a further hex digit.
  EXPECT_EQ(DecodeUtf8("\xFF"
                       "b"),
            std::u32string(U"\uFFFDb"));  // not a lead byte
  // E2 announces three bytes, but 28 cannot continue it. E2 alone is replaced, the bracket is
  // kept, and the stray A1 is replaced in turn.
  EXPECT_EQ(DecodeUtf8("\xE2\x28\xA1"), std::u32string(U"\uFFFD(\uFFFD"));
}

}  // namespace
}  // namespace kestrova
