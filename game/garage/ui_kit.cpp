/*
 * Supplies the pictures and builders the garage's screens are made of. Interface pictures are
 * packed into one atlas the first time Sprite is called and looked up by name from then on; track
 * pictures are loaded one by one through Cached, each in a texture of its own. Place makes an
 * object, and the Add functions put components on it or on a child, the larger building on the
 * smaller: AddButton uses AddPanel for its picture and AddLabel for its text. A missing picture
 * gives a null sprite and a logged warning, not a failure.
 */
#include "game/garage/ui_kit.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/rendering.h"

namespace kestrova::garage_ui {

namespace {
// Nine-slice borders (left, bottom, right, top pixels) of the pictures that stretch.
Vector4 BorderOf(const std::string& name) {
  static const std::map<std::string, Vector4> borders = {
      {"panel", {24, 24, 24, 24}},        {"panel_light", {24, 24, 24, 24}},   {"card", {20, 20, 20, 20}},
      {"button", {18, 18, 18, 18}},       {"button_accent", {18, 18, 18, 18}}, {"gauge", {6, 6, 6, 6}},
      {"gauge_fill", {6, 6, 6, 6}},       {"field", {12, 12, 12, 12}},         {"tab", {18, 18, 18, 18}},
      {"button_round", {28, 28, 28, 28}}, {"card_frame", {24, 24, 24, 24}},
  };
  auto it = borders.find(name);
  return it == borders.end() ? Vector4{} : it->second;
}

// Each 2 x 2 block of pixels averaged into one.
Image Half(const Image& in) {
  // Sizes round down, so an odd last column or row is dropped: 1025 x 1025 becomes 512 x 512.
  Image out;
  out.width = in.width / 2;
  out.height = in.height / 2;
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int xx, int yy) { return in.rgba[(static_cast<std::size_t>(yy) * in.width + xx) * 4 + c]; };
        int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
        out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] = static_cast<std::uint8_t>(sum / 4);
      }
  return out;
}

// The picture at a resource path as a sprite; `grey` washes its colours out (locked cards).
ui::SpritePtr Load(const std::string& resource, const std::string& name, bool grey) {
  const std::string path = Resources::PathOf(resource);
  Image picture = path.empty() ? Image{} : ReadPng(path);
  if (picture.empty()) {
    Log::Warning("Garage picture missing: " + resource);
    return nullptr;
  }
  // Cards show track pictures a few hundred pixels wide: halve the big ones.
  while (picture.width > 512 && picture.height > 512) picture = Half(picture);
  if (grey)
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
      auto& p = picture.rgba;
      // The weights add up to 100, so luma stays within 0..255; the line below squeezes it into
      // 40..193 (black 0 gives 40, white 255 gives 153 + 40) and leaves alpha alone.
      int luma = (p[i] * 30 + p[i + 1] * 59 + p[i + 2] * 11) / 100;
      for (int c = 0; c < 3; ++c) p[i + c] = static_cast<std::uint8_t>(luma * 3 / 5 + 40);
    }
  Texture2DPtr texture = TextureFromImage(picture, resource);
  texture->Apply();
  auto sprite = std::make_shared<ui::Sprite>();
  sprite->name = name;
  sprite->texture = texture;
  sprite->size = {static_cast<float>(picture.width), static_cast<float>(picture.height)};
  sprite->border = BorderOf(name);
  return sprite;
}

// Missing pictures are remembered too, so the warning comes once.
ui::SpritePtr Cached(const std::string& resource, const std::string& name, bool grey) {
  // Keyed by the grey flag too, because the locked and the open look of one track are different
  // textures.
  static std::map<std::pair<std::string, bool>, ui::SpritePtr> cache;
  auto key = std::make_pair(resource, grey);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Load(resource, name, grey)).first;
  return it->second;
}

// Every picture of ui/garage in one texture, so that the interface draws in few batches: a
// change of texture ends a batch. Shelves of pictures, tallest first, 2 clear pixels apart.
class Atlas {
 public:
  static Atlas& Get() {
    static Atlas atlas;
    return atlas;
  }
  ui::SpritePtr Find(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
    Log::Warning("Garage picture missing: ui/garage/" + name + ".png");
    sprites_.emplace(name, nullptr);
    return nullptr;
  }

 private:
  static constexpr int kWidth = 1024, kPad = 2;

