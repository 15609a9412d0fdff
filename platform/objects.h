#pragma once
// Game objects, transforms, components, references, events, templates and singletons.
#include "platform/engine/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/prefab.h"
#include "platform/engine/ref.h"
#include "platform/engine/singleton.h"
#include "platform/engine/transform.h"
