/*
 * Finds a PNG through Resources, turns it into a texture and wraps that in a sprite sized in the
 * picture's pixels; PictureSprite keeps the result by path for the rest of the run, so callers
 * share one sprite.
 */
#include "game/streaming/loading_pictures.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/rendering.h"

namespace kestrova {

namespace {
ui::SpritePtr Load(const std::string& path) {
  const std::string file = Resources::PathOf(path);
  Image picture = file.empty() ? Image{} : ReadPng(file);
  if (picture.empty()) {
    Log::Warning("Picture missing: " + path);
    return nullptr;
  }
  Texture2DPtr texture = TextureFromImage(picture, path);
  texture->Apply();
  auto sprite = std::make_shared<ui::Sprite>();
  sprite->name = path;
  sprite->texture = texture;
  sprite->size = {static_cast<float>(picture.width), static_cast<float>(picture.height)};
  return sprite;
}
}  // namespace

ui::SpritePtr PictureSprite(const std::string& path) {
  static std::map<std::string, ui::SpritePtr> cache;
  auto it = cache.find(path);
  // A failed load is stored as null too, so later calls neither search for the file nor log again.
  if (it == cache.end()) it = cache.emplace(path, Load(path)).first;
  return it->second;
}

}  // namespace kestrova
