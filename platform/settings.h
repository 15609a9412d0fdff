#pragma once
// The game's settings: every web address, the support mail, the developer access code and
// the service endpoints.
#include "platform/settings/settings.h"
