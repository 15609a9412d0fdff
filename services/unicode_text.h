#pragma once
// What the alias rules need from Unicode: normalisation and a look at each character.

#include <string>
#include <string_view>

namespace kestrova::services {

// The text in Normalization Form C; the text as given when it is not valid UTF-8.
std::string ToNfc(std::string_view utf8);

struct TextTraits {
  bool valid = true;  // well-formed UTF-8
  bool bidiControls =
      false;                // marks, embeddings, overrides or isolates (LRM, RLM, ALM, U+202A..U+202E, U+2066..U+2069)
  bool zeroWidth = false;   // invisible format characters (zero-width space and joiners, word joiner, BOM, ...)
  bool lineBreaks = false;  // line or paragraph separators (U+2028, U+2029)
  bool visible = false;     // at least one character that is not blank, zero-width or a bare mark
  std::size_t characters = 0;  // code points
};
TextTraits Inspect(std::string_view utf8);

}  // namespace kestrova::services
