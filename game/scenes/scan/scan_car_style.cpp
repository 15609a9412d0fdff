/*
 * Picks a body shape from words in the car's name and a colour from the paint whose channels lie
 * furthest apart.
 */
#include "game/scenes/scan/scan_car_style.h"

#include <algorithm>

namespace kestrova {

namespace {

// Only the text is lowered, so the word must be given in lower case.
bool Mentions(const std::string& text, const char* word) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

// White, grey and black all give 0; the default red below gives 0.72.
float Saturation(Color c) {
  float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi - lo;
}

}  // namespace

models::CarStyle ScanCarStyle(const CarDefinition& car) {
  models::CarStyle style;
  const std::string& name = car.carNameText;
  if (Mentions(name, "van") || Mentions(name, "delivery"))
    style.shape = models::CarShape::Van;
  else if (Mentions(name, "cls") || Mentions(name, "sedan") || Mentions(name, "berline"))
    style.shape = models::CarShape::Sedan;
  else if (Mentions(name, "hill") || Mentions(name, "velisa") || Mentions(name, "hatch"))
    style.shape = models::CarShape::Hatch;
  else
    style.shape = models::CarShape::Coupe;
  style.paint = Color{0.80f, 0.10f, 0.08f, 1};
  // Starting below 0 lets even a grey paint replace the default red, which stays only when the
  // list is empty. On a tie the earlier paint wins.
  float best = -1;
  for (const CarPaint& paint : car.carPaints)
    if (Saturation(paint.uiColor) > best) {
      best = Saturation(paint.uiColor);
      style.paint = paint.uiColor;
    }
  return style;
}

}  // namespace kestrova
