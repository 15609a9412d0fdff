/*
 * Turns scripted calls into Input state, one frame at a time. The public calls only record what is
 * wanted; Fill hands it over, first running the actions that are due, so what they queue shows in
 * that same frame. Fingers then advance one phase each, and the mouse, keys, axes and device
 * follow. Held state stays until it is changed, while scroll and typed text are spent by one Fill.
 */
#include "platform/input/scripted_input.h"

#include <cmath>

#include "platform/engine/time.h"

namespace kestrova {

namespace {
// Holds only while the pad buttons stay contiguous in KeyCode, from GamepadA to
// GamepadRightShoulder.
bool IsPadButton(KeyCode key) { return key >= KeyCode::GamepadA && key <= KeyCode::GamepadRightShoulder; }
}  // namespace

void ScriptedInput::TouchDown(int fingerId, Vector2 position) {
  device_ = InputDevice::Touch;
  fingers_[fingerId] = Finger{position, position, TouchPhase::Began, false, false};
}

void ScriptedInput::TouchMove(int fingerId, Vector2 position) {
  auto it = fingers_.find(fingerId);
  if (it == fingers_.end()) return;
  it->second.position = position;
  it->second.moved = true;
}

void ScriptedInput::TouchUp(int fingerId) {
  auto it = fingers_.find(fingerId);
  // Only marked here: a finger released before its first Fill still reports Began, then Ended a
  // frame later.
  if (it != fingers_.end()) it->second.releasePending = true;
}

void ScriptedInput::Tap(Vector2 position, int fingerId) {
  TouchDown(fingerId, position);
  releaseNextFrame_[fingerId] = true;
}

void ScriptedInput::KeyDown(KeyCode key) {
  keys_[key] = true;
  device_ = IsPadButton(key) ? InputDevice::Gamepad : InputDevice::KeyboardMouse;
}
void ScriptedInput::KeyUp(KeyCode key) { keys_[key] = false; }

void ScriptedInput::PressKey(KeyCode key) {
  KeyDown(key);
  releaseKeysNextFrame_.push_back(key);
}

void ScriptedInput::SetAxis(PadAxis axis, float value) {
  axes_[axis] = value;
  if (std::fabs(value) > 0.5f) device_ = InputDevice::Gamepad;
}

void ScriptedInput::At(long long frame, std::function<void(ScriptedInput&)> action) {
  actions_.emplace(frame, std::move(action));
}

void ScriptedInput::Fill(Input& input) {
  long long frame = Time::frameCount();
  for (auto it = actions_.begin(); it != actions_.end() && it->first <= frame;) {
    // Taken out and erased before it runs, so the action can queue others through At without
    // upsetting this loop.
    auto action = std::move(it->second);
    it = actions_.erase(it);
    action(*this);
  }

  std::vector<Touch> touches;
  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& f = it->second;
    // Ended was reported last frame, so the finger goes now; a Tap reads Began, Ended, then
    // nothing.
    if (f.phase == TouchPhase::Ended) {
      it = fingers_.erase(it);
      continue;
    }
    Touch t;
    t.fingerId = it->first;
    t.position = f.position;
    t.deltaPosition = f.phase == TouchPhase::Began ? Vector2{} : f.position - f.previous;
    if (f.phase != TouchPhase::Began) {
      if (f.releasePending)
        f.phase = TouchPhase::Ended;
      else
        f.phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    t.phase = f.phase;
    if (f.phase == TouchPhase::Began) f.phase = TouchPhase::Stationary;
    f.previous = f.position;
    f.moved = false;
    touches.push_back(t);
    if (t.phase == TouchPhase::Ended) f.phase = TouchPhase::Ended;
    ++it;
  }
  for (auto& [id, pending] : releaseNextFrame_)
    if (auto f = fingers_.find(id); f != fingers_.end()) f->second.releasePending = true;
  releaseNextFrame_.clear();

  input.SetTouches(std::move(touches));
  if (!input.touches().empty()) {
    // The lowest finger id drives the mouse, and button 0 reads up in the frame that finger ends.
    input.SetMouse(input.touches().front().position);
    input.SetMouseButton(0, input.touches().front().phase != TouchPhase::Ended);
  } else {
    input.SetMouse(mouse_);
    input.SetMouseButton(0, mouseButtons_[0]);
  }
  for (auto& [button, held] : mouseButtons_)
    if (button != 0) input.SetMouseButton(button, held);
  input.AddScroll(scroll_);
  scroll_ = 0;
  input.AddText(typed_);
  typed_.clear();
  for (auto& [key, held] : keys_) input.SetKey(key, held);
  // Cleared after SetKey, so PressKey holds for this frame and the next Fill sends the release.
  for (KeyCode k : releaseKeysNextFrame_) keys_[k] = false;
  releaseKeysNextFrame_.clear();
  input.SetAcceleration(acceleration_);
  for (auto& [axis, value] : axes_) input.SetAxis(axis, value);
  input.SetActiveDevice(device_);
  input.SetScreen(width_, height_);
}

}  // namespace kestrova
