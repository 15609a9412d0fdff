/*
 * Drives top-level tweens once per frame. Add queues a core, and Update moves queued cores not
 * made in this frame to the active list and steps each through Advance. Cores that were killed or
 * placed in a sequence are dropped from the lists.
 */
#include "platform/tween/tween_runner.h"

#include "platform/scheduling.h"

namespace kestrova::detail {

namespace {
thread_local Ref<TweenRunner> runner;
}

TweenRunner& TweenRunner::Get() {
  if (TweenRunner* r = runner.get()) return *r;
  GameObject* go = GameObject::Create("[Tweens]");
  DontDestroyOnLoad(go);
  TweenRunner* r = go->AddComponent<TweenRunner>();
  runner = r;
  return *r;
}

void TweenRunner::Add(CorePtr core) {
  Engine* engine = Engine::TryCurrent();
  core->madeInFrame = engine && engine->inFrame() ? Time::frameCount() : -1;
  added_.push_back(std::move(core));
}

void TweenRunner::Advance(TweenCore& core) {
  if (core.killed || core.parent) return;
  // Checked before `playing`, so a paused tween is also killed once its target has gone; it is not
  // completed, but onKill runs.
  if (core.targetGone()) {
    core.Kill(false);
    return;
  }
  if (!core.playing || core.complete) return;
  float dt = core.unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
  core.GotoElapsed(core.elapsed + dt);
  if (core.complete && !core.killed) {
    // Without autoKill the finished core stays in the list, ready for Restart.
    if (core.autoKill)
      core.Kill(false);
    else
      core.playing = false;
  }
}

void TweenRunner::Update() {
  long long frame = Time::frameCount();
  std::vector<CorePtr> waiting;
  for (CorePtr& c : added_) {
    if (c->killed || c->parent) continue;
    if (c->madeInFrame == frame)
      waiting.push_back(std::move(c));
    else
      active_.push_back(std::move(c));
  }
  added_ = std::move(waiting);
  // Tweens made or killed by callbacks during the walk are picked up or dropped afterwards.
  std::vector<CorePtr> walk = active_;
  for (const CorePtr& core : walk) Advance(*core);
  std::erase_if(active_, [](const CorePtr& c) { return c->killed || c->parent; });
}

void TweenRunner::OnDestroy() {
  for (auto* list : {&active_, &added_})
    for (const CorePtr& c : *list) {
      // Set directly instead of through Kill, so no onKill callback runs during teardown; handles
      // held elsewhere then read as inactive.
      c->killed = true;
      c->ReleaseCallbacks();
    }
  active_.clear();
  added_.clear();
}

std::vector<CorePtr> TweenRunner::Live() const {
  std::vector<CorePtr> out;
  for (auto* list : {&active_, &added_})
    for (const CorePtr& c : *list)
      if (!c->killed && !c->parent) out.push_back(c);
  return out;
}

}  // namespace kestrova::detail
