#pragma once
// Pictures of the game's cars drawn by the game's renderer in a hidden window: in the
// showroom, on the circuit, and turning on a turntable. `simple` draws the stand-in cars (what
// the game drew before the models).

#include <memory>
#include <string>

#include "game/core/car_definition.h"
#include "platform/rendering/image.h"

namespace kestrova::carshots {

class CarStudio {
 public:
  // Null when no window can be opened (no display).
  static std::unique_ptr<CarStudio> Open(int width, int height);
  ~CarStudio();

  Image Showroom(const CarDefinition& car, bool simple, float turnDegrees = 0);
  Image Circuit(const CarDefinition& car, bool simple);

 private:
  struct Parts;
  explicit CarStudio(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

// `right` pasted to the right of `left` (the taller's height; the gap dark).
Image SideBySide(const Image& left, const Image& right);
// Pastes `tile` with its top left at (x, y).
void Paste(Image& canvas, const Image& tile, int x, int y);

}  // namespace kestrova::carshots
