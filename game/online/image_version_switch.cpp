/*
 * Reads the stored country each frame until it is "MY" or "ID", then gives the image on its own
 * object the matching sprite and stops looking.
 */
#include "game/online/image_version_switch.h"

#include "game/core/profile_keys.h"
#include "platform/device.h"

namespace kestrova {

void ImageVersionSwitch::Awake() { image_ = gameObject().GetComponent<ui::Image>(); }

void ImageVersionSwitch::Update() {
  if (set) return;
  std::string country = PlayerPrefs::GetString(profile_keys::kCountry, "");
  ui::SpritePtr chosen;
  if (country == "MY")
    chosen = mySprite;
  else if (country == "ID")
    chosen = idSprite;
  else
    return;
  if (image_) image_->sprite = chosen;
  set = true;
}

}  // namespace kestrova
