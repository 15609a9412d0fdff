/*
 * Uses ICU to normalise text and to classify its characters. ToNfc converts UTF-8 to UTF-16,
 * composes it there and converts back, returning the input unchanged if a step fails. Inspect
 * works on the UTF-8 directly, gathering its flags in one pass.
 */
#include "services/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

namespace kestrova::services {

std::string ToNfc(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  // Text over 1,048,576 bytes comes back as given, which also keeps the int32_t sizes below in
  // range.
  if (U_FAILURE(status) || utf8.size() > 1 << 20) return std::string(utf8);
  // UTF-16 never needs more units than UTF-8 has bytes: a four-byte character becomes two units.
  std::vector<UChar> wide(utf8.size() + 1);
  int32_t wideSize = 0;
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wideSize, utf8.data(),
                static_cast<int32_t>(utf8.size()), &status);
  if (U_FAILURE(status)) return std::string(utf8);
  // Composition never lengthens much; three times covers the worst expansions.
  std::vector<UChar> normal(static_cast<std::size_t>(wideSize) * 3 + 16);
  int32_t normalSize =
      unorm2_normalize(nfc, wide.data(), wideSize, normal.data(), static_cast<int32_t>(normal.size()), &status);
  if (U_FAILURE(status)) return std::string(utf8);
  // A UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four for its two
  // units.
  std::string out(static_cast<std::size_t>(normalSize) * 3 + 1, '\0');
  int32_t outSize = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outSize, normal.data(), normalSize, &status);
  if (U_FAILURE(status)) return std::string(utf8);
  out.resize(static_cast<std::size_t>(outSize));
  return out;
}

TextTraits Inspect(std::string_view utf8) {
  TextTraits traits;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  auto size = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < size;) {
    UChar32 c = 0;
    // U8_NEXT advances i itself, past ill-formed bytes too, and then gives a negative c; those are
    // not counted as characters.
    U8_NEXT(bytes, i, size, c);
    if (c < 0) {
      traits.valid = false;
      continue;
    }
    ++traits.characters;
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C)
      traits.bidiControls = true;
    // Variation selectors are invisible too, but they only pick an emoji's look.
    bool selector = (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    auto category = u_charType(c);
    // The flags can overlap: U+200E is a format character, so it sets both bidiControls and
    // zeroWidth.
    if (!selector && (category == U_FORMAT_CHAR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)))
      traits.zeroWidth = true;
    if (c == 0x2028 || c == 0x2029) traits.lineBreaks = true;
    // The braille blank draws nothing, like a space.
    bool invisible = c == 0x2800 || u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
                     category == U_FORMAT_CHAR || category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
                     category == U_CONTROL_CHAR;
    if (!invisible) traits.visible = true;
  }
  return traits;
}

}  // namespace kestrova::services
