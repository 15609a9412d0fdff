/*
 * Builds small animator state machines in code, steps them in fixed 0.1 s frames and checks the
 * current state, the values written to bound targets and the order of notifications. Triggers,
 * conditions and exit times choose the moves between states, while clips supply the values through
 * bindings. The first step enters the first state added and already advances its clip; a state
 * entered by a transition starts at time zero on that step. The expected numbers below follow from
 * this.
 */
#include "platform/animator.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace kestrova {
namespace {

using kestrova::testing::TestWorld;
constexpr float kDt = 0.1f;

// One straight line on the channel "alpha", from one value at time 0 to another at the clip's end.
// Equal ends give a constant, which makes it easy to see which state is writing.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float from, float to, float length, bool loop = false) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->loop = loop;
  clip->SetCurve("alpha", AnimationCurve::Linear(0, from, length, to));
  return clip;
}

// Touch controls: hidden until "Show", shown until "Hide".
struct ControlsRig {
  // The binding and the listeners capture this, so a rig must stay at one address while its
  // animator runs. Do not copy or move it.
  explicit ControlsRig(TestWorld& world) {
    GameObject* go = GameObject::Create("controls");
    animator = go->AddComponent<Animator>();
    AnimatorController& c = animator->controller();
    c.AddParameter("Show", AnimatorParameterType::Trigger);
    c.AddParameter("Hide", AnimatorParameterType::Trigger);
    c.AddState("Hidden", Clip("hidden", 0, 0, 0.1f));
    c.AddState("Appear", Clip("appear", 0, 1, 0.5f));
    c.AddState("Shown", Clip("shown", 1, 1, 0.1f, true));
    c.AddTransition("Hidden", "Appear").When("Show");
    // An exit time of 1 means one full play of the clip, here 0.5 s or five steps, with no trigger
    // needed.
    c.AddTransition("Appear", "Shown").ExitTime(1);
    c.AddTransition("Shown", "Hidden").When("Hide");
    animator->BindFloat("alpha", [this](float a) { alpha = a; });
    animator->stateEntered.AddListener([this](const std::string& s) { heard.push_back("enter " + s); });
    animator->stateExited.AddListener([this](const std::string& s) { heard.push_back("exit " + s); });
  }
  Animator* animator = nullptr;
  // No clip here produces -1, so any other reading shows that the binding has written.
  float alpha = -1;
  std::vector<std::string> heard;
};

TEST(AnimatorStates, TriggersAndExitTimesMoveThroughTheStatesWithNotifications) {
  TestWorld world;
  ControlsRig rig(world);
  world.Step(3, kDt);
  EXPECT_EQ(rig.animator->GetCurrentStateInfo().name, "Hidden");
  EXPECT_FLOAT_EQ(rig.alpha, 0);
  rig.animator->SetTrigger("Show");
  world.Step(1, kDt);
  EXPECT_EQ(rig.animator->GetCurrentStateInfo().name, "Appear");
  EXPECT_FALSE(rig.animator->IsTriggerSet("Show"));  // used up by the transition
  world.Step(3, kDt);
  // The step that took the trigger left Appear at time 0, so three more steps reach 0.3 s of 0.5
  // s, which is 0.6.
  EXPECT_NEAR(rig.alpha, 0.6f, 1e-3f);
  world.Step(3, kDt);
  EXPECT_EQ(rig.animator->GetCurrentStateInfo().name, "Shown");
  EXPECT_FLOAT_EQ(rig.alpha, 1);
  rig.animator->SetTrigger("Hide");
  world.Step(1, kDt);
  // With no blend, the old state's exit is heard before the new state's enter. The default state
  // also announces its entry.
  EXPECT_EQ(rig.heard, (std::vector<std::string>{"enter Hidden", "exit Hidden", "enter Appear", "exit Appear",
                                                 "enter Shown", "exit Shown", "enter Hidden"}));
}

TEST(AnimatorStates, AnUnusedTriggerStaysSetUntilResetAndUnknownNamesAreReported) {
  TestWorld world;
  ControlsRig rig(world);
  world.Step(1, kDt);
  rig.animator->SetTrigger("Hide");  // nothing leaves Hidden on Hide
  world.Step(5, kDt);
  EXPECT_TRUE(rig.animator->IsTriggerSet("Hide"));
  // A trigger left set would be used as soon as Shown was reached, so a stale one has to be
  // cleared by hand.
  rig.animator->ResetTrigger("Hide");
  EXPECT_FALSE(rig.animator->IsTriggerSet("Hide"));
  // Unknown names are logged and otherwise ignored: the animator stays in its current state.
  rig.animator->SetTrigger("Nope");
  rig.animator->Play("Nowhere");
  EXPECT_TRUE(world.log().Contains("no parameter \"Nope\""));
  EXPECT_TRUE(world.log().Contains("no state \"Nowhere\""));
  EXPECT_EQ(rig.animator->GetCurrentStateInfo().name, "Hidden");
}

