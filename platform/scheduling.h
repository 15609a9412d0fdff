#pragma once
// Clocks, frame tasks, delayed calls, work handed to the main thread, and the engine frame.
#include "platform/engine/engine.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/task.h"
#include "platform/engine/time.h"
#include "platform/threads/main_thread.h"
#include "platform/threads/worker_pool.h"
