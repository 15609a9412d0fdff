/*
 * Gives game code static access to the current engine's Clock, which is looked up afresh on each
 * call and narrowed from double to float for the times.
 */
#include "platform/engine/time.h"

#include "platform/engine/engine.h"

namespace kestrova {
namespace {
Clock& C() { return Engine::Current().clock(); }
}  // namespace

float Time::deltaTime() { return C().inFixedTimeStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return C().smoothDeltaTime; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
bool Time::fixedFrames() { return C().fixedFrames; }
void Time::SetFixedFrames(bool on) { C().fixedFrames = on; }
void Time::SetFixedDeltaTime(float seconds) {
  // Zero and negative lengths are ignored, and the old step stays.
  if (seconds > 0) C().fixedDeltaTime = seconds;
}
float Time::timeScale() { return C().timeScale; }
// A negative scale becomes 0, which pauses game time rather than running it backwards.
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
float Time::time() { return static_cast<float>(C().inFixedTimeStep ? C().fixedTime : C().time); }
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(C().unscaledTime); }
// Subtracted as doubles before narrowing, so that a long session does not cost precision.
float Time::timeSinceLevelLoad() { return static_cast<float>(C().time - C().sceneLoadTime); }
long long Time::frameCount() { return C().frameCount; }
bool Time::inFixedTimeStep() { return C().inFixedTimeStep; }

}  // namespace kestrova
