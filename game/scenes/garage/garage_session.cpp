/*
 * Joins the race and garage halves of a session: registration sets up the race content before the
 * garage scene, and the managers get both shares, garage first, through a callback handed to
 * BuildPersistentObjects.
 */
#include "game/scenes/garage/garage_session.h"

#include "game/garage/garage_managers.h"
#include "game/scenes/garage/garage_scene.h"
#include "game/scenes/race/race_session.h"
#include "game/scenes/race/race_templates.h"
#include "game/scenes/startup/persistent_objects.h"
#include "platform/engine/engine.h"

namespace kestrova {

void RegisterGarageContent(Engine& engine, const std::string& dataDir, const GameRecords& records) {
  RegisterRaceContent(engine, dataDir, records);
  RegisterGarageScene(engine.scenes());
}

GameObject& BuildGarageManagers(const GameRecords& records) {
  return BuildPersistentObjects(records, [](GameObject& managers) {
    AddGarageToManagers(managers);
    AddRaceToManagers(managers);
  });
}

}  // namespace kestrova
