#pragma once
// Analytics (level and custom events) and remote settings.
#include "platform/analytics/analytics.h"
#include "platform/analytics/remote_settings.h"
