#pragma once
// The root of an interface tree: maps its rectangles to the screen, scaled so that a layout
// authored for the reference resolution fits the current screen. A canvas inside another one
// draws and takes hits in its parent's order; switching it off hides its subtree.

#include <vector>

#include "platform/ui/rect_transform.h"

namespace kestrova::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0;  // 0: follow the width, 1: follow the height, between: blend
  float scaleFactor = 1;         // used with ConstantPixelSize
  int sortingOrder = 0;          // higher orders draw later and take hits first
  // Canvas units the layout needs to fit. The scale (the player's interface scale included) is
  // lowered as far as this takes, so a large interface size or a small window never cuts the
  // screen off. Zero: no limit.
  Vector2 minimumSize;

  // Pixels per canvas unit on the current screen, the player's interface scale included.
  float ComputedScaleFactor() const;
  // The player's interface scale, applied to every canvas at once (1 = as authored).
  static void SetInterfaceScale(float scale);
  static float interfaceScale();
  // The screen this canvas maps to, in pixels (the current input's screen size).
  static Vector2 ScreenSize();
  bool isRootCanvas() const;
  Canvas& rootCanvas();
  RectLayout RootLayout() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Enabled root canvases in draw order (sorting order, then enabling order).
  static std::vector<Canvas*> RootCanvasesInOrder();
};

// A new interface object with a rect transform, under `parent` when given.
GameObject* CreateUIObject(std::string name, GameObject* parent = nullptr);
// A new root object with a canvas (and a rect transform covering the screen).
Canvas* CreateCanvas(std::string name = "Canvas", int sortingOrder = 0);

}  // namespace kestrova::ui
