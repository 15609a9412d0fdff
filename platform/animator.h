#pragma once
// Animators: state machines of keyframed clips with parameters, triggers, transitions and
// state enter/exit notifications.
#include "platform/animator/animation_clip.h"
#include "platform/animator/animation_curve.h"
#include "platform/animator/animator.h"
#include "platform/animator/animator_controller.h"