TEST(AnimatorStates, ConditionsOnBoolsFloatsAndIntegersAllHaveToHold) {
  TestWorld world;
  GameObject* go = GameObject::Create("a");
  auto* a = go->AddComponent<Animator>();
  auto& c = a->controller();
  c.AddParameter("grounded", AnimatorParameterType::Bool);
  c.AddParameter("speed", AnimatorParameterType::Float);
  c.AddParameter("gear", AnimatorParameterType::Int);
  c.AddState("Idle");
  c.AddState("Drive");
  // Chained conditions are joined by "and". Speed 5 passes the test for above 1, but the move
  // waits until gear differs from 0.
  c.AddTransition("Idle", "Drive")
      .When("grounded")
      .When("speed", ConditionMode::Greater, 1)
      .When("gear", ConditionMode::NotEqual, 0);
  world.Step(1, kDt);
  a->SetBool("grounded", true);
  a->SetFloat("speed", 5);
  world.Step(1, kDt);
  EXPECT_EQ(a->GetCurrentStateInfo().name, "Idle");  // gear is still 0
  a->SetInteger("gear", 2);
  world.Step(1, kDt);
  EXPECT_EQ(a->GetCurrentStateInfo().name, "Drive");
}

TEST(AnimatorStates, BlendedTransitionsMixBothClipsAndLeaveTheSourceAtTheirEnd) {
  TestWorld world;
  GameObject* go = GameObject::Create("a");
  auto* a = go->AddComponent<Animator>();
  auto& c = a->controller();
  c.AddParameter("go", AnimatorParameterType::Trigger);
  c.AddState("Low", Clip("low", 0, 0, 1, true));
  c.AddState("High", Clip("high", 10, 10, 1, true));
  // The blend lasts four steps. Both clips are constant, so the mixed value shows the blend weight
  // directly.
  c.AddTransition("Low", "High").When("go").Duration(0.4f);
  float alpha = -1;
  a->BindFloat("alpha", [&](float v) { alpha = v; });
  std::vector<std::string> exits;
  a->stateExited.AddListener([&](const std::string& s) { exits.push_back(s); });
  world.Step(1, kDt);
  a->SetTrigger("go");
  world.Step(1, kDt);
  EXPECT_TRUE(a->IsInTransition());
  world.Step(1, kDt);
  // The trigger step starts the blend at 0, and the next one brings it to 0.1 s of 0.4 s: 0 × 0.75
  // + 10 × 0.25 = 2.5. The source has not exited yet, as it still contributes.
  EXPECT_NEAR(alpha, 2.5f, 1e-3f);  // a quarter into the blend
  EXPECT_TRUE(exits.empty());
  world.Step(3, kDt);
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_EQ(exits, (std::vector<std::string>{"Low"}));
  EXPECT_FLOAT_EQ(alpha, 10);
}

// Leaves its state by restoring the camera, as an intro flight's behaviour does.
struct IntroBehaviour : StateMachineBehaviour {
  // Points at the test's own counter, which the behaviour does not own. The test reads it to see
  // how often the exit ran.
  int* exits;
  explicit IntroBehaviour(int* e) : exits(e) {}
  void OnStateExit(Animator& animator, const AnimatorStateInfo& state) override { ++*exits; }
};

