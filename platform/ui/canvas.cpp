/*
 * Works out how many screen pixels one canvas unit covers and keeps the list of enabled canvases.
 * ComputedScaleFactor multiplies the authored scale by the player's and caps the result by
 * minimumSize; RootLayout turns that into the root rectangle. OnEnable and OnDisable maintain the
 * list, from which RootCanvasesInOrder builds a filtered, sorted copy.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"

namespace kestrova::ui {

namespace {
// Enabled canvases of this thread's engine, in enabling order.
thread_local std::vector<Canvas*> enabledCanvases;
float playerInterfaceScale = 1;

float Authored(const Canvas& c) {
  if (c.scaleMode == ScaleMode::ConstantPixelSize) return c.scaleFactor > 0 ? c.scaleFactor : 1;
  Vector2 screen = Canvas::ScreenSize();
  // Zero or negative sizes have no usable logarithm, so they give a neutral scale.
  if (c.referenceResolution.x <= 0 || c.referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blending in log space keeps the scale symmetric: twice as wide and half as high match at 1.
  float logW = std::log2(screen.x / c.referenceResolution.x);
  float logH = std::log2(screen.y / c.referenceResolution.y);
  float match = Mathf::Clamp01(c.matchWidthOrHeight);
  // A 2560x360 screen against 1280x720 gives logs of 1 and -1; a match of 0.5 blends them to 0, so
  // the scale is 1. Averaging the plain ratios 2 and 0.5 would give 1.25.
  return std::exp2(logW + (logH - logW) * match);
}
}  // namespace

void Canvas::SetInterfaceScale(float scale) { playerInterfaceScale = std::isfinite(scale) && scale > 0 ? scale : 1; }

float Canvas::interfaceScale() { return playerInterfaceScale; }

float Canvas::ComputedScaleFactor() const {
  float scale = Authored(*this) * playerInterfaceScale;
  Vector2 screen = ScreenSize();
  // Capped after the player's scale is in: with minimumSize.x at 1000 on a screen 1280 pixels
  // wide, a scale of 1.5 drops to 1.28.
  if (minimumSize.x > 0 && screen.x > 0) scale = std::min(scale, screen.x / minimumSize.x);
  if (minimumSize.y > 0 && screen.y > 0) scale = std::min(scale, screen.y / minimumSize.y);
  return scale;
}

Vector2 Canvas::ScreenSize() {
  // Equals the default reference resolution, so without an engine a default canvas has an authored
  // scale of 1.
  if (!Engine::TryCurrent()) return {1280, 720};
  return {float(Input::screenWidth()), float(Input::screenHeight())};
}

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (p->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

Canvas& Canvas::rootCanvas() {
  Canvas* root = this;
  // Goes on past the first canvas found, so the topmost one wins.
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (auto* c = p->gameObject().GetComponent<Canvas>()) root = c;
  return *root;
}

RectLayout Canvas::RootLayout() const {
  float scale = ComputedScaleFactor();
  Vector2 screen = ScreenSize();
  Vector2 size = screen / scale;
  Vector2 pivot{0.5f, 0.5f};
  if (auto* r = GetComponent<RectTransform>()) pivot = r->pivot;
  RectLayout l;
  l.origin = {screen.x * pivot.x, screen.y * pivot.y};
  l.scale = {scale, scale};
  // In canvas units relative to the pivot, while origin is the pivot in pixels. At 1920x1080,
  // scale 1.5 and a centred pivot: origin (960, 540), local (-640, -360, 1280, 720).
  l.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  return l;
}

void Canvas::Awake() { RectOf(gameObject()); }

void Canvas::OnEnable() {
  if (std::find(enabledCanvases.begin(), enabledCanvases.end(), this) == enabledCanvases.end())
    enabledCanvases.push_back(this);
}

void Canvas::OnDisable() { std::erase(enabledCanvases, this); }

std::vector<Canvas*> Canvas::RootCanvasesInOrder() {
  std::vector<Canvas*> out;
  for (Canvas* c : enabledCanvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  // Has to be stable, or canvases of equal order would lose their enabling order.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

GameObject* CreateUIObject(std::string name, GameObject* parent) {
  GameObject* go = GameObject::Create(std::move(name));
  go->AddComponent<RectTransform>();
  if (parent) go->transform().SetParent(&parent->transform(), false);
  return go;
}

Canvas* CreateCanvas(std::string name, int sortingOrder) {
  GameObject* go = GameObject::Create(std::move(name));
  go->AddComponent<RectTransform>();
  auto* canvas = go->AddComponent<Canvas>();
  canvas->sortingOrder = sortingOrder;
  return canvas;
}

}  // namespace kestrova::ui
