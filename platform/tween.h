#pragma once
// Tweens, sequences and easings, driven by the engine frame.
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "platform/tween/tweens.h"
