#pragma once
#include "platform/web/web_request.h"
