#pragma once
// Input from a script: tests and headless runs queue touches, keys and tilt per frame.

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/input/input.h"

namespace kestrova {

class ScriptedInput : public InputSource {
 public:
  // A finger: pressed at a point, moved, released. Phases follow frame by frame
  // (Began, then Moved or Stationary each frame, then Ended for one frame).
  void TouchDown(int fingerId, Vector2 position);
  void TouchMove(int fingerId, Vector2 position);
  void TouchUp(int fingerId);
  void Tap(Vector2 position, int fingerId = 0);  // down this frame, up the next

  // Keys, buttons and fingers hand the controls to their device, as the window's input does:
  // a key or the mouse to the keyboard, a gamepad button or a stick pushed past half way to
  // the gamepad, a finger to the touch screen.
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  void PressKey(KeyCode key);  // down this frame, up the next
  // The mouse apart from fingers; while no finger is down, button 0 follows MouseDown/Up.
  void SetMouse(Vector2 position) { mouse_ = position; }
  void MouseDown(int button) {
    mouseButtons_[button] = true;
    device_ = InputDevice::KeyboardMouse;
  }
  void MouseUp(int button) { mouseButtons_[button] = false; }
  void Scroll(float delta) { scroll_ += delta; }
  // Text typed during the next frame.
  void Type(std::string text) { typed_ += text; }
  void SetAcceleration(Vector3 a) { acceleration_ = a; }
  void SetAxis(PadAxis axis, float value);
  void SetScreen(int width, int height) { width_ = width, height_ = height; }
  // Runs at the start of the given frame (Time::frameCount), before the state is filled.
  void At(long long frame, std::function<void(ScriptedInput&)> action);

 protected:
  void Fill(Input& input) override;

 private:
  struct Finger {
    Vector2 position, previous;
    TouchPhase phase = TouchPhase::Began;
    bool releasePending = false, moved = false;
  };
  std::map<int, Finger> fingers_;
  std::map<int, bool> releaseNextFrame_;
  std::map<KeyCode, bool> keys_;
  std::vector<KeyCode> releaseKeysNextFrame_;
  std::multimap<long long, std::function<void(ScriptedInput&)>> actions_;
  Vector2 mouse_;
  std::map<int, bool> mouseButtons_;
  float scroll_ = 0;
  std::string typed_;
  Vector3 acceleration_{0, 0, -1};
  std::map<PadAxis, float> axes_;
  InputDevice device_ = InputDevice::Touch;
  int width_ = 1280, height_ = 720;
};

}  // namespace kestrova
