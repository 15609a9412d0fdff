#pragma once
// The coast road cut into portion scenes for streaming: "<track>_CORE", "<track>_01", … each
// holding the road and wall pieces of one stretch with their colliders, the stretch's trigger
// volumes and its RTPortion. The portions are numbered from the race's start along the way the
// race drives: CORE holds the start, 01 the stretch after it, and the last one closes the
// loop back to CORE, so every spawn point and both directions start on loaded road.
//
// The track identifier <track> of the coast road is "Seaside": a portion scene's name must not
// contain "Coast" or "Circuit", which the race launch takes for a track scene.

#include <string>
#include <vector>

#include "platform/rendering.h"

namespace kestrova {

class Engine;
class GameObject;

// The track identifier whose portion scenes stream the track scene, or empty when the scene is
// not cut into portions.
std::string PortionTrackID(const std::string& trackScene);

// Reads tracks/<scene>.json and its road chain under dataDir and registers the scene's
// portion scenes. False (logged) when the track cannot be read or is not cut into portions.
bool RegisterPortionScenes(Engine& engine, const std::string& dataDir, const std::string& trackScene);

// For a track scene whose portion scenes are registered: puts the streaming manager on the
// scene's track root, numbering the portions from the selected challenge's spawn; the portions
// draw their road and walls with the scene's materials. Answers true (the scene then leaves its
// road to the portions); false for any other scene.
bool AddPortionStreaming(GameObject& trackRoot, const std::string& trackScene, MaterialPtr road, MaterialPtr walls);

// The identifiers of a registered track's portions in driving order, CORE first (tests).
std::vector<std::string> PortionIDs(const std::string& trackScene);

}  // namespace kestrova
