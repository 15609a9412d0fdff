/*
 * Builds the opening scene in code: the pop-ups and the kept managers first, then a camera, a
 * canvas with the title and the loading caption, and the object that runs the splash. Registration
 * only stores the build; it runs when the scene itself is built.
 */
#include "game/scenes/startup/startup_scene.h"

#include "game/garage/ui_kit.h"
#include "game/startup/splash_screen.h"
#include "game/startup/startup_popups.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
using garage_ui::Place;

void BuildSplash() {
  GameObject* cameraObject = GameObject::Create("Main Camera");
  cameraObject->tag = "MainCamera";
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = {0.05f, 0.06f, 0.08f, 1};

  ui::Canvas* canvas = ui::CreateCanvas("Splash Canvas", 0);
  GameObject* root = &canvas->gameObject();
  root->AddComponent<ui::EventSystem>();  // the welcome pop-up's buttons take taps
  GameObject* backdrop = ui::CreateUIObject("Backdrop", root);
  ui::RectOf(*backdrop).Stretch();
  backdrop->AddComponent<ui::Image>()->color = {0.07f, 0.08f, 0.11f, 1};
  GameObject* title = Place(root, "Title", {0.5f, 0.58f}, {}, {900, 140});
  garage_ui::AddText(*title, "KESTROVA", 110, ui::TextAnchor::MiddleCenter, garage_ui::kAccent, ui::FontStyle::Bold);
  GameObject* tagline = Place(root, "Tagline", {0.5f, 0.46f}, {}, {900, 50});
  garage_ui::AddText(*tagline, "Scan. Collect. Race.", 30, ui::TextAnchor::MiddleCenter, garage_ui::kMutedInk);
  GameObject* caption = Place(root, "Loading Text", {0.5f, 0.12f}, {}, {600, 44});
  ui::Text* loading = garage_ui::AddText(*caption, "", 26, ui::TextAnchor::MiddleCenter, garage_ui::kInk);
  GameObject* shade = ui::CreateUIObject("Fader", root);
  ui::RectOf(*shade).Stretch();
  auto* fade = shade->AddComponent<ui::Image>();
  fade->color = {0, 0, 0, 0};
  // The shade is the canvas's last child and stretches over all of it, so as a raycast target it
  // would take taps meant for what lies below, even while fully transparent.
  fade->raycastTarget = false;

  GameObject* flow = GameObject::Create("Splash");
  // Inactive while the component is added and its fields are set, so that it wakes with both in
  // place.
  flow->SetActive(false);
  auto* splash = flow->AddComponent<SplashScreen>();
  splash->loadingText = loading;
  splash->fader = fade;
  flow->SetActive(true);
}
}  // namespace

void RegisterStartupScene(SceneManager& scenes, std::function<void()> buildManagers) {
  SceneDefinition definition;
  // Captured by value, since the build runs after this function has returned.
  definition.build = [buildManagers](SceneBuild& build) {
    build.AddStep([buildManagers] {
      RegisterStartupPopups();
      if (buildManagers) buildManagers();
      BuildSplash();
    });
  };
  scenes.RegisterScene(kStartupScene, std::move(definition));
}

}  // namespace kestrova
