#pragma once
// Triangle meshes shared by the renderer, the physics mesh colliders and the track builder.
#include "platform/mesh/mesh.h"
