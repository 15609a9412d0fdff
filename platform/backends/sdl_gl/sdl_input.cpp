/*
 * Turns SDL events into one frame of game input at a time. SdlInput passes the window's sizes and
 * events to the translator, whose Handle records what happened; the translator's Fill then reports
 * keys, mouse, axes, touches and tilt. Key and mouse presses are kept both as held state and as a
 * flag that lasts until Fill, so a tap that starts and ends between two frames is still seen. The
 * device used last decides whether keys or gamepad controls work the touch zones and the tilt.
 */
#include "platform/backends/sdl_gl/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "platform/backends/sdl_gl/sdl_window.h"
#include "platform/log.h"
#include "platform/scheduling.h"

namespace kestrova {

SdlInputTranslator::SdlInputTranslator(InputMapping mapping) : mapping_(std::move(mapping)) {}

SdlInputTranslator::~SdlInputTranslator() {
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
}

void SdlInputTranslator::SetScreen(int ww, int wh, int pw, int ph) {
  windowWidth_ = std::max(1, ww);
  windowHeight_ = std::max(1, wh);
  pixelWidth_ = std::max(1, pw);
  pixelHeight_ = std::max(1, ph);
}

// Window points become drawable pixels, with y turned to grow upwards. With an 800×600 window over
// 1600×1200 pixels, (100, 150) becomes (200, 900).
Vector2 SdlInputTranslator::ToPixels(int x, int y) const {
  float sx = float(pixelWidth_) / windowWidth_, sy = float(pixelHeight_) / windowHeight_;
  return {x * sx, (windowHeight_ - y) * sy};
}

KeyCode SdlInputTranslator::FromSdl(SDL_Keycode k) {
  // These ranges rely on KeyCode keeping its letters, digits and function keys in the same
  // unbroken order as SDL: SDLK_c is 2 past SDLK_a, so it gives the code 2 past A.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    default: return KeyCode::None;
  }
}

namespace {
KeyCode PadKey(const std::string& button) {
  static const std::map<std::string, KeyCode> table = {{"a", KeyCode::GamepadA},
                                                       {"b", KeyCode::GamepadB},
                                                       {"x", KeyCode::GamepadX},
                                                       {"y", KeyCode::GamepadY},
                                                       {"start", KeyCode::GamepadStart},
                                                       {"back", KeyCode::GamepadBack},
                                                       {"leftshoulder", KeyCode::GamepadLeftShoulder},
                                                       {"rightshoulder", KeyCode::GamepadRightShoulder}};
  auto it = table.find(button);
  return it == table.end() ? KeyCode::None : it->second;
}
}  // namespace

void SdlInputTranslator::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyCode k = FromSdl(e.key.keysym.sym);
      if (k != KeyCode::None) keys_[static_cast<int>(k)] = e.type == SDL_KEYDOWN;
      // This flag survives a key-up in the same frame, unlike the held state; Fill clears it once
      // the press is reported.
      if (k != KeyCode::None && e.type == SDL_KEYDOWN) keysPressed_[static_cast<int>(k)] = true;
      if (e.type == SDL_KEYDOWN && k != KeyCode::None) device_ = InputDevice::KeyboardMouse;
      break;
    }
    case SDL_TEXTINPUT: text_ += e.text.text; break;
    case SDL_MOUSEMOTION: mouse_ = ToPixels(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      mouse_ = ToPixels(e.button.x, e.button.y);
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      mouseHeld_[b] = down;
      if (down) mousePressed_[b] = true;
      if (down) device_ = InputDevice::KeyboardMouse;
      if (b == 0 && down) {
        // Whether there is a second finger is settled at the moment of the click, and that point
        // becomes the centre of the pinch; letting the key go during the drag changes nothing.
        twoFingers_ = keys_[static_cast<int>(mapping_.secondFinger)];
        pinchCentre_ = mouse_;
      }
      // If the click has not been reported yet, the flag must outlast this release so that Fill
      // still sends both fingers; Fill then clears it itself.
      if (b == 0 && !down && !mousePressed_[0]) twoFingers_ = false;
      break;
    }
    case SDL_MOUSEWHEEL: scroll_ += static_cast<float>(e.wheel.y); break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) {
        pads_.push_back(p);
        Log::Info(std::string("Gamepad connected: ") + (SDL_GameControllerName(p) ? SDL_GameControllerName(p) : "?"));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      std::erase_if(pads_, [&](SDL_GameController* p) {
        // A removal event carries the instance id, not the device index that an added event
        // carries, so each open pad is asked for its own.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) != e.cdevice.which) return false;
        SDL_GameControllerClose(p);
        return true;
      });
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
        padButtons_[n] = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (e.type == SDL_CONTROLLERBUTTONDOWN) device_ = InputDevice::Gamepad;
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (const char* n = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis))) {
        const float value = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
        padAxes_[n] = value;
        // A small drift must not take over from the keyboard, so an axis counts as use only past
        // kTakeOverAxis; its value is recorded either way.
        if (std::fabs(value) > kTakeOverAxis) device_ = InputDevice::Gamepad;
      }
      break;
    default: break;
  }
}

