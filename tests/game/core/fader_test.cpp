/*
 * Checks the screen fader in simulated time: every test builds a fresh overlay, starts an effect,
 * steps the world in 0.05 s frames and reads opacity, active state or text. Fades take a duration,
 * a delay and a flag that picks the layer, true for the front and false for the back. The last
 * test goes on to a scene load and compares frame counts.
 */
#include <gtest/gtest.h>

#include "game/core/fader_manager.h"
#include "game/core/scene_names.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {
namespace {

constexpr float kDt = 0.05f;

// The start-up overlay as the scene authors it: two black layers, a white flash image and
// the loading text.
struct Overlay {
  TestWorld world;
  FaderManager* fader = nullptr;

  Overlay() {
    Prefab prefab("Fader", [this](GameObject& root) {
      fader = root.AddComponent<FaderManager>();
      auto image = [&](const char* name, Color color) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&root.transform());
        auto* img = go->AddComponent<ui::Image>();
        img->color = color;
        return img;
      };
      // The tint lets the tests tell a kept colour from one reset to black: red must still read
      // 0.1 and green 0.2 after the opacity changes.
      fader->fadeImageBack = image("Back", Color{0.1f, 0.2f, 0.3f, 1});
      fader->fadeImageFront = image("Front", Color::black());
      fader->whiteImage = image("White", Color::white());
      GameObject* text = GameObject::Create("LoadingText");
      text->transform().SetParent(&root.transform());
      fader->loadingText = text->AddComponent<ui::Text>();
    });
    Instantiate(prefab);
    world.Step(1, kDt);  // Start: both black layers off
  }
  ui::Image& back() { return *fader->fadeImageBack; }
  ui::Image& front() { return *fader->fadeImageFront; }
  ui::Image& white() { return *fader->whiteImage; }
};

TEST(Fader, StartsWithBothBlackLayersOff) {
  Overlay o;
  EXPECT_FALSE(o.back().gameObject().activeSelf());
  EXPECT_FALSE(o.front().gameObject().activeSelf());
}

TEST(Fader, FadeToBlackWaitsItsDelayThenDarkensLinearly) {
  Overlay o;
  o.fader->FadeToBlack(1, 1, false);
  EXPECT_TRUE(o.back().gameObject().activeSelf());
  EXPECT_FLOAT_EQ(o.back().color.a, 0);
  EXPECT_TRUE(o.fader->IsFading());
  // 0.9 s is still inside the one-second delay. The next 0.6 s bring the total to 1.5 s, halfway
  // up the one-second ramp, and the 0.11 tolerance allows about two frames of 0.05 each.
  o.world.StepSeconds(0.9f, kDt);
  EXPECT_FLOAT_EQ(o.back().color.a, 0);
  o.world.StepSeconds(0.6f, kDt);
  EXPECT_NEAR(o.back().color.a, 0.5f, 0.11f);
  int frames = 0;
  // About ten frames remain from half dark; the cap of 40 keeps a stalled fade from hanging the
  // test.
  while (o.back().color.a < 1 && frames++ < 40) {
    EXPECT_TRUE(o.fader->IsFading());
    o.world.Step(1, kDt);
  }
  ASSERT_FLOAT_EQ(o.back().color.a, 1);
  EXPECT_TRUE(o.fader->IsFading());  // until the frame after it reached full
  o.world.Step(1, kDt);
  EXPECT_FALSE(o.fader->IsFading());
  EXPECT_TRUE(o.back().gameObject().activeSelf());  // a fade to black stays up
  // The back layer keeps its own colour; only its opacity changed.
  EXPECT_FLOAT_EQ(o.back().color.r, 0.1f);
}

TEST(Fader, AFadeToClearSwitchesItsImageOffAndEmptiesTheLoadingText) {
  Overlay o;
  o.fader->loadingText->text = "Loading";
  o.fader->FadeToClear(0.5f, 0, true);
  EXPECT_FLOAT_EQ(o.front().color.a, 1);
  o.world.Step(2, kDt);
  EXPECT_EQ(o.fader->loadingText->text, "Loading");  // still above 0.8
  // With the two frames before, 0.8 s have now passed, well beyond the 0.5 s fade.
  o.world.StepSeconds(0.7f, kDt);
  EXPECT_FLOAT_EQ(o.front().color.a, 0);
  EXPECT_FALSE(o.front().gameObject().activeSelf());
  EXPECT_EQ(o.fader->loadingText->text, "");
}

