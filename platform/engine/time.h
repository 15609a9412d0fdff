#pragma once
// The engine's clocks, read by game code as Time::deltaTime() and so on.

namespace kestrova {

struct Clock {
  float deltaTime = 0;           // scaled, clamped to maximumDeltaTime
  float unscaledDeltaTime = 0;   // real frame time
  float smoothDeltaTime = 0;     // deltaTime smoothed over recent frames
  float fixedDeltaTime = 0.02f;  // physics step length
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1;
  double time = 0;          // game time at the start of this frame
  double fixedTime = 0;     // game time of the latest fixed step
  double unscaledTime = 0;  // real time since the engine started
  double sceneLoadTime = 0;
  long long frameCount = 0;
  bool inFixedTimeStep = false;
  bool fixedFrames = false;
};

class Time {
 public:
  static float deltaTime();  // inside FixedUpdate this is the fixed step, as game code expects
  static float unscaledDeltaTime();
  static float smoothDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float timeScale();
  static void SetTimeScale(float scale);
  static float time();
  static float fixedTime();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float timeSinceLevelLoad();
  static long long frameCount();
  static bool inFixedTimeStep();
  // While on, the game's loop makes every frame last one physics step of game time, however
  // long it takes on the screen: a race then runs the same frames in a window as headless, so
  // that its recorded inputs replay it exactly (on a screen slower than the steps it slows).
  static bool fixedFrames();
  static void SetFixedFrames(bool on);
};

}  // namespace kestrova
