#pragma once
// Device services: the preference store, the persistent data folder, atomic files, packaged
// resources, device facts, opening a web address and the camera permission.
#include "platform/device/application.h"
#include "platform/device/camera_permission.h"
#include "platform/device/files.h"
#include "platform/device/preference_store.h"
#include "platform/device/resources.h"
#include "platform/device/system_info.h"
