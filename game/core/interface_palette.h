#pragma once
// The colours that carry meaning on the race screens: the time gap ahead or behind, the
// player's and the other cars' minimap markers, warnings. Players with colour vision
// deficiency can switch to a palette that keeps them apart by hue and lightness (blue and
// orange instead of green and red).

#include "platform/math.h"

namespace kestrova {

struct InterfacePalette {
  Color gapAhead;       // the player leads
  Color gapBehind;      // the player trails
  Color minimapPlayer;  // the player's marker
  Color minimapRival;   // the opponent, the ghost and traffic
  Color warning;        // damage, wrong way

  static const InterfacePalette& Standard();
  static const InterfacePalette& ColourBlindSafe();
  // The palette the player chose (profile "ColourBlindPalette"), kept for the run.
  static const InterfacePalette& Current();
  static void UseColourBlindSafe(bool on);
  static bool colourBlindSafe();
};

}  // namespace kestrova
