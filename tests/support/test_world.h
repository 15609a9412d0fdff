#pragma once
// A headless world for tests: an engine, scripted input and a log capture. Step it with a
// chosen frame time; everything runs on the calling thread.

#include <functional>
#include <memory>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/objects.h"
#include "platform/scenes.h"
#include "platform/scheduling.h"

namespace kestrova::testing {

class TestWorld {
 public:
  explicit TestWorld(unsigned seed = 1);
  ~TestWorld();

  Engine& engine() { return *engine_; }
  ScriptedInput& input() { return input_; }
  LogCapture& log() { return log_; }
  SceneManager& scenes() { return engine_->scenes(); }

  void Step(int frames = 1, float dt = 1.0f / 60.0f);
  void StepSeconds(float seconds, float dt = 1.0f / 60.0f);
  // Steps until the condition holds; false if it did not within maxFrames. Waits a little real
  // time between frames so that worker threads can hand their results over.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames = 600, float dt = 1.0f / 60.0f);

 private:
  LogCapture log_;
  std::unique_ptr<Engine> engine_;
  ScriptedInput input_;
};

}  // namespace kestrova::testing
