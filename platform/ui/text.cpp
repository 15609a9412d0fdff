/*
 * Measures text and chooses a font size that fits its box. Measure uses the installed function, or
 * an estimate from character and line counts when there is none, and both preferredSize and
 * DisplayFontSize build on it.
 */
#include "platform/ui/text.h"

#include <algorithm>

namespace kestrova::ui {

namespace {
// Held per thread: a function installed on one thread leaves the others with the estimate.
thread_local Text::MeasureFunction measureFunction;

// Without the front end's font: an average glyph width and line height of DejaVu Sans.
Vector2 Estimate(std::string_view text, int fontSize, FontStyle style) {
  float widest = 0;
  int lines = 0;
  size_t start = 0;
  // The <= lets empty text count as one line and a trailing newline open another.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    widest = std::max(widest, float(Utf8Length(text.substr(start, end - start))));
    ++lines;
    start = end + 1;
  }
  float glyph = (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) ? 0.62f : 0.57f;
  return {widest * glyph * fontSize, lines * 1.16f * fontSize};
}
}  // namespace

int Utf8Length(std::string_view text) {
  int n = 0;
  // UTF-8 continuation bytes start with the bits 10 and are skipped, so a two-byte letter counts
  // once.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void Text::SetMeasureFunction(MeasureFunction measure) { measureFunction = std::move(measure); }

Vector2 Text::Measure(std::string_view text, int fontSize, FontStyle style) {
  return measureFunction ? measureFunction(text, fontSize, style) : Estimate(text, fontSize, style);
}

Vector2 Text::preferredSize() const {
  Vector2 s = Measure(text, fontSize, fontStyle);
  return {s.x, s.y * lineSpacing};
}

int Text::DisplayFontSize() const {
  if (!resizeTextForBestFit) return fontSize;
  Vector2 box = rectTransform().size();
  int lo = std::min(resizeTextMinSize, resizeTextMaxSize), hi = std::max(resizeTextMinSize, resizeTextMaxSize);
  // Sizes grow monotonically, so the largest that fits is found by halving the range.
  int best = lo;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    Vector2 s = Measure(text, mid, fontStyle);
    s.y *= lineSpacing;
    if (s.x <= box.x && s.y <= box.y) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  // If even the smallest size is too big, this is still that smallest size.
  return best;
}

}  // namespace kestrova::ui
