#pragma once
// Sound: clips, sources, the listener, the mixer with exposed levels in decibels, and the
// frame system that advances playback (headless unless an output backend is attached).
#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/decibels.h"
