// Desktop input arrives as the phone-shaped input the game reads: fingers with phases, a
// mirrored second finger, keys holding the touch zones, and keys or a stick tilting the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/backends/sdl_gl/sdl_input.h"
#include "tests/platform/backends/sdl_gl/gl_fixture.h"

namespace kestrova::testing {
namespace {

// Only the key symbol is set and the scancode stays 0, so these tests drive the keys by symbol.
SDL_Event Key(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  return e;
}

// SDL_Event is a union, and motion and button events keep their coordinates in different members,
// so the member has to fit the type. Coordinates are in window points with y counted from the top.
SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x, e.button.y = y;
  }
  return e;
}

// Drives the translator with hand-made events and no window. Events given to Handle show up in the
// input at the next Frame, so a test decides which events fall into the same frame.
class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The input belongs to the process, so it is replaced to keep touches and keys of an earlier
    // test out of this one.
    input = Input();
    // A window of 400 by 300 points over 800 by 600 pixels. A distinct factor of 2 shows any place
    // where points and pixels are mixed up.
    translator.SetScreen(400, 300, 800, 600);  // a 2× density screen
  }
  void Frame(float dt = 0.1f) {
    // BeginFrame comes first to start the new frame, then Fill writes into it what the translator
    // has gathered. dt sets how far the tilt moves.
    input.BeginFrame();
    translator.Fill(input, dt);
  }
  SdlInputTranslator translator;
  Input& input = Input::Get();  // the accessors read the process's input
};

TEST_F(TranslatorTest, TheMouseIsFingerZeroInPixelsFromTheBottomLeft) {
  translator.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
  Frame();
  ASSERT_EQ(input.touches().size(), 1u);
  EXPECT_EQ(input.touches()[0].fingerId, 0);
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
  // Window point (100, 50) becomes x = 100 * 2 = 200 and y = 600 - 50 * 2 = 500, because touches
  // count y from the bottom.
  EXPECT_EQ(input.touches()[0].position, (Vector2{200, 500}));
  Frame();
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
  translator.Handle(Mouse(SDL_MOUSEMOTION, 110, 50));
  Frame();
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
  // Ten points of movement are twenty pixels.
  EXPECT_EQ(input.touches()[0].deltaPosition, (Vector2{20, 0}));
  translator.Handle(Mouse(SDL_MOUSEBUTTONUP, 110, 50));
  Frame();
  ASSERT_EQ(input.touches().size(), 1u);
  // A lifted finger is reported for one more frame as Ended and is gone in the frame after.
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
  Frame();
  EXPECT_TRUE(input.touches().empty());
}

TEST_F(TranslatorTest, TheModifierKeyAddsAMirroredSecondFingerForPinches) {
  translator.Handle(Key(SDLK_LCTRL, true));
  translator.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 200, 150));
  Frame();
  ASSERT_EQ(input.touches().size(), 2u);
  EXPECT_EQ(input.touches()[1].fingerId, 1);
  EXPECT_EQ(input.touches()[1].phase, TouchPhase::Began);
  // Dragging right spreads the fingers apart around the press point (a pinch outwards).
  translator.Handle(Mouse(SDL_MOUSEMOTION, 250, 150));
  Frame();
  EXPECT_EQ(input.touches()[0].position, (Vector2{500, 300}));
  // The press was at pixel (400, 300), and the second finger is the first one mirrored in that
  // point: 2 * 400 - 500 = 300. It moved from 400 to 300, hence the delta of -100.
  EXPECT_EQ(input.touches()[1].position, (Vector2{300, 300}));
  EXPECT_EQ(input.touches()[1].deltaPosition, (Vector2{-100, 0}));
  translator.Handle(Mouse(SDL_MOUSEBUTTONUP, 250, 150));
  Frame();
  ASSERT_EQ(input.touches().size(), 2u);
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
  // The modifier is still down here. Lifting the mouse alone ends both fingers.
  EXPECT_EQ(input.touches()[1].phase, TouchPhase::Ended);
}

TEST_F(TranslatorTest, KeysHoldTheirTouchZonesAndReportAsKeys) {
  translator.Handle(Key(SDLK_UP, true));
  translator.Handle(Key(SDLK_SPACE, true));
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::UpArrow));
  EXPECT_TRUE(input.GetKey(KeyCode::Space));
  const InputMapping& m = translator.mapping();
  // A zone's finger id is the base plus its index in the mapping. A name that is not found gives
  // -1, which matches no finger, so the comparison fails instead of passing by chance.
  auto zone = [&](const std::string& name) {
    for (std::size_t i = 0; i < m.zones.size(); ++i)
      if (m.zones[i].name == name) return SdlInputTranslator::kZoneFingerBase + static_cast<int>(i);
    return -1;
  };
  ASSERT_EQ(input.touches().size(), 2u);
  EXPECT_EQ(input.touches()[0].fingerId, zone("throttle"));
  // Zone points are fractions of the screen from the bottom left: 0.90 * 800 = 720 and 0.18 * 600
  // = 108.
  EXPECT_EQ(input.touches()[0].position, (Vector2{0.90f * 800, 0.18f * 600}));
  EXPECT_EQ(input.touches()[1].fingerId, zone("handbrake"));
  translator.Handle(Key(SDLK_UP, false));
  Frame();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::UpArrow));
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
}

