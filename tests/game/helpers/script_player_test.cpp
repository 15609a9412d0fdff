/*
 * Parses short scripts and plays them against a small test interface, checking the steps, the
 * clicks and the wording of failures. ParseScript turns text or JSON into steps or an error; a
 * ScriptPlayer takes those steps and the world's input and works through them with one Advance for
 * each frame. The caller steps the world between calls, since those frames carry the input to the
 * interface. Within a test, the world and the click count live on from one script to the next.
 */
#include "game/helpers/script_player.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

TEST(ScriptParse, TextAndJsonSayTheSame) {
  ScriptParse text = ParseScript(
      "# a comment\n"
      "wait 1.5\r\n"
      "tap \"Start Button\"   # trailing comment\n"
      "\n"
      "tap 640 360\n"
      "hold UpArrow 2\n"
      "check-text Title \"Bienvenue !\"\n");
  ScriptParse json = ParseScript(
      R"([{"wait": 1.5}, {"tap": "Start Button"}, {"tap": [640, 360]}, {"hold": ["UpArrow", 2]},
          {"check-text": ["Title", "Bienvenue !"]}])");
  ASSERT_EQ(text.error, "");
  ASSERT_EQ(json.error, "");
  ASSERT_EQ(text.steps.size(), 5u);
  ASSERT_EQ(json.steps.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(text.steps[i].command, json.steps[i].command) << i;
    EXPECT_EQ(text.steps[i].args.size(), json.steps[i].args.size()) << i;
  }
  EXPECT_EQ(text.steps[1].args[0], "Start Button");
  EXPECT_EQ(text.steps[1].line, 3);
  EXPECT_EQ(text.steps[4].args[1], "Bienvenue !");
}

TEST(ScriptParse, RefusalsNameTheLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"wait 1\njump 3\n", "line 2: unknown command \"jump\""},
      {"tap\n", "line 1: wrong number of arguments for tap"},
      {"wait soon\n", "line 1: expected seconds"},
      {"wait -1\n", "line 1: expected seconds"},
      {"wait nan\n", "line 1: expected seconds"},
      {"tap 10 ten\n", "line 1: expected x and y"},
      {"key Hyper\n", "line 1: unknown key \"Hyper\""},
      {"check-text Title \"open\n", "line 1: unclosed quote"},
      {"wait-for Start 0\n", "line 1: expected a time-out in seconds"},
      {"[{\"wait\": 1}, {\"tap\": {\"x\": 1}}]", "step 2: arguments are strings or numbers"},
      {"[{\"wait\": 1, \"tap\": \"A\"}]", "step 1: expected an object with one command"},
      {"[1, 2", "a JSON script is an array of steps"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseScript(c.script).error, c.error) << c.script;
}

// One button with its text on a child object, so a text check on Start has to look below the
// object itself.
class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Canvas* canvas = ui::CreateCanvas("Canvas");
    canvas->gameObject().AddComponent<ui::EventSystem>();
    GameObject* object = ui::CreateUIObject("Start", &canvas->gameObject());
    ui::RectOf(*object).sizeDelta = {200, 80};
    object->AddComponent<ui::Image>();
    auto* button = object->AddComponent<ui::Button>();
    button->onClick.AddListener([this] { ++clicks_; });
    GameObject* label = ui::CreateUIObject("Label", object);
    label->AddComponent<ui::Text>()->text = "Start the race";
  }
  // Plays until the script ends or `frames` have passed.
  ScriptPlayer::State Play(const std::string& script, int frames = 600) {
    ScriptParse parsed = ParseScript(script);
    EXPECT_EQ(parsed.error, "");
    ScriptPlayer player(parsed.steps, world_.input());
    ScriptPlayer::State state = ScriptPlayer::State::Running;
    // Advance comes before Step, so the frame that follows sees what a command sent. If the frames
    // run out first, the state returned is still Running.
    for (int i = 0; i < frames && state == ScriptPlayer::State::Running; ++i) {
      state = player.Advance();
      world_.Step();
    }
    failure_ = player.failure();
    return state;
  }
  testing::TestWorld world_;
  int clicks_ = 0;
  std::string failure_;
};

// Clicks add up over the scripts: two from the first, none from the tap at 10 10 outside the
// button, one more through the path. A path with an unknown parent fails although an object named
// Start exists.
TEST_F(Player, TapsGoThroughTheInterfaceLikeFingers) {
  EXPECT_EQ(Play("wait-for Start 1\ncheck-text Start \"the race\"\ntap Start\nwait 0.1\ntap 640 360\nwait 0.1\n"),
            ScriptPlayer::State::Passed);
  EXPECT_EQ(clicks_, 2);  // by name, then at the centre of the screen where the button sits
  EXPECT_EQ(Play("tap 10 10\nwait 0.1\n"), ScriptPlayer::State::Passed);
  EXPECT_EQ(clicks_, 2);
  EXPECT_EQ(Play("check-text Canvas/Start/Label \"race\"\ntap Canvas/Start\nwait 0.1\n"), ScriptPlayer::State::Passed);
  EXPECT_EQ(clicks_, 3);
  EXPECT_EQ(Play("tap Elsewhere/Start\n"), ScriptPlayer::State::Failed);
}

TEST_F(Player, FailedChecksAndTimeOutsSayWhy) {
  // A time-out needs the wall clock to run out too, however fast the frames go.
  EXPECT_EQ(Play("wait-for Finish 0.2\n", 1000000), ScriptPlayer::State::Failed);
  EXPECT_EQ(failure_, "script line 1 (wait-for): still waiting for object Finish after 0.2 s");
  EXPECT_EQ(Play("wait 0.1\ncheck-text Start \"Stop\"\n"), ScriptPlayer::State::Failed);
  EXPECT_NE(failure_.find("script line 2 (check-text): Start shows \"Start the race"), std::string::npos);
  EXPECT_EQ(Play("tap Label\n"), ScriptPlayer::State::Passed);  // an element that takes no taps is still tapped
  EXPECT_EQ(Play("tap Nowhere\n"), ScriptPlayer::State::Failed);
  EXPECT_EQ(failure_, "script line 1 (tap): no active object named Nowhere");
}

TEST_F(Player, KeysAreHeldForTheirTime) {
  int held = 0;
  // The wait runs about 12 more frames after the hold, so a key that stayed down would bring the
  // count to about 42 and fail.
  ScriptParse parsed = ParseScript("hold Space 0.5\nwait 0.2\n");
  ScriptPlayer player(parsed.steps, world_.input());
  while (player.Advance() == ScriptPlayer::State::Running) {
    world_.Step();
    if (Input::GetKey(KeyCode::Space)) ++held;
  }
  EXPECT_NEAR(held, 30, 2);  // half a second of 1/60 s frames
}

}  // namespace
}  // namespace kestrova
