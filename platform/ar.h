#pragma once
// The image-target tracker: target databases from the data folder, frame sources (a camera, a
// video, pictures), per-target status with the target's pose in the frame, start, pause and
// resume notifications and the camera focus mode. Frames are analysed on a worker thread;
// everything the game sees arrives on the main thread.
#include "platform/ar/ar_tracker.h"
#include "platform/ar/camera_frame.h"
#include "platform/ar/image_target_behaviour.h"
#include "platform/ar/target_database.h"
#include "platform/ar/trackable.h"