TEST_F(TranslatorTest, APressReleasedWithinOneFrameIsStillAClickOrATap) {
  // Both events arrive before the frame reads them: the press shows for one frame, then ends.
  translator.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
  translator.Handle(Mouse(SDL_MOUSEBUTTONUP, 100, 50));
  translator.Handle(Key(SDLK_RETURN, true));
  translator.Handle(Key(SDLK_RETURN, false));
  Frame();
  // The release has already been handled, yet the first frame reports only the press. Passing on
  // the final state alone would lose the click altogether.
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Return));
  ASSERT_EQ(input.touches().size(), 1u);
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Return));
  EXPECT_FALSE(input.GetKey(KeyCode::Return));
  ASSERT_EQ(input.touches().size(), 1u);
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
}

TEST_F(TranslatorTest, SteeringKeysTiltTheDeviceGraduallyAndBack) {
  Frame();
  EXPECT_EQ(input.acceleration(), (Vector3{0, 0, -1}));  // lying flat
  translator.Handle(Key(SDLK_LEFT, true));
  Frame(0.1f);
  // Kept from the first step, to show below that the tilt had begun but was not yet at its limit.
  float first = input.acceleration().x;
  EXPECT_LT(first, 0);
  // Ten more steps of 0.1 make one second, enough to reach the full tilt, and the value then stays
  // exactly at the limit.
  for (int i = 0; i < 10; ++i) Frame(0.1f);
  EXPECT_FLOAT_EQ(input.acceleration().x, -translator.mapping().maxTilt);
  EXPECT_LT(first, 0);
  EXPECT_GT(first, -translator.mapping().maxTilt);
  EXPECT_NEAR(input.acceleration().magnitude(), 1, 1e-5);  // still one g
  translator.Handle(Key(SDLK_LEFT, false));
  for (int i = 0; i < 10; ++i) Frame(0.1f);
  EXPECT_FLOAT_EQ(input.acceleration().x, 0);
}

TEST_F(TranslatorTest, AGamepadStickTiltsAndATriggerPressesItsZone) {
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = 32767;
  translator.Handle(axis);
  axis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  axis.caxis.value = 30000;
  translator.Handle(axis);
  Frame();
  // The stick reaches the full tilt within a single frame, whereas a steering key needs several to
  // get there.
  EXPECT_FLOAT_EQ(input.acceleration().x, translator.mapping().maxTilt);
  ASSERT_EQ(input.touches().size(), 1u);
  EXPECT_EQ(input.touches()[0].fingerId, SdlInputTranslator::kZoneFingerBase);  // throttle
}

SDL_Event Axis(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

TEST_F(TranslatorTest, TheLastDeviceUsedDrivesAndARestingStickNeverFightsTheKeys) {
  // A stick resting off centre (drift) does not take over from the keyboard.
  translator.Handle(Axis(SDL_CONTROLLER_AXIS_LEFTX, 8000));
  translator.Handle(Key(SDLK_UP, true));
  Frame();
  EXPECT_EQ(input.activeDevice(), InputDevice::KeyboardMouse);
  ASSERT_EQ(input.touches().size(), 1u);
  EXPECT_EQ(input.touches()[0].fingerId, SdlInputTranslator::kZoneFingerBase);  // throttle by key
  EXPECT_FLOAT_EQ(input.acceleration().x, 0) << "the drifting stick does not tilt";
  // Pushing the trigger takes over: the held key no longer presses its zone.
  translator.Handle(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000));
  Frame();
  EXPECT_EQ(input.activeDevice(), InputDevice::Gamepad);
  // The list holds the lifted throttle finger for its last frame as well as the new brake finger,
  // so it has two entries although only one is held.
  ASSERT_EQ(input.touches().size(), 2u);
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);                           // the key's throttle finger lifts
  EXPECT_EQ(input.touches()[1].fingerId, SdlInputTranslator::kZoneFingerBase + 1);  // brake by trigger
  // A key press hands back to the keyboard.
  translator.Handle(Key(SDLK_s, true));
  Frame();
  EXPECT_EQ(input.activeDevice(), InputDevice::KeyboardMouse);
  std::vector<int> held;
  // Fingers in their last frame are left out, so only the zones held now are compared.
  for (const Touch& t : input.touches())
    if (t.phase != TouchPhase::Ended) held.push_back(t.fingerId - SdlInputTranslator::kZoneFingerBase);
  // Up was pressed once at the start and never released. The translator still knows it is down, so
  // throttle returns without a new key event.
  EXPECT_EQ(held, (std::vector<int>{0, 1}));  // Up and S: throttle and brake, by key
}