TEST(AnimatorStates, AnIntroFlightDrivesTheTransformFiresItsEventAndTellsItsBehaviourOnExit) {
  TestWorld world;
  GameObject* cam = GameObject::Create("cinematic");
  auto* a = cam->AddComponent<Animator>();
  a->BindTransform();
  auto clip = std::make_shared<AnimationClip>();
  // The three curves are x, y and z in that order; x runs from 0 to 20 over 2 s while y holds 3.
  clip->SetCurve("localPosition", AnimationCurve::Linear(0, 0, 2, 20), AnimationCurve::Constant(0, 2, 3),
                 AnimationCurve::Linear(0, -10, 2, 10));
  std::vector<std::string> events;
  clip->AddEvent({1, "midway", [&] { events.push_back("callback"); }});
  a->animationEvent.AddListener([&](const std::string& e) { events.push_back(e); });
  auto& c = a->controller();
  c.AddParameter("EndRace", AnimatorParameterType::Trigger);
  int exits = 0;
  c.AddState("Intro", clip).AddBehaviour<IntroBehaviour>(&exits);
  c.AddState("Follow");
  c.AddTransition("Intro", "Follow").ExitTime(1);
  world.Step(10, kDt);
  // Ten steps make 1 s, half of the clip, so x is 10. The event placed at 1 s has fired by then,
  // its own callback ahead of the general listener.
  EXPECT_NEAR(cam->transform().localPosition().x, 10, 1e-3f);
  EXPECT_NEAR(cam->transform().localPosition().y, 3, 1e-3f);
  EXPECT_EQ(events, (std::vector<std::string>{"callback", "midway"}));
  EXPECT_EQ(exits, 0);
  // Eleven more steps bring the total to 2.1 s, just past the clip's end, so the exit time is met
  // and the behaviour is told once.
  world.Step(11, kDt);
  EXPECT_EQ(a->GetCurrentStateInfo().name, "Follow");
  EXPECT_EQ(exits, 1);
}

TEST(AnimatorStates, LoopingClipsWrapAndFireTheirEventsEveryLoop) {
  TestWorld world;
  GameObject* go = GameObject::Create("blink");
  auto* a = go->AddComponent<Animator>();
  auto clip = Clip("blink", 0, 1, 1, true);
  clip->AddEvent({0.5f, "half", {}});
  a->controller().AddState("Blink", clip);
  int halves = 0;
  float alpha = 0;
  a->animationEvent.AddListener([&](const std::string&) { ++halves; });
  a->BindFloat("alpha", [&](float v) { alpha = v; });
  world.Step(26, kDt);
  // In 2.6 s the event at 0.5 s is passed at 0.5, 1.5 and 2.5. The sampled value wraps to 0.6,
  // while the normalized time keeps counting whole loops.
  EXPECT_EQ(halves, 3);
  EXPECT_NEAR(alpha, 0.6f, 1e-3f);
  EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 2.6f, 1e-3f);
}

TEST(AnimatorStates, PausedGameTimeHoldsTheAnimatorUnlessItRunsInRealTime) {
  TestWorld world;
  ControlsRig game(world), menu(world);
  menu.animator->unscaledTime = true;
  world.Step(1, kDt);
  game.animator->SetTrigger("Show");
  menu.animator->SetTrigger("Show");
  Time::SetTimeScale(0);
  // Real time still moves the menu: one step takes the trigger and three more reach 0.3 s of 0.5
  // s, so alpha is about 0.6. The game rig does not advance and keeps its 0.
  world.Step(4, kDt);
  EXPECT_FLOAT_EQ(game.alpha, 0);
  EXPECT_GT(menu.alpha, 0.5f);
  // The time scale is global, so it is put back before the test ends.
  Time::SetTimeScale(1);
}

TEST(AnimatorStates, PlayJumpsAndReenablingStartsOverFromTheDefaultState) {
  TestWorld world;
  ControlsRig rig(world);
  world.Step(1, kDt);
  rig.animator->Play("Shown");
  // No step comes between Play and these checks: the jump and the first sample of the new clip
  // happen inside the call.
  EXPECT_EQ(rig.animator->GetCurrentStateInfo().name, "Shown");
  EXPECT_FLOAT_EQ(rig.alpha, 1);
  rig.animator->gameObject().SetActive(false);
  rig.animator->gameObject().SetActive(true);
  world.Step(1, kDt);
  EXPECT_EQ(rig.animator->GetCurrentStateInfo().name, "Hidden");
}

TEST(AnimatorStates, ANotificationMayDestroyTheAnimatorsObject) {
  TestWorld world;
  ControlsRig rig(world);
  Ref<GameObject> obj(&rig.animator->gameObject());
  // The object is destroyed in the middle of the animator's own transition, so the animator must
  // not touch its members after such a notification. The second step below also runs with the
  // object gone.
  rig.animator->stateExited.AddListener([&](const std::string&) { DestroyImmediate(obj.get()); });
  world.Step(1, kDt);
  rig.animator->SetTrigger("Show");
  world.Step(2, kDt);
  // The raw animator pointer in the rig is dangling by now; the Ref can still be asked, and reads
  // as empty.
  EXPECT_FALSE(obj);
}

}  // namespace
}  // namespace kestrova
