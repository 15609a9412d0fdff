/*
 * Runs single tweens in a test world, stepping by a tenth of a second and comparing values with
 * the ones worked out by hand. A tween reads its start through a getter when it begins, writes
 * through a setter on later steps and is killed once complete unless told otherwise. Timing, loops
 * and control are tested on a plain float; after that come transforms, interface parts and value
 * callbacks.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

using kestrova::testing::TestWorld;
constexpr float kDt = 0.1f;

// A float reached through a getter and setter, as a volume or a material value would be.
struct Box {
  // The getter and setter point into this object, so it must not move or go away while its tween
  // runs.
  float value = 0;
  Tween To(float end, float duration) {
    return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration).SetEase(Ease::Linear);
  }
};

TEST(TweenTiming, AValueGoesFromWhereItIsToTheEndOverTheDuration) {
  TestWorld world;
  Box box;
  box.value = 10;
  int completed = 0;
  Tween t = box.To(20, 1).OnComplete([&] { ++completed; });
  EXPECT_FLOAT_EQ(box.value, 10);
  world.Step(5, kDt);
  // Halfway from 10 to 20.
  EXPECT_NEAR(box.value, 15, 1e-3f);
  world.Step(5, kDt);
  EXPECT_NEAR(box.value, 20, 1e-4f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());  // killed once complete
  world.Step(5, kDt);
  // More steps after the end must not report completion a second time.
  EXPECT_EQ(completed, 1);
}

TEST(TweenTiming, TheStartIsTakenWhenTheDelayEnds) {
  TestWorld world;
  Box box;
  int started = 0;
  box.To(10, 1).SetDelay(0.5f).OnStart([&] { ++started; });
  world.Step(4, kDt);
  EXPECT_EQ(started, 0);
  box.value = 4;  // changed during the delay: the tween starts from here
  // Six steps make 0.6 s, of which 0.5 is delay. The tween is 0.1 s in, going from 4 to 10: 4 + 6
  // * 0.1 = 4.6.
  world.Step(2, kDt);
  EXPECT_EQ(started, 1);
  EXPECT_NEAR(box.value, 4 + 6 * 0.1f, 1e-3f);
}

TEST(TweenTiming, TheDefaultEaseIsOutQuad) {
  TestWorld world;
  Box box;
  Tweens::To([&] { return box.value; }, [&](float v) { box.value = v; }, 1, 1);
  world.Step(5, kDt);
  // OutQuad at the middle is 1 - 0.5 * 0.5 = 0.75; a linear tween would show 0.5.
  EXPECT_NEAR(box.value, 0.75f, 1e-3f);
}

TEST(TweenTiming, ScaledTweensStopAtTimeScaleZeroAndUnscaledOnesGoOn) {
  TestWorld world;
  Box scaled, unscaled;
  scaled.To(1, 1);
  // SetUpdate(true) makes the tween follow unscaled time. Both run for 0.2 s, then 0.3 s pass at
  // scale zero, so one stays at 0.2 and the other reaches 0.5.
  unscaled.To(1, 1).SetUpdate(true);
  world.Step(2, kDt);
  Time::SetTimeScale(0);
  world.Step(3, kDt);
  EXPECT_NEAR(scaled.value, 0.2f, 1e-3f);
  EXPECT_NEAR(unscaled.value, 0.5f, 1e-3f);
  // Time scale is static and has to be put back for the tests after this one.
  Time::SetTimeScale(1);
}

TEST(TweenLoops, RestartYoyoAndIncrementalLoops) {
  // Values at 0.5, 1.5 and 2.5 s, the middle of each of three loops, and after the end.
  // Incremental loops start where the last one ended, giving 5, 15, 25 and finally 30. Yoyo with
  // an odd number of loops ends on the way out, at 10.
  struct Case {
    LoopType type;
    float at05, at15, at25, end;
  } cases[] = {
      {LoopType::Restart, 5, 5, 5, 10},
      {LoopType::Yoyo, 5, 5, 5, 10},  // out, back, out
      {LoopType::Incremental, 5, 15, 25, 30},
  };
  for (const Case& c : cases) {
    // A new world for each case, so that tweens of the previous one cannot be stepped again.
    TestWorld world;
    Box box;
    int steps = 0;
    box.To(10, 1).SetLoops(3, c.type).OnStepComplete([&] { ++steps; });
    world.Step(5, kDt);
    EXPECT_NEAR(box.value, c.at05, 1e-3f) << int(c.type);
    world.Step(10, kDt);
    EXPECT_NEAR(box.value, c.at15, 1e-3f) << int(c.type);
    world.Step(10, kDt);
    EXPECT_NEAR(box.value, c.at25, 1e-3f) << int(c.type);
    world.Step(10, kDt);
    EXPECT_NEAR(box.value, c.end, 1e-3f) << int(c.type);
    // The step callback runs for the last loop too.
    EXPECT_EQ(steps, 3) << int(c.type);
  }
}

TEST(TweenLoops, ForeverNeverCompletesUntilKilled) {
  TestWorld world;
  Box box;
  int completed = 0, killed = 0;
  Tween t = box.To(1, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  // 10 s at 0.5 s a loop make 20 loops, and still no completion is reported.
  world.Step(100, kDt);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_EQ(completed, 0);
  // An endless tween has no total length and reports -1.
  EXPECT_EQ(t.Duration(), -1);
  t.Kill();
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(completed, 0);
}

TEST(TweenControl, KillLeavesTheValueWhereItIsAndKillWithCompleteJumpsToTheEnd) {
  TestWorld world;
  Box a, b;
  int aDone = 0, bDone = 0;
  Tween ta = a.To(10, 1).OnComplete([&] { ++aDone; });
  Tween tb = b.To(10, 1).OnComplete([&] { ++bDone; });
  world.Step(3, kDt);
  ta.Kill();
  // Kill(true) jumps to the end value and reports completion; the plain Kill() above does neither,
  // and a stays at the 3 it had after 0.3 s.
  tb.Kill(true);
  EXPECT_NEAR(a.value, 3, 1e-3f);
  EXPECT_FLOAT_EQ(b.value, 10);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
  world.Step(10, kDt);
  EXPECT_NEAR(a.value, 3, 1e-3f);
}

TEST(TweenControl, PauseRestartAndGoto) {
  TestWorld world;
  Box box;
  // Without auto kill the tween stays usable after its end, which Restart() below needs.
  Tween t = box.To(10, 1).SetAutoKill(false);
  world.Step(3, kDt);
  t.Pause();
  world.Step(3, kDt);
  EXPECT_NEAR(box.value, 3, 1e-3f);
  // Goto sets the time and writes the value at once, 10 * 0.8 = 8, but leaves the tween paused.
  t.Goto(0.8f);
  EXPECT_NEAR(box.value, 8, 1e-3f);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  world.Step(5, kDt);
  EXPECT_TRUE(t.IsComplete());
  EXPECT_TRUE(t.IsActive());  // auto kill is off
  t.Restart();
  // Restart writes the start value straight away, before the next step, and sets the tween playing
  // again.
  EXPECT_FLOAT_EQ(box.value, 0);
  world.Step(5, kDt);
  EXPECT_NEAR(box.value, 5, 1e-3f);
}

TEST(TweenControl, RelativeEndsAreOffsetsFromTheStart) {
  TestWorld world;
  Box box;
  box.value = 3;
  box.To(2, 1).SetRelative();
  world.Step(10, kDt);
  // The end counts from the start: 3 + 2 = 5, not 2.
  EXPECT_NEAR(box.value, 5, 1e-4f);
}

TEST(TweenControl, CallbacksMayKillAndMakeTweensWhileTheyRun) {
  TestWorld world;
  Box a, b, c;
  Tween tb = b.To(1, 1);
  // This callback runs inside the step that updates the tweens, so killing one and adding another
  // there must not upset the update. b stops early, near 0.2, and the new c is picked up and
  // finishes.
  a.To(1, 0.2f).OnComplete([&] {
    tb.Kill();
    c.To(1, 0.2f);
  });
  world.Step(20, kDt);
  EXPECT_FLOAT_EQ(a.value, 1);
  EXPECT_LT(b.value, 0.5f);
  EXPECT_FLOAT_EQ(c.value, 1);
  EXPECT_EQ(Tweens::PlayingCount(), 0);
}

TEST(TransformTweens, MoveRotateScaleAndLookAt) {
  TestWorld world;
  GameObject* go = GameObject::Create("cam");
  Transform& t = go->transform();
  Tweens::Move(t, {10, 0, 0}, 1).SetEase(Ease::Linear);
  Tweens::Rotate(t, Vector3{0, 90, 0}, 1).SetEase(Ease::Linear);
  Tweens::Scale(t, 3, 1).SetEase(Ease::Linear);
  // Half of each way: x from 0 to 10, 45 of 90 degrees, and a scale from 1 to 3, where the single
  // number applies to the axes alike.
  world.Step(5, kDt);
  EXPECT_NEAR(t.position().x, 5, 1e-3f);
  EXPECT_NEAR(t.eulerAngles().y, 45, 1e-2f);
  EXPECT_NEAR(t.localScale().y, 2, 1e-3f);
  world.Step(5, kDt);
  Vector3 fwd = t.forward();
  EXPECT_NEAR(fwd.x, 1, 1e-4f);  // a quarter turn about up takes forward to right
  // Looking from where it stands (10, 0, 0) towards the origin: facing -x.
  Tweens::LookAt(t, {0, 0, 0}, 0.5f);
  // 0.5 s is the full length of the turn, so the camera now faces the origin.
  world.Step(5, kDt);
  EXPECT_NEAR(t.forward().x, -1, 1e-4f);
}

TEST(TransformTweens, TweensDieWithTheirTargetAndCanBeCompletedThroughIt) {
  TestWorld world;
  GameObject* go = GameObject::Create("orbiter");
  bool killed = false;
  Tweens::Move(go->transform(), {0, 10, 0}, 1).OnKill([&] { killed = true; });
  world.Step(2, kDt);
  // The tween was made on the transform, yet it is found through the game object, which is its
  // target.
  EXPECT_TRUE(Tweens::IsTweening(go));
  DestroyImmediate(go);
  world.Step(2, kDt);  // the setter is never called on the dead transform
  EXPECT_TRUE(killed);

  GameObject* other = GameObject::Create("other");
  Tweens::Move(other->transform(), {0, 10, 0}, 1);
  Tweens::Rotate(other->transform(), Vector3{0, 45, 0}, 1);
  world.Step(2, kDt);
  // Returns how many tweens were brought to their end, here the move and the rotation. They are at
  // their end values at once and no longer count as running.
  EXPECT_EQ(Tweens::Complete(other), 2);
  EXPECT_FLOAT_EQ(other->transform().position().y, 10);
  EXPECT_FALSE(Tweens::IsTweening(other));
}

TEST(InterfaceTweens, FadesOfGraphicsAndGroupsAndSoundLevels) {
  TestWorld world;
  GameObject* go = ui::CreateUIObject("panel");
  auto* img = go->AddComponent<ui::Image>();
  auto* group = go->AddComponent<ui::CanvasGroup>();
  Tweens::Fade(*img, 0, 1).SetEase(Ease::Linear);
  Tweens::Fade(*group, 0.5f, 1).SetEase(Ease::Linear);
  Tweens::ColorTo(*img, Color{0, 0, 1, 1}, 1).SetEase(Ease::Linear);  // the later tween wins the alpha
  float volume = 0.5f;
  // OutBack at the middle is about 1.088, so going from 0.5 to 1 the raw level would be about 0.5
  // + 0.5 * 1.088 = 1.044, above full volume.
  Tweens::Volume([&] { return volume; }, [&](float v) { volume = v; }, 1, 1).SetEase(Ease::OutBack);
  Tweens::AnchorPos(ui::RectOf(*go), {100, 0}, 1).SetEase(Ease::Linear);
  // Set before the first step, because the tween starts from the value it finds. It lasts 2 s, so
  // after 0.5 s the fill is 0.25.
  img->SetFillAmount(0);
  Tweens::FillAmount(*img, 1, 2).SetEase(Ease::Linear);
  world.Step(5, kDt);
  EXPECT_NEAR(img->fillAmount(), 0.25f, 1e-3f);
  EXPECT_NEAR(img->color.r, 0.5f, 1e-3f);
  // The group's alpha goes from 1 to 0.5 and is at 0.75 halfway.
  EXPECT_NEAR(group->alpha, 0.75f, 1e-3f);
  EXPECT_NEAR(ui::RectOf(*go).anchoredPosition.x, 50, 1e-3f);
  EXPECT_LE(volume, 1);  // the overshoot of the ease is cut at full level
  world.Step(5, kDt);
  EXPECT_FLOAT_EQ(volume, 1);
}

TEST(ValueTweens, HandOutEachFramesValue) {
  TestWorld world;
  std::vector<float> seen;
  Tweens::Value(100, 0, 0.3f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  world.Step(5, kDt);
  // 0.3 s take three steps, giving about 66.7, 33.3 and 0. The start value 100 is not handed out,
  // and the two steps after the end add nothing.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 66.667f, 1e-2f);
  EXPECT_NEAR(seen[2], 0, 1e-3f);
}

}  // namespace
}  // namespace kestrova
