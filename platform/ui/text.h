#pragma once
// A line or block of text. Glyphs are the front end's business; layout questions (how big is
// this text, which size fits) go through a measure function the front end may replace.

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/graphic.h"

namespace kestrova::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  GraphicKind kind() const override { return GraphicKind::Text; }

  // Size of `text` at `fontSize` in canvas units (lines split at '\n').
  using MeasureFunction = std::function<Vector2(std::string_view text, int fontSize, FontStyle style)>;
  static void SetMeasureFunction(MeasureFunction measure);  // empty restores the estimate
  static Vector2 Measure(std::string_view text, int fontSize, FontStyle style = FontStyle::Normal);

  Vector2 preferredSize() const;
  float preferredWidth() const { return preferredSize().x; }
  float preferredHeight() const { return preferredSize().y; }
  // The size to draw at: fontSize, or with best fit the largest size in the min..max range
  // whose text fits the rectangle.
  int DisplayFontSize() const;
};

// Number of characters (code points) in UTF-8 text.
int Utf8Length(std::string_view text);

}  // namespace kestrova::ui
