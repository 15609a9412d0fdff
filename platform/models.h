#pragma once
// Models from glTF 2.0 files, shared by the renderer's objects and the physics (a model's box).
#include "platform/models/model_file.h"