bool SdlInputTranslator::Held(const std::vector<KeyCode>& keys) const {
  return std::any_of(keys.begin(), keys.end(),
                     [&](KeyCode k) { return keys_[static_cast<int>(k)] || keysPressed_[static_cast<int>(k)]; });
}

// Only the device used last can press a zone. A gamepad name may be a button or an axis, so both
// maps are searched. The axis test is signed: with the default threshold of 0.3, leftx at -1
// presses nothing.
bool SdlInputTranslator::ZonePressed(const TouchZone& zone) const {
  if (device_ == InputDevice::KeyboardMouse) return Held(zone.keys);
  for (const std::string& g : zone.gamepad) {
    if (auto b = padButtons_.find(g); b != padButtons_.end() && b->second) return true;
    if (auto a = padAxes_.find(g); a != padAxes_.end() && a->second > mapping_.triggerThreshold) return true;
  }
  return false;
}

std::vector<SdlInputTranslator::Finger> SdlInputTranslator::WantedFingers() const {
  std::vector<Finger> out;
  if (mouseHeld_[0] || mousePressed_[0]) {
    out.push_back({0, mouse_});
    // Mirrored about the pinch centre: centre (400, 300) and mouse (450, 300) put the second
    // finger at (350, 300). Right after the click both stand on the same point.
    if (twoFingers_) out.push_back({1, pinchCentre_ * 2.0f - mouse_});
  }
  // The finger id comes from the zone's place in the list, so it stays the same from frame to
  // frame. On a 1280×720 screen the default throttle point (0.90, 0.18) lands at about (1152,
  // 130).
  for (std::size_t i = 0; i < mapping_.zones.size(); ++i)
    if (ZonePressed(mapping_.zones[i]))
      out.push_back({kZoneFingerBase + static_cast<int>(i),
                     {mapping_.zones[i].point.x * pixelWidth_, mapping_.zones[i].point.y * pixelHeight_}});
  return out;
}

