#pragma once
// A headless world with one canvas mapping one unit to one pixel on a 1280x720 screen, and
// helpers to place rectangles by their screen corners.

#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace kestrova::ui::testing {

class UiWorld {
 public:
  UiWorld() {
    world.Step(1);  // the screen size reaches the input
    canvas = CreateCanvas("Canvas");
    canvas->scaleMode = ScaleMode::ConstantPixelSize;
    events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  }

  // A child of `parent` (the canvas when null) anchored at the parent's bottom left.
  GameObject* Box(const std::string& name, Rect r, GameObject* parent = nullptr) {
    GameObject* go = CreateUIObject(name, parent ? parent : &canvas->gameObject());
    auto& rt = RectOf(*go);
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    return go;
  }
  template <class T>
  T* BoxWith(const std::string& name, Rect r, GameObject* parent = nullptr) {
    GameObject* go = Box(name, r, parent);
    if (!go->GetComponent<Image>() && !std::is_base_of_v<Graphic, T>) go->AddComponent<Image>();
    return go->AddComponent<T>();
  }

  void Tap(Vector2 p) {
    world.input().TouchDown(0, p);
    world.Step(1);
    world.input().TouchUp(0);
    world.Step(1);
  }

  kestrova::testing::TestWorld world;
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;
};

}  // namespace kestrova::ui::testing
