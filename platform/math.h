#pragma once
#include "platform/math/geometry.h"
#include "platform/math/mathf.h"
#include "platform/math/quaternion.h"
#include "platform/math/random.h"
#include "platform/math/vector.h"