void SdlInputTranslator::Fill(Input& input, float dt) {
  input.SetScreen(pixelWidth_, pixelHeight_);
  for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
    input.SetKey(static_cast<KeyCode>(k), keys_[k] || keysPressed_[k]);
  // Runs after the loop above has written the keyboard's state and only ever sets keys, so a
  // button that is up does not release one.
  for (const auto& [name, down] : padButtons_)
    if (KeyCode k = PadKey(name); k != KeyCode::None && down) input.SetKey(k, true);
  input.SetMouse(mouse_);
  for (int b = 0; b < 3; ++b) input.SetMouseButton(b, mouseHeld_[b] || mousePressed_[b]);
  auto padAxis = [&](const char* name) {
    auto it = padAxes_.find(name);
    return it == padAxes_.end() ? 0.0f : it->second;
  };
  input.SetAxis(PadAxis::LeftX, padAxis("leftx"));
  input.SetAxis(PadAxis::LeftY, -padAxis("lefty"));  // SDL's y grows downwards
  input.SetAxis(PadAxis::LeftTrigger, padAxis("lefttrigger"));
  input.SetAxis(PadAxis::RightTrigger, padAxis("righttrigger"));
  input.AddScroll(scroll_);
  scroll_ = 0;
  input.AddText(text_);
  text_.clear();

  std::vector<Finger> wanted = WantedFingers();
  std::vector<Touch> touches;
  for (const Finger& f : wanted) {
    auto prev = std::find_if(previous_.begin(), previous_.end(), [&](const Finger& p) { return p.id == f.id; });
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    if (prev == previous_.end()) {
      t.phase = TouchPhase::Began;
    } else {
      t.deltaPosition = f.position - prev->position;
      t.phase = t.deltaPosition == Vector2::zero() ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    touches.push_back(t);
  }
  // A finger that was there last frame and is gone now is reported once more, as Ended at its last
  // position; it is not carried into previous_, so the next frame drops it.
  for (const Finger& p : previous_)
    if (std::none_of(wanted.begin(), wanted.end(), [&](const Finger& f) { return f.id == p.id; }))
      touches.push_back({p.id, p.position, {}, TouchPhase::Ended});
  std::sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
  input.SetTouches(std::move(touches));
  previous_ = std::move(wanted);
  // Cleared only after the keys and touches have been built from these flags. A click shorter than
  // a frame thus gives Began now and Ended in the next frame.
  keysPressed_.fill(false);
  std::fill(std::begin(mousePressed_), std::end(mousePressed_), false);
  if (!mouseHeld_[0]) twoFingers_ = false;

  // Keys ease the tilt in and out like a hand would; a stick sets it directly.
  float target = 0;
  if (device_ == InputDevice::KeyboardMouse) {
    if (Held(mapping_.tiltLeft)) target -= mapping_.maxTilt;
    if (Held(mapping_.tiltRight)) target += mapping_.maxTilt;
  }
  auto axis = padAxes_.find(mapping_.tiltAxis);
  // Within 0.1 of the centre the stick falls through to the easing branch, where target is 0 for a
  // gamepad, so the tilt returns to level gradually instead of jumping.
  if (device_ == InputDevice::Gamepad && axis != padAxes_.end() && std::fabs(axis->second) > 0.1f) {
    tilt_ = axis->second * mapping_.maxTilt;
  } else {
    // With the defaults and a 0.016 s frame the step is 0.04 g, so a full tilt of 0.5 g takes
    // about 0.2 s. Both directions held together cancel out to 0.
    tilt_ = Mathf::MoveTowards(tilt_, target, mapping_.tiltRate * std::max(dt, 0.0f));
  }
  // z completes a vector of length 1: a tilt of 0.5 gives about -0.87. The max keeps the root real
  // if maxTilt is set above 1.
  input.SetAcceleration({tilt_, 0, -std::sqrt(std::max(0.0f, 1 - tilt_ * tilt_))});
  input.SetActiveDevice(device_);
  if (!bindingsSent_) {
    input.SetBindings(Bindings(mapping_));
    bindingsSent_ = true;
  }
}

std::vector<InputBinding> SdlInputTranslator::Bindings(const InputMapping& m) {
  std::vector<InputBinding> out;
  auto names = [](const std::vector<KeyCode>& keys) {
    std::vector<std::string> n;
    for (KeyCode k : keys) n.emplace_back(KeyName(k));
    return n;
  };
  for (const TouchZone& z : m.zones) {
    out.push_back({z.name, InputDevice::KeyboardMouse, names(z.keys)});
    out.push_back({z.name, InputDevice::Gamepad, z.gamepad});
  }
  std::vector<std::string> tiltKeys = names(m.tiltLeft);
  for (const std::string& k : names(m.tiltRight)) tiltKeys.push_back(k);
  out.push_back({"tilt", InputDevice::KeyboardMouse, tiltKeys});
  out.push_back({"tilt", InputDevice::Gamepad, {m.tiltAxis}});
  // The race's own keys and buttons, read by the game as keys.
  out.push_back({"pause", InputDevice::KeyboardMouse, {"Escape", "P"}});
  out.push_back({"pause", InputDevice::Gamepad, {"start"}});
  out.push_back({"back on the road", InputDevice::KeyboardMouse, {"R"}});
  out.push_back({"back on the road", InputDevice::Gamepad, {"y"}});
  out.push_back({"touch", InputDevice::KeyboardMouse, {"mouse left button"}});
  out.push_back({"second finger", InputDevice::KeyboardMouse, {std::string(KeyName(m.secondFinger)) + " + mouse"}});
  return out;
}

SdlInput::SdlInput(SdlWindow& window, InputMapping mapping) : window_(window), translator_(std::move(mapping)) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning(std::string("Gamepads unavailable: ") + SDL_GetError());
}

void SdlInput::Fill(Input& input) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_.handle(), &ww, &wh);
  // Must come before the events, since Handle turns mouse positions into pixels with these sizes.
  translator_.SetScreen(ww, wh, window_.drawableWidth(), window_.drawableHeight());
  for (const SDL_Event& e : window_.events()) {
    // Releases always reach the game, or a key pressed before the console opened would stick.
    bool release = e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_CONTROLLERBUTTONUP;
    if (release || !filter_ || !filter_(e)) translator_.Handle(e);
  }
  translator_.Fill(input, Time::unscaledDeltaTime());
}

}  // namespace kestrova
