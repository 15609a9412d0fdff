/*
 * Ties each track scene name to a loader and a builder. The loader's TrackSceneData travels as a
 * shared_ptr<void>, and build.data gives it back its type for BuildTrackScene.
 */
#include "game/scenes/track/track_scenes.h"

#include "game/core/scene_names.h"
#include "game/scenes/track/track_scene_builder.h"
#include "platform/log.h"
#include "platform/scenes.h"

namespace kestrova {

void RegisterTrackScenes(Engine& engine, const std::string& dataDir) {
  for (std::string_view name : scene_names::kTrackScenes) {
    // An owned copy, because the load lambda keeps it beyond this pass of the loop.
    std::string scene(name);
    engine.scenes().RegisterScene(
        scene, SceneDefinition{[dataDir, scene]() -> std::shared_ptr<void> { return LoadTrackScene(dataDir, scene); },
                               [](SceneBuild& build) {
                                 auto data = build.data<TrackSceneData>();
                                 // A failed load ends here before any step is added, with the
                                 // reason in the log.
                                 if (!data || !data->error.empty()) {
                                   Log::Error("Track scene " + build.scene().name() +
                                              " not built: " + (data ? data->error : std::string("no data")));
                                   return;
                                 }
                                 BuildTrackScene(build, data);
                               }});
  }
}

}  // namespace kestrova
