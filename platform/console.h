#pragma once
// The developer console: commands, named values, history, completion and the log.
#include "platform/console/console.h"