TEST_F(TranslatorTest, BindingsPerDeviceAreReportedForThePauseScreen) {
  // Fill is the call that is handed the input, so one frame has to pass before the bindings can be
  // read there.
  Frame();
  auto find = [&](const std::string& action, InputDevice device) {
    for (const InputBinding& b : input.bindings())
      if (b.action == action && b.device == device) return b.controls;
    // An empty list stands for an action without a binding on that device, so the comparison below
    // fails and prints it.
    return std::vector<std::string>{};
  };
  EXPECT_EQ(find("throttle", InputDevice::KeyboardMouse), (std::vector<std::string>{"UpArrow", "W"}));
  EXPECT_EQ(find("brake", InputDevice::Gamepad), (std::vector<std::string>{"lefttrigger", "b"}));
  EXPECT_EQ(find("tilt", InputDevice::Gamepad), (std::vector<std::string>{"leftx"}));
}

TEST(InputMappingTest, TheSettingsFileRemapsAndABrokenOneKeepsTheDefaults) {
  auto dir = std::filesystem::temp_directory_path();
  auto good = (dir / "kestrova_input_good.json").string();
  {
    // The stream is a temporary and closes at the end of the statement, so the whole text is in
    // the file before Load opens it.
    std::ofstream(good) << R"({"zones": [{"name": "throttle", "x": 0.5, "y": 0.5, "keys": ["T", "Nope"]}],
                              "tilt": {"left": ["Q"], "max": 0.3}, "secondFinger": "LeftAlt"})";
  }
  LogCapture log;
  InputMapping m = InputMapping::Load(good);
  // The zones in the file replace the default list and are not added to it.
  ASSERT_EQ(m.zones.size(), 1u);
  // The unknown key name is logged and dropped, while the zone and its valid key stay.
  EXPECT_EQ(m.zones[0].keys, (std::vector<KeyCode>{KeyCode::T}));
  EXPECT_TRUE(log.Contains("unknown key"));
  EXPECT_EQ(m.tiltLeft, (std::vector<KeyCode>{KeyCode::Q}));
  EXPECT_FLOAT_EQ(m.maxTilt, 0.3f);
  EXPECT_EQ(m.secondFinger, KeyCode::LeftAlt);

  auto saved = (dir / "kestrova_input_saved.json").string();
  ASSERT_TRUE(m.Save(saved));
  EXPECT_EQ(InputMapping::Load(saved).zones[0].point, (Vector2{0.5f, 0.5f}));

  auto bad = (dir / "kestrova_input_bad.json").string();
  // One value of the wrong type and two numbers too large for a float, whose limit is about
  // 3.4e38. Each must be refused with a log line and leave the defaults in place.
  for (const char* text : {R"({"zones": [{"name": 3}]})", R"({"zones": [{"name": "far", "x": 1e300, "y": 0.5}]})",
                           R"({"tilt": {"max": -1e39}})"}) {
    SCOPED_TRACE(text);
    { std::ofstream(bad) << text; }
    // A capture of its own for each text, so a message from an earlier one cannot satisfy the
    // check.
    LogCapture entry;
    const InputMapping read = InputMapping::Load(bad);
    EXPECT_EQ(read.zones.size(), InputMapping::Defaults().zones.size());
    EXPECT_FLOAT_EQ(read.maxTilt, InputMapping::Defaults().maxTilt);
    EXPECT_TRUE(entry.Contains("bad entry"));
  }
  { std::ofstream(bad) << "{ not json"; }
  EXPECT_EQ(InputMapping::Load(bad).zones.size(), InputMapping::Defaults().zones.size());
  EXPECT_TRUE(log.Contains("not valid JSON"));
  for (const auto& p : {good, saved, bad}) std::filesystem::remove(p);
}

// The same through a real window's event queue and the engine's frame.
TEST_F(GlWindowTest, WindowEventsReachTheEngineAsTouchesKeysAndTilt) {
  // The world's own input is taken out first, so that the SDL source is the one that fills the
  // engine's input.
  world->engine().RemoveSystem(&world->input());
  SdlInput source(*window, InputMapping::Defaults());
  world->engine().AddSystem(&source);
  for (SDL_Event e : {Key(SDLK_LCTRL, true), Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Key(SDLK_RIGHT, true)}) {
    // Key and Mouse leave the window id at 0, so the events are given the id of the real window,
    // as SDL's own events would have.
    e.key.windowID = e.button.windowID = SDL_GetWindowID(window->handle());
    SDL_PushEvent(&e);
  }
  // The queue is emptied before the step, so all three events belong to the frame that follows.
  window->PumpEvents();
  world->Step(1, 0.1f);
  EXPECT_TRUE(Input::GetKey(KeyCode::RightArrow));
  EXPECT_GT(Input::acceleration().x, 0);
  int fingers = 0;
  // Ids below the base are the mouse finger and its mirrored partner. Fingers holding a touch zone
  // start at the base and are not counted.
  for (const Touch& t : Input::touches()) fingers += t.fingerId < SdlInputTranslator::kZoneFingerBase;
  EXPECT_EQ(fingers, 2);
  EXPECT_EQ(Input::screenWidth(), window->drawableWidth());
  // The source is local and the engine outlives it, so it has to be taken out before this function
  // returns.
  world->engine().RemoveSystem(&source);
}

}  // namespace
}  // namespace kestrova::testing
