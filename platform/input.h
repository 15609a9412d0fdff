#pragma once
// Touches, mouse, keys, device acceleration and the screen, fed by an input source.
#include "platform/input/input.h"
#include "platform/input/scripted_input.h"
