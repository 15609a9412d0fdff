#pragma once
// The garage's interface pieces: pictures from data/ui/garage (nine-slice panels, buttons,
// icons made by tools/uigen), and small builders for panels, labels and buttons in the
// garage's look. Pop-ups of other scenes use the same pieces so that every screen matches.

#include <string>

#include "platform/ui.h"

namespace kestrova::garage_ui {

// Colours of the look.
inline constexpr Color kInk{0.95f, 0.96f, 0.98f, 1};       // text on dark panels
inline constexpr Color kMutedInk{0.64f, 0.68f, 0.74f, 1};  // secondary text
inline constexpr Color kAccent{0.98f, 0.62f, 0.16f, 1};    // highlights, gauges
inline constexpr Color kPanelTint{1, 1, 1, 0.94f};
// Canvas units a pop-up layer needs (the largest pop-up card and a margin), see Canvas::minimumSize.
inline constexpr Vector2 kPopupLayoutSize{760, 480};

// The picture "data/ui/garage/<name>.png" (or "<name>@2x.png", double density), loaded once;
// null (logged once) when missing. Panel and button pictures carry their nine-slice borders.
ui::SpritePtr Sprite(const std::string& name);
// The picture of a track variant ("Circuit_RaceTrackManagerA"), greyed for a locked card.
ui::SpritePtr TrackSprite(const std::string& trackManager, bool locked);

// A rectangle under `parent` anchored at `anchor` (0..1 of the parent), pivoted there too.
GameObject* Place(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size);

// A nine-sliced panel picture on `object` ("panel", "panel_light", "card", ...).
ui::Image* AddPanel(GameObject& object, const std::string& sprite = "panel", Color tint = kPanelTint);
// A text filling `object`'s rectangle.
ui::Text* AddText(GameObject& object, const std::string& text, int fontSize, ui::TextAnchor alignment,
                  Color color = kInk, ui::FontStyle style = ui::FontStyle::Normal);
// A child label stretched over `parent` with a margin.
ui::Text* AddLabel(GameObject* parent, const std::string& name, const std::string& text, int fontSize,
                   ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter, Color color = kInk, float margin = 8);
// A button with a nine-sliced picture and a centred label (the label is the button's child
// "Text"). `sprite` is "button", "button_accent" or an icon name.
ui::Button* AddButton(GameObject& object, const std::string& label, int fontSize = 22,
                      const std::string& sprite = "button");
// Marks `root` as a menu the keyboard and pad walk; `first` is focused when it shows.
ui::FocusGroup* AddMenu(GameObject& root, ui::Selectable* first = nullptr, bool horizontalKeys = true);
// An icon picture filling `object`'s rectangle, keeping its proportions.
ui::Image* AddIcon(GameObject& object, const std::string& icon, Color tint = kInk);

}  // namespace kestrova::garage_ui
