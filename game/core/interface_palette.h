#pragma once
// The colours that carry meaning on the race screens: the time gap ahead or behind and the
// player's minimap marker. Players with colour vision
// deficiency can switch to a palette that keeps them apart by hue and lightness (blue and
// orange instead of green and red).

#include "platform/math.h"

namespace kestrova {

struct InterfacePalette {
  Color gapAhead;       // the player leads (and the damage gauge)
  Color gapBehind;      // the player trails
  Color minimapPlayer;  // the ring round the player's minimap marker

  static const InterfacePalette& Standard();
  static const InterfacePalette& ColourBlindSafe();
  // The palette the player chose (profile "ColourBlindPalette"), kept for the run.
  static const InterfacePalette& Current();
  static void UseColourBlindSafe(bool on);
  static bool colourBlindSafe();
};

}  // namespace kestrova
