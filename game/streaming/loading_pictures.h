#pragma once
// Pictures of the packaged data folder as interface sprites: the loading screen's track
// backgrounds and minimaps, and the race minimap.

#include <string>

#include "platform/ui.h"

namespace kestrova {

// "data/<path>" (a PNG) as a sprite, loaded once; null (logged once) when it is missing.
ui::SpritePtr PictureSprite(const std::string& path);

}  // namespace kestrova