TEST(Fader, AFadeStandsStillWhileThePauseHoldsTime) {
  Overlay o;
  o.fader->FadeToBlack(1, 0, true);
  o.world.StepSeconds(0.5f, kDt);
  float reached = o.front().color.a;
  Time::SetTimeScale(0);
  o.world.StepSeconds(1, kDt);
  EXPECT_FLOAT_EQ(o.front().color.a, reached);
  // The scale is static state, so it is put back and not left at zero.
  Time::SetTimeScale(1);
}

TEST(Fader, DimsKeepTheImageColourAndHideWhenFaint) {
  Overlay o;
  // An opacity of 0.05 is too faint to show and 0.5 is not, so the cut-off lies between them.
  o.fader->DimBack(0.05f);
  EXPECT_FALSE(o.back().gameObject().activeSelf());
  o.fader->DimBack(0.5f);
  EXPECT_TRUE(o.back().gameObject().activeSelf());
  EXPECT_FLOAT_EQ(o.back().color.a, 0.5f);
  EXPECT_FLOAT_EQ(o.back().color.g, 0.2f);
  o.fader->StopDimBack();
  EXPECT_FALSE(o.back().gameObject().activeSelf());
  o.fader->DimFront(0.7f);
  EXPECT_TRUE(o.front().gameObject().activeSelf());
  o.fader->Disable();
  EXPECT_FALSE(o.front().gameObject().activeSelf());
}

TEST(Fader, FlashRisesInATenthAndEndsAfterOnePointOneSeconds) {
  // These points fit a rise of t / 0.1 up to 0.1 s and then a fall of 1.1 - t: 0.05 gives 0.5, 0.1
  // gives 1, and 1.0 gives 0.1.
  EXPECT_FLOAT_EQ(FaderManager::FlashFunction(0.05f), 0.5f);
  EXPECT_FLOAT_EQ(FaderManager::FlashFunction(0.1f), 1.0f);
  EXPECT_NEAR(FaderManager::FlashFunction(1.0f), 0.1f, 1e-6);

  Overlay o;
  bool ended = false;
  o.fader->Flash([&] { ended = true; });
  float peak = 0;
  int frames = 0;
  while (!ended && frames++ < 60) {
    // Sampled before each step; with 0.05 s frames one sample lands on t = 0.1, the top of the
    // curve, so a peak of exactly 1 can be expected.
    peak = std::max(peak, o.white().color.a);
    o.world.Step(1, kDt);
  }
  EXPECT_TRUE(ended);
  EXPECT_FLOAT_EQ(peak, 1.0f);
  // 0.05 s per frame: t passes 1.1 after 22 frames, then one more frame before the end.
  EXPECT_NEAR(frames, 23, 1);
  EXPECT_FALSE(o.white().gameObject().activeSelf());
}

TEST(Fader, LoadSceneWithFadeWaitsOneFrameOnlyForAMessage) {
  auto framesFromHalfDarkToLoad = [](const std::string& message) {
    Overlay o;
    o.world.scenes().RegisterScene(std::string(scene_names::kGarage), SceneDefinition{nullptr, [](SceneBuild&) {}});
    long long loadedAt = -1, halfDarkAt = -1;
    Subscription s =
        o.world.scenes().sceneLoaded.Subscribe([&](Scene&, LoadSceneMode) { loadedAt = Time::frameCount(); });
    GameObject* carrier = GameObject::Create("Carrier");
    // A Single load clears out the old scene, so the object that runs the load task is made
    // persistent to outlast it.
    DontDestroyOnLoad(carrier);
    Component* host = carrier->AddComponent<Component>();
    host->StartTask(
        o.fader->LoadSceneWithFade(std::string(scene_names::kGarage), 0.3f, message, LoadSceneMode::Single));
    for (int i = 0; i < 40 && loadedAt < 0; ++i) {
      // Noted before the step, the first time the fade reports that it is over. A load during the
      // step that follows then gives a difference of 1.
      if (halfDarkAt < 0 && !o.fader->IsFading()) halfDarkAt = Time::frameCount();
      o.world.Step(1, kDt);
    }
    EXPECT_EQ(o.fader->loadingText->text, message);
    return loadedAt - halfDarkAt;
  };
  long long plain = framesFromHalfDarkToLoad("");
  long long withMessage = framesFromHalfDarkToLoad("Loading...");
  EXPECT_EQ(plain, 1);  // the fade task ends one frame after it cleared `fading`, and loads then
  EXPECT_EQ(withMessage, plain + 1);
}

}  // namespace
}  // namespace kestrova::testing
