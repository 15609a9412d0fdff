#pragma once
// The input state of the current frame. A source (the window backend, or a script in tests
// and headless runs) writes it once per frame, before Update.

#include <array>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/math.h"

namespace kestrova {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels, origin at the bottom left of the screen
  Vector2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode : int {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Space,
  Return,
  Escape,
  Backspace,
  Tab,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  BackQuote,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  GamepadA,
  GamepadB,
  GamepadX,
  GamepadY,
  GamepadStart,
  GamepadBack,
  GamepadLeftShoulder,
  GamepadRightShoulder,
  Count
};

// The kind of device the player used last: only that one drives, so a resting stick never
// fights the keys.
enum class InputDevice { Touch, KeyboardMouse, Gamepad };

// A gamepad's analogue controls: sticks from -1 (left, down) to 1, triggers from 0 to 1.
enum class PadAxis : int { LeftX, LeftY, LeftTrigger, RightTrigger, Count };

// What a player action is bound to on one device, as the pause screen shows it.
struct InputBinding {
  std::string action;  // "throttle", "brake", "left", "right", "handbrake", "tilt", ...
  InputDevice device = InputDevice::KeyboardMouse;
  std::vector<std::string> controls;  // key names or gamepad control names
};

class Input {
 public:
  static Input& Get();  // the current engine's input

  // Touches of this frame, in finger order.
  static int touchCount() { return static_cast<int>(Get().touches_.size()); }
  static Touch GetTouch(int index) { return Get().touches_.at(index); }
  static const std::vector<Touch>& touches() { return Get().touches_; }

  static Vector3 mousePosition() { return Get().mouse_; }
  static bool GetMouseButton(int button) { return Get().mouseHeld_[Clamp(button)]; }
  static bool GetMouseButtonDown(int button) { return Get().mouseDown_[Clamp(button)]; }
  static bool GetMouseButtonUp(int button) { return Get().mouseUp_[Clamp(button)]; }
  static float mouseScrollDelta() { return Get().scroll_; }

  static bool GetKey(KeyCode k) { return Get().held_[Index(k)]; }
  static bool GetKeyDown(KeyCode k) { return Get().down_[Index(k)]; }
  static bool GetKeyUp(KeyCode k) { return Get().up_[Index(k)]; }
  // Text typed this frame (UTF-8), for input fields and the console.
  static const std::string& inputString() { return Get().text_; }

  // Device acceleration in g, in the device's frame (x right, y up the screen, z out of it).
  static Vector3 acceleration() { return Get().acceleration_; }

  static float GetAxis(PadAxis a) { return Get().axes_[AxisIndex(a)]; }

  static InputDevice activeDevice() { return Get().device_; }
  // The source's bindings per device (empty for sources that have none, like a phone's).
  static const std::vector<InputBinding>& bindings() { return Get().bindings_; }

  static int screenWidth() { return Get().screenWidth_; }
  static int screenHeight() { return Get().screenHeight_; }
  static Rect safeArea() { return Get().safeArea_; }
  static float dpi() { return Get().dpi_; }

  // Writing side, used by input sources.
  void BeginFrame();  // clears the per-frame edges and removes ended touches
  void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  void SetMouse(Vector2 position) { mouse_ = {position.x, position.y, 0}; }
  void SetMouseButton(int button, bool held);
  void AddScroll(float delta) { scroll_ += delta; }
  void SetKey(KeyCode k, bool held);
  void AddText(const std::string& text) { text_ += text; }
  void SetAcceleration(Vector3 a) { acceleration_ = a; }
  void SetScreen(int width, int height, Rect safeArea);
  void SetScreen(int width, int height) { SetScreen(width, height, Rect{0, 0, float(width), float(height)}); }
  void SetDpi(float dpi) { dpi_ = dpi; }
  void SetActiveDevice(InputDevice device) { device_ = device; }
  void SetAxis(PadAxis a, float value) { axes_[AxisIndex(a)] = value; }
  void SetBindings(std::vector<InputBinding> bindings) { bindings_ = std::move(bindings); }

 private:
  static constexpr int kKeys = static_cast<int>(KeyCode::Count);
  static int Index(KeyCode k) { return static_cast<int>(k) >= 0 && k < KeyCode::Count ? static_cast<int>(k) : 0; }
  static int Clamp(int b) { return b < 0 ? 0 : (b > 2 ? 2 : b); }
  static constexpr int kAxes = static_cast<int>(PadAxis::Count);
  static int AxisIndex(PadAxis a) { return static_cast<int>(a) >= 0 && a < PadAxis::Count ? static_cast<int>(a) : 0; }

  std::vector<Touch> touches_;
  Vector3 mouse_;
  std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
  float scroll_ = 0;
  std::array<bool, kKeys> held_{}, down_{}, up_{};
  std::string text_;
  Vector3 acceleration_{0, 0, -1};  // lying flat, screen up
  int screenWidth_ = 1280, screenHeight_ = 720;
  Rect safeArea_{0, 0, 1280, 720};
  float dpi_ = 96;
  std::array<float, kAxes> axes_{};
  InputDevice device_ = InputDevice::Touch;
  std::vector<InputBinding> bindings_;
};

// Owns the engine's Input and lets a source fill it once per frame.
class InputSource : public EngineSystem {
 public:
  virtual ~InputSource() = default;
  void PollInput() final;

 protected:
  // Fill the frame's state; Input::BeginFrame has already run.
  virtual void Fill(Input& input) = 0;
};

}  // namespace kestrova
