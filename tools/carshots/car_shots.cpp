/*
 * Takes still pictures of cars in a hidden window. Open builds the window, engine, physics and
 * renderer and registers the scenes. Showroom and Circuit then load their scene, place one car,
 * aim a new camera at it, tick the engine and read the screen back, removing the car before they
 * return. Both work on the one engine held in Parts, so each shot replaces the scene of the one
 * before. Paste and SideBySide work on finished pictures and need no studio.
 */
#include "tools/carshots/car_shots.h"

#include <algorithm>

#include "game/garage/garage_managers.h"
#include "game/scenes/garage/garage_showroom.h"
#include "game/scenes/models/car_model.h"
#include "game/scenes/track/track_scenes.h"
#include "game/track/race_track_manager.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/backends/sdl_gl/sdl_window.h"
#include "platform/engine/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/rendering.h"

namespace kestrova::carshots {

// The window comes first so that it is destroyed last, after the renderer that was made on it.
struct CarStudio::Parts {
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<GlRenderer> renderer;
  int width = 0, height = 0;
};

namespace {

GameObject* PlaceCar(const CarDefinition& car, bool simple, Vector3 at, Quaternion facing) {
  models::CarStyle style = simple ? models::CarStyle::StandIn(car.ID) : models::CarStyle{};
  // The first paint of the car colours either kind of model; a car without paints keeps the colour
  // of the style.
  if (!car.carPaints.empty()) style.paint = car.carPaints.front().uiColor;
  GameObject* model = simple ? models::BuildCarModel(style, car.ID) : models::BuildCarModel(car.ID, style, car.ID);
  model->transform().SetPositionAndRotation(at, facing);
  return model;
}

Camera* LookFrom(Vector3 eye, Vector3 at, float fov) {
  // The other cameras go off before the new one is created, or this loop would switch that one off
  // as well.
  for (Camera* other : GameObject::FindObjectsOfType<Camera>()) other->gameObject().SetActive(false);
  GameObject* go = GameObject::Create("Shot Camera");
  go->tag = "MainCamera";
  auto* camera = go->AddComponent<Camera>();
  camera->fieldOfView = fov;
  camera->farClipPlane = 2000;
  go->transform().SetPosition(eye);
  go->transform().SetRotation(Quaternion::LookRotation(at - eye));
  return camera;
}

}  // namespace

std::unique_ptr<CarStudio> CarStudio::Open(int width, int height) {
  auto parts = std::make_unique<Parts>();
  WindowOptions options;
  options.width = width;
  options.height = height;
  // Nobody watches the window, so the ticks need not wait for the display.
  options.vsync = false;
  options.hidden = true;
  parts->window = SdlWindow::Open(options);
  if (!parts->window) return nullptr;
  parts->width = width;
  parts->height = height;
  parts->engine = std::make_unique<Engine>();
  parts->physics = std::make_unique<PhysicsWorld>(*parts->engine);
  Input::Get().SetScreen(width, height);
  RegisterTrackScenes(*parts->engine, KESTROVA_SOURCE_DATA_DIR);
  parts->engine->scenes().RegisterScene("Showroom", {nullptr, [](SceneBuild&) { BuildShowroom(); }});
  parts->renderer = std::make_unique<GlRenderer>(*parts->window);
  // The engine gets a plain pointer while Parts keeps the ownership, which is why the destructor
  // removes the system again.
  parts->engine->AddSystem(parts->renderer.get());
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<CarStudio>(new CarStudio(std::move(parts)));
}

CarStudio::CarStudio(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

CarStudio::~CarStudio() {
  // The order matters: the renderer is unhooked while the engine still exists, and the physics
  // world, built on the engine, goes before it.
  if (parts_->renderer) parts_->engine->RemoveSystem(parts_->renderer.get());
  parts_->physics.reset();
  parts_->engine.reset();
  parts_->renderer.reset();
}

Image CarStudio::Showroom(const CarDefinition& car, bool simple, float turn) {
  Engine& engine = *parts_->engine;
  engine.scenes().LoadScene("Showroom");
  const AnchorPlacement spot = GarageAnchorPlacements().front();
  // `turn` is added to the car alone; the camera below uses only the yaw of the anchor. A series
  // of turns therefore shows the car rotating in a fixed view.
  const Quaternion facing = Quaternion::Euler(0, spot.yaw + turn, 0);
  GameObject* model = PlaceCar(car, simple, spot.position + Vector3{0, 0.12f, 0}, facing);
  const Quaternion view = Quaternion::Euler(0, spot.yaw, 0);
  LookFrom(spot.position + view * Vector3{-4.6f, 1.7f, 5.2f}, spot.position + Vector3{0, 0.55f, 0}, 38);
  // The renderer runs as a system of the engine, so the scene has to be ticked before there is a
  // picture to read. Three ticks move it on by 0.05 s.
  for (int i = 0; i < 3; ++i) engine.Tick(1.0f / 60);
  Image shot = parts_->renderer->ReadScreen();
  DestroyImmediate(model);
  return shot;
}

Image CarStudio::Circuit(const CarDefinition& car, bool simple) {
  Engine& engine = *parts_->engine;
  engine.scenes().LoadScene("Race_Circuit");
  const RaceTrackManager* track = RaceTrackManager::instance();
  // Without a track the caller gets an empty picture.
  if (!track) return {};
  // Every car stands at the same interface, so the pictures can be compared.
  const TrackInterface& at = *track->GetInterface(12);
  GameObject* model = PlaceCar(car, simple, at.position() + at.right() * 1.5f, at.rotation());
  const Vector3 centre = model->transform().position() + Vector3{0, 0.55f, 0};
  // The eye is placed by the directions of the track: 5.4 ahead of the car, 4.2 to its left and
  // 1.3 above the point it looks at.
  LookFrom(centre + at.look() * 5.4f - at.right() * 4.2f + Vector3{0, 1.3f, 0}, centre, 38);
  for (int i = 0; i < 3; ++i) engine.Tick(1.0f / 60);
  Image shot = parts_->renderer->ReadScreen();
  DestroyImmediate(model);
  return shot;
}

void Paste(Image& canvas, const Image& tile, int x0, int y0) {
  for (int y = 0; y < tile.height; ++y)
    for (int x = 0; x < tile.width; ++x) {
      const int cx = x0 + x, cy = y0 + y;
      // Clips pixel by pixel, so a tile may hang over any edge. A tile 4 wide pasted at x 8 on a
      // canvas 10 wide keeps its first two columns.
      if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) continue;
      std::copy_n(&tile.rgba[static_cast<std::size_t>(y * tile.width + x) * 4], 4,
                  &canvas.rgba[static_cast<std::size_t>(cy * canvas.width + cx) * 4]);
    }
}

Image SideBySide(const Image& left, const Image& right) {
  Image out;
  const int gap = 8;
  out.width = left.width + gap + right.width;
  out.height = std::max(left.height, right.height);
  // Fills colour and alpha alike with 20; the loop below then makes each pixel opaque. What the
  // pictures do not cover, the gap and the space under a shorter one, stays dark.
  out.rgba.assign(static_cast<std::size_t>(out.width * out.height) * 4, 20);
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  Paste(out, left, 0, 0);
  Paste(out, right, left.width + gap, 0);
  return out;
}

}  // namespace kestrova::carshots
