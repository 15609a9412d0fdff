#pragma once
// Scenes registered by name; loads at once or asynchronous, additive or replacing.
#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
