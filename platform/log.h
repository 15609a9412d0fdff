#pragma once
#include "platform/log/log.h"
