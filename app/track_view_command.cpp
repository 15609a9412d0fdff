/*
 * Loads a track, finds a point further along its road, switches off the scene's cameras and
 * canvases and places a camera of its own before the runtime's loop starts. An unknown track or
 * interface number ends with code 2, a track that does not load with code 1. The interface number
 * can be checked only after loading, since the count comes from the loaded track.
 */
#include "app/track_view_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/game_runtime.h"
#include "game/core/scene_names.h"
#include "game/scenes/track/track_scenes.h"
#include "game/track/race_track_manager.h"
#include "platform/device.h"
#include "platform/engine/engine.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kestrova {

namespace {

struct ViewArgs {
  std::string track = std::string(scene_names::kRaceCircuit);
  int at = 0;
  float back = 14.0f;   // metres behind the interface
  float side = 0.0f;    // metres to the right of its centre (negative: left)
  float height = 4.0f;  // metres above it
  float ahead = 40.0f;  // the camera looks at the road this far ahead
  float turn = 0.0f;    // and then turns this many degrees to the right
};

int RunTrackView(const RunOptions& options, const ViewArgs& args) {
  const auto& tracks = scene_names::kTrackScenes;
  if (std::find(tracks.begin(), tracks.end(), args.track) == tracks.end()) {
    std::fprintf(stderr, "Unknown track \"%s\": the tracks are Race_Circuit and Coast_Road_new\n", args.track.c_str());
    return 2;
  }
  GameRuntime runtime(options);
  RegisterTrackScenes(runtime.engine(), Application::dataPath());
  runtime.engine().scenes().LoadScene(args.track);
  // Looked up after LoadScene because the track's manager comes with the scene; null is taken as a
  // failed load.
  const RaceTrackManager* track = RaceTrackManager::instance();
  if (!track) {
    std::fprintf(stderr, "The track %s did not load\n", args.track.c_str());
    return 1;
  }
  // With no interfaces every number is refused here, so the modulo in the walk below never divides
  // by zero.
  const int n = track->GetInterfaceCount();
  if (args.at < 0 || args.at >= n) {
    std::fprintf(stderr, "--at %d is not an interface of %s (0 to %d)\n", args.at, args.track.c_str(), n - 1);
    return 2;
  }
  // The point ahead along the road, walked interface by interface.
  const TrackInterface& from = *track->GetInterface(args.at);
  // Adds up straight distances between neighbouring interfaces and stops at the first one that
  // reaches `ahead`. With interfaces 15 m apart and 40 m asked, the sums are 15, 30 and 45, so k
  // ends three further on. The modulo carries the walk past the last interface to the first. At
  // zero or less no step is taken and the camera looks at its own interface.
  int k = args.at;
  for (float walked = 0.0f; walked < args.ahead;) {
    const int next = (k + 1) % n;
    walked += Vector3::Distance(track->GetInterface(k)->position(), track->GetInterface(next)->position());
    k = next;
  }
  // Only the scenery: the race's cameras and its HUD wait for a race that never starts here.
  for (Camera* other : GameObject::FindObjectsOfType<Camera>()) other->gameObject().SetActive(false);
  for (ui::Canvas* canvas : GameObject::FindObjectsOfType<ui::Canvas>()) canvas->gameObject().SetActive(false);
  // Created after the loops above, which would otherwise switch it off too.
  auto* camera = GameObject::Create("View camera")->AddComponent<Camera>();
  camera->farClipPlane = 3000.0f;
  camera->fieldOfView = 55.0f;
  // Back and side follow the interface's own directions, height the world's up. The defaults put
  // the camera 14 m behind the interface, on its centre line and 4 m above it.
  camera->transform().SetPosition(from.position() - from.look() * args.back + from.right() * args.side +
                                  Vector3::up() * args.height);
  camera->transform().LookAt(track->GetInterface(k)->position() + Vector3::up() * 1.5f);
  // Must follow LookAt, which sets the rotation anew. With the turn on the left of the product the
  // camera swings about the world's vertical axis, so its downward tilt stays as it was.
  camera->transform().SetRotation(Quaternion::AngleAxis(args.turn, Vector3::up()) * camera->transform().rotation());
  return runtime.Run();
}

}  // namespace

void AddTrackViewCommand(CommandLine& cli) {
  // Shared with the callback, because the options fill it after this function returns.
  auto args = std::make_shared<ViewArgs>();
  CLI::App& view = cli.Add("view", "A track seen from beside an interface of its road (for screenshots)",
                           [args](const RunOptions& o) { return RunTrackView(o, *args); });
  view.add_option("--track", args->track, "Race_Circuit (default) or Coast_Road_new");
  view.add_option("--at", args->at, "The interface the camera stands by");
  view.add_option("--back", args->back, "Metres behind the interface");
  view.add_option("--side", args->side, "Metres to its right (negative: left)");
  view.add_option("--height", args->height, "Metres above it");
  view.add_option("--ahead", args->ahead, "Metres of road ahead that the camera looks at");
  view.add_option("--turn", args->turn, "Degrees the camera then turns to the right");
}

}  // namespace kestrova
