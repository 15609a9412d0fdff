#pragma once
// Registers the track scenes "Race_Circuit" and "Coast_Road_new". A load reads and checks the
// scene layout and every variant chain on a worker thread, then builds the scene in steps:
// the variant templates (registered in the TemplateCatalog under their names) and the
// scene's own track model, the road, wall and ground meshes with their colliders, the
// scenery groups, the start lines and the road blocks.

#include <string>

namespace kestrova {

class Engine;

// dataDir holds tracks/ and ui/ (the packaged data folder).
void RegisterTrackScenes(Engine& engine, const std::string& dataDir);

}  // namespace kestrova
