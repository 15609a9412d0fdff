#pragma once
// Desktop input as the game expects it from a phone: the left mouse button is finger 0; with
// the second-finger key held, a press adds finger 1 mirrored around the press point (pinch and
// twist with one hand); mapped keys and gamepad controls hold fingers on the on-screen touch
// zones (fingers 10 and up) and tilt the device. Keys and gamepad buttons are reported as keys
// too. The device used last (keyboard and mouse, or a gamepad) is the one that presses zones
// and tilts: a key or mouse press hands over to the keyboard, a gamepad button or a stick or
// trigger pushed well past its rest hands over to the gamepad.

#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backends/sdl_gl/input_mapping.h"
#include "platform/input.h"

namespace kestrova {

class SdlWindow;

// The event-to-touch logic, apart from the window so that it can be fed directly.
class SdlInputTranslator {
 public:
  explicit SdlInputTranslator(InputMapping mapping = InputMapping::Defaults());
  ~SdlInputTranslator();

  // Window size in SDL's event coordinates and the drawable's pixels.
  void SetScreen(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
  void Handle(const SDL_Event& event);
  // Writes the frame: touches with phases, mouse, keys, text, scroll, acceleration, screen.
  void Fill(Input& input, float unscaledDt);

  const InputMapping& mapping() const { return mapping_; }
  InputDevice activeDevice() const { return device_; }
  // The mapping's bindings per device, for the pause screen.
  static std::vector<InputBinding> Bindings(const InputMapping& mapping);
  // A stick or trigger must move this far from rest to take over from the keyboard.
  static constexpr float kTakeOverAxis = 0.5f;
  static KeyCode FromSdl(SDL_Keycode key);
  static constexpr int kZoneFingerBase = 10;

 private:
  struct Finger {
    int id;
    Vector2 position;
  };
  Vector2 ToPixels(int x, int y) const;
  bool Held(const std::vector<KeyCode>& keys) const;
  bool ZonePressed(const TouchZone& zone) const;
  std::vector<Finger> WantedFingers() const;

  InputMapping mapping_;
  int windowWidth_ = 1280, windowHeight_ = 720, pixelWidth_ = 1280, pixelHeight_ = 720;
  std::array<bool, static_cast<int>(KeyCode::Count)> keys_{};
  bool mouseHeld_[3] = {};
  // Presses seen since the last frame: a press released within the same frame still counts as
  // held for that one frame, so a quick click or tap is not lost.
  std::array<bool, static_cast<int>(KeyCode::Count)> keysPressed_{};
  bool mousePressed_[3] = {};
  Vector2 mouse_;
  bool twoFingers_ = false;
  Vector2 pinchCentre_;
  float scroll_ = 0;
  std::string text_;
  std::map<std::string, bool> padButtons_;
  std::map<std::string, float> padAxes_;
  std::vector<SDL_GameController*> pads_;
  std::vector<Finger> previous_;
  float tilt_ = 0;
  InputDevice device_ = InputDevice::KeyboardMouse;
  bool bindingsSent_ = false;
};

// The window's input source for the engine.
class SdlInput : public InputSource {
 public:
  SdlInput(SdlWindow& window, InputMapping mapping);
  // Events the filter consumes (returns true for) do not reach the game: the console uses it
  // while it has the keyboard.
  void SetEventFilter(std::function<bool(const SDL_Event&)> filter) { filter_ = std::move(filter); }

 protected:
  void Fill(Input& input) override;

 private:
  SdlWindow& window_;
  SdlInputTranslator translator_;
  std::function<bool(const SDL_Event&)> filter_;
};

}  // namespace kestrova
