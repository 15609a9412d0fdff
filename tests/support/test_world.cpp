/*
 * Gives each test a new engine and advances it by hand, one Tick per frame. The constructor resets
 * the shared state (main-thread queue, random seed, input) before adding the scripted input.
 */
#include "tests/support/test_world.h"

#include <chrono>
#include <thread>

#include "platform/math.h"

namespace kestrova::testing {

TestWorld::TestWorld(unsigned seed) {
  Log::SetConsoleLevel(LogLevel::Warning);
  MainThread::Clear();
  Random::InitState(seed);
  engine_ = std::make_unique<Engine>();
  Input::Get() = Input{};
  engine_->AddSystem(&input_);
}

TestWorld::~TestWorld() {
  // input_ belongs to this object, not the engine, so it is taken out before the engine goes.
  engine_->RemoveSystem(&input_);
  engine_.reset();
  MainThread::Clear();
}

void TestWorld::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine_->Tick(dt);
}

void TestWorld::StepSeconds(float seconds, float dt) {
  // Adding 0.5 rounds to the nearest frame, so a quotient of 59.99 gives 60.
  int frames = static_cast<int>(seconds / dt + 0.5f);
  Step(frames, dt);
}

bool TestWorld::StepUntil(const std::function<bool()>& condition, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    engine_->Tick(dt);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Checks once more, since the last Tick may have met the condition.
  return condition();
}

}  // namespace kestrova::testing