  Atlas() {
    std::vector<std::pair<std::string, Image>> pictures;
    std::error_code error;
    const std::string folder = Resources::PathOf("ui/garage");
    // With the error_code an unreadable folder gives an empty range instead of an exception; the
    // atlas is then empty and Find reports each name asked for.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.path().extension() == ".png") {
        Image picture = ReadPng(entry.path().string());
        if (!picture.empty() && picture.width <= kWidth) pictures.emplace_back(entry.path().stem().string(), picture);
      }
    // Equal heights fall back to the name, since a directory is listed in no fixed order and the
    // packing should not depend on it.
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
      return a.second.height != b.second.height ? a.second.height > b.second.height : a.first < b.first;
    });
    struct Place {
      int x, y;
    };
    std::vector<Place> places;
    int x = 0, y = 0, shelf = 0;
    for (const auto& [name, picture] : pictures) {
      // Starts a new shelf below the tallest picture of this one: after a 600 wide picture x is
      // 602, and 602 + 500 passes 1024, so the next goes to x = 0, 2 pixels under the shelf.
      if (x + picture.width > kWidth) x = 0, y += shelf + kPad, shelf = 0;
      places.push_back({x, y});
      x += picture.width + kPad;
      shelf = std::max(shelf, picture.height);
    }
    // Doubles to a power of two, 700 used rows giving 1024; starting at 1 keeps a row even when
    // there are no pictures.
    int height = 1;
    while (height < y + shelf) height *= 2;
    auto texture = std::make_shared<Texture2D>(kWidth, height, Color{0, 0, 0, 0});
    texture->name = "ui/garage atlas";
    auto& pixels = texture->mutablePixels();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const Image& picture = pictures[i].second;
      const Place at = places[i];
      const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
      // Files store rows top down, textures bottom up.
      for (int r = 0; r < picture.height; ++r)
        std::copy_n(&picture.rgba[static_cast<std::size_t>(r) * row], row,
                    &pixels[(static_cast<std::size_t>(height - 1 - (at.y + r)) * kWidth + at.x) * 4]);
      // "name@2x" holds twice the pixels of its size on the interface (sharp on large screens).
      std::string name = pictures[i].first;
      float density = 1;
      if (name.size() > 3 && name.compare(name.size() - 3, 3, "@2x") == 0) {
        name.resize(name.size() - 3);
        density = 2;
      }
      auto sprite = std::make_shared<ui::Sprite>();
      sprite->name = name;
      sprite->texture = texture;
      sprite->size = {picture.width / density, picture.height / density};
      // v counts from the bottom: a picture 100 high at y = 0 in a 512 high atlas starts at (512 -
      // 0 - 100) / 512, about 0.8.
      sprite->uv = {static_cast<float>(at.x) / kWidth, static_cast<float>(height - at.y - picture.height) / height,
                    static_cast<float>(picture.width) / kWidth, static_cast<float>(picture.height) / height};
      sprite->border = BorderOf(sprite->name);
      // emplace keeps the first entry, so of "x" and "x@2x" the one sorted earlier, the taller, is
      // used.
      sprites_.emplace(sprite->name, sprite);
    }
    texture->Apply();
  }

  std::map<std::string, ui::SpritePtr> sprites_;
};
}  // namespace

ui::SpritePtr Sprite(const std::string& name) { return Atlas::Get().Find(name); }

ui::SpritePtr TrackSprite(const std::string& trackManager, bool locked) {
  return Cached("tracks/pictures/" + trackManager + ".png", trackManager, locked);
}

GameObject* Place(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject* object = ui::CreateUIObject(name, parent);
  ui::RectTransform& rt = ui::RectOf(*object);
  rt.SetAnchors(anchor, anchor);
  // Anchor and pivot are the same point, so position runs between matching corners: anchor {1, 0}
  // with {-28, 24} puts the bottom right corner 28 left of and 24 above the parent's.
  rt.pivot = anchor;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
  return object;
}

ui::Image* AddPanel(GameObject& object, const std::string& sprite, Color tint) {
  auto* image = object.AddComponent<ui::Image>();
  image->sprite = Sprite(sprite);
  image->type = ui::ImageType::Sliced;
  // Without a picture a dark fill stands in, so light text on it can still be read.
  image->color = image->sprite ? tint : Color{0.08f, 0.09f, 0.12f, 0.9f};
  return image;
}

ui::Text* AddText(GameObject& object, const std::string& text, int fontSize, ui::TextAnchor alignment, Color color,
                  ui::FontStyle style) {
  auto* label = object.AddComponent<ui::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  label->fontStyle = style;
  // Labels let presses through to what lies under them, such as a button's picture.
  label->raycastTarget = false;
  return label;
}

ui::Text* AddLabel(GameObject* parent, const std::string& name, const std::string& text, int fontSize,
                   ui::TextAnchor alignment, Color color, float margin) {
  GameObject* object = ui::CreateUIObject(name, parent);
  ui::RectTransform& rt = ui::RectOf(*object);
  rt.Stretch();
  // On a stretched rectangle sizeDelta is the difference from the parent: margin 8 gives -16, so a
  // 200 wide parent has a 184 wide label.
  rt.sizeDelta = {-2 * margin, -2 * margin};
  return AddText(*object, text, fontSize, alignment, color);
}

ui::Button* AddButton(GameObject& object, const std::string& label, int fontSize, const std::string& sprite) {
  ui::Image* image = AddPanel(object, sprite, Color::white());
  auto* button = object.AddComponent<ui::Button>();
  button->targetGraphic = image;
  // An empty label makes no child at all, so code that reads child 0 needs a text here.
  if (!label.empty()) AddLabel(&object, "Text", label, fontSize, ui::TextAnchor::MiddleCenter, kInk, 4);
  return button;
}

ui::FocusGroup* AddMenu(GameObject& root, ui::Selectable* first, bool horizontalKeys) {
  auto* menu = root.AddComponent<ui::FocusGroup>();
  if (first) menu->defaults.emplace_back(first);
  menu->horizontalKeys = horizontalKeys;
  return menu;
}

ui::Image* AddIcon(GameObject& object, const std::string& icon, Color tint) {
  auto* image = object.AddComponent<ui::Image>();
  image->sprite = Sprite(icon);
  image->preserveAspect = true;
  image->color = tint;
  return image;
}

}  // namespace kestrova::garage_ui
