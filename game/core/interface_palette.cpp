#include "game/core/interface_palette.h"

namespace kestrova {

namespace {
bool useSafe = false;
}

const InterfacePalette& InterfacePalette::Standard() {
  static const InterfacePalette palette{{0.20f, 0.85f, 0.30f, 1}, {0.95f, 0.22f, 0.18f, 1}, {1, 1, 1, 1}};
  return palette;
}

const InterfacePalette& InterfacePalette::ColourBlindSafe() {
  // Blue against orange stays distinct for the common red-green deficiencies, and the two
  // differ in lightness too, so they read apart even in grey.
  static const InterfacePalette palette{{0.00f, 0.45f, 0.70f, 1}, {0.90f, 0.62f, 0.00f, 1}, {0.34f, 0.71f, 0.91f, 1}};
  return palette;
}

const InterfacePalette& InterfacePalette::Current() { return useSafe ? ColourBlindSafe() : Standard(); }

void InterfacePalette::UseColourBlindSafe(bool on) { useSafe = on; }

bool InterfacePalette::colourBlindSafe() { return useSafe; }

}  // namespace kestrova
