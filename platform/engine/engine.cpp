/*
 * Owns the game objects and drives them through frames. New components enter the phase lists and
 * the start queue, wake when their object is active and fully built, and receive updates only
 * after Start. Destruction runs callbacks and empties list slots at once, but memory is kept until
 * Compact at the end of Tick, so loops and raw pointers inside a frame stay valid. Tick fixes the
 * order: clock, fixed steps, input, updates, tasks, drawing, destruction, scene changes,
 * compaction.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/scheduler.h"
#include "platform/log/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova {
namespace {
Engine* g_current = nullptr;
std::atomic<std::uint64_t> g_nextInstanceId{1};
}  // namespace

// The liveness block is shared, so a holder can still read alive after the object's memory is
// gone.
Object::Object() : liveness_(std::make_shared<Liveness>()), id_(g_nextInstanceId++) {}
Object::~Object() { liveness_->alive = false; }

Engine::Engine() {
  if (g_current) Log::Error("a second engine was created; the newest one is current");
  g_current = this;
  scheduler_ = std::make_unique<Scheduler>(clock_);
  scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
  tearingDown_ = true;
  // By index: an OnDestroy may still create objects, which are torn down in turn.
  for (std::size_t i = 0; i < owned_.size(); ++i)
    if (owned_[i] && !owned_[i]->destroyed_ && !owned_[i]->transform().parent()) DestroyNow(owned_[i].get());
  // Picks up objects that still have a parent but were not reached through it.
  for (std::size_t i = 0; i < owned_.size(); ++i)
    if (owned_[i] && !owned_[i]->destroyed_) DestroyNow(owned_[i].get());
  // Freed only after the destroys above, because Unregister and DestroyTree call the scheduler.
  scheduler_.reset();
  componentGraveyard_.clear();
  graveyard_.clear();
  owned_.clear();
  scenes_.reset();
  MainThread::Clear();
  // An older engine that dies after a newer one was created must leave the newer one current.
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() { return *g_current; }
Engine* Engine::TryCurrent() { return g_current; }

void Engine::AddSystem(EngineSystem* system) { systems_.push_back(system); }
void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems_, system); }

std::vector<GameObject*> Engine::LiveObjects() const {
  std::vector<GameObject*> out;
  out.reserve(owned_.size());
  for (const auto& o : owned_)
    if (o && !o->destroyed_) out.push_back(o.get());
  return out;
}

GameObject* Engine::NewObject(std::string name) {
  auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  GameObject* raw = go.get();
  raw->scene_ = scenes_->SceneForNewObjects();
  // DestroyTree finds the owning pointer through this index, so Compact must update it whenever it
  // moves an entry.
  raw->slot_ = static_cast<int>(owned_.size());
  owned_.push_back(std::move(go));
  ++liveObjects_;
  if (!constructions_.empty()) {
    raw->constructing_ = true;
    constructions_.back()->objects.emplace_back(raw);
  }
  return raw;
}

void Engine::BeginConstruction(ConstructionSet& set) { constructions_.push_back(&set); }

// Takes the innermost set off the stack without waking it; its objects stay marked as constructing
// until the set reaches WakeConstruction.
void Engine::SuspendConstruction() {
  if (!constructions_.empty()) constructions_.pop_back();
}

void Engine::EndConstruction() {
  if (constructions_.empty()) return;
  ConstructionSet* done = constructions_.back();
  constructions_.pop_back();
  if (!constructions_.empty()) {
    // A nested template wakes with the outer one, once all of it is authored.
    auto& outer = constructions_.back()->objects;
    outer.insert(outer.end(), done->objects.begin(), done->objects.end());
    return;
  }
  WakeConstruction(*done);
}

void Engine::WakeConstruction(ConstructionSet& set) {
  // All flags are cleared before the first Awake, so an Awake that touches another object of the
  // set finds it ready. The second loop checks each reference again, as an earlier Awake may have
  // destroyed its object.
  for (auto& ref : set.objects)
    if (GameObject* go = ref.get()) go->constructing_ = false;
  for (auto& ref : set.objects)
    if (GameObject* go = ref.get(); go && go->activeInHierarchy_) AwakeAndEnable(*go);
  set.objects.clear();
}

void Engine::AwakeAndEnable(GameObject& go) {
  std::shared_ptr<Liveness> life = go.liveness();
  // The count is fixed up front: a component added by an Awake here is woken by OnAttached, and
  // visiting it again would enable it twice.
  std::size_t n = go.components_.size();
  for (std::size_t i = 0; i < n && life->alive && go.activeInHierarchy_; ++i) {
    Component* c = go.components_[i].get();
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
      if (c->destroyed_ || !life->alive || !go.activeInHierarchy_) continue;
    }
    if (c->enabled_) c->OnEnable();
  }
}

void Engine::OnAttached(Component* c, unsigned char phases) {
  GameObject& go = *c->gameObject_;
  c->phases_ = phases;
  // Bit p selects list p: phases 5 registers for FixedUpdate (0) and LateUpdate (2) but not Update
  // (1).
  for (int p = 0; p < 3; ++p)
    if (phases & (1 << p)) {
      c->slot_[p] = static_cast<int>(phaseLists_[p].size());
      phaseLists_[p].push_back(c);
    }
  c->startQueued_ = true;
  pendingStart_.push_back(c);
  // The component is already registered and queued for Start; its Awake follows when construction
  // ends or the object is activated.
  if (go.constructing_ || !go.activeInHierarchy_) return;
  c->awoken_ = true;
  c->Awake();
  if (!c->destroyed_ && c->enabled_ && go.activeInHierarchy_) c->OnEnable();
}

void Engine::OnActivated(GameObject& go) {
  if (!go.constructing_) AwakeAndEnable(go);
}

void Engine::OnDeactivated(GameObject& go) {
  std::shared_ptr<Liveness> life = go.liveness();
  std::size_t n = go.components_.size();
  for (std::size_t i = 0; i < n && life->alive; ++i) {
    Component* c = go.components_[i].get();
    if (!c->destroyed_ && c->awoken_ && c->enabled_) c->OnDisable();
  }
  scheduler_->StopAllOn(&go);
}

void Engine::EnableComponent(Component* c, bool value) {
  if (c->enabled_ == value || c->destroyed_) return;
  c->enabled_ = value;
  GameObject& go = *c->gameObject_;
  // Only the flag changes here; AwakeAndEnable reads it when the object becomes active.
  if (!go.activeInHierarchy_ || go.constructing_) return;
  if (value) {
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (!c->destroyed_ && c->enabled_) c->OnEnable();
  } else if (c->awoken_) {
    c->OnDisable();
  }
}

void Engine::Unregister(Component* c) {
  for (int p = 0; p < 3; ++p)
    if (c->slot_[p] >= 0) {
      // Nulled rather than erased, so a Dispatch in progress keeps its indices. Compact closes the
      // gap later.
      phaseLists_[p][c->slot_[p]] = nullptr;
      c->slot_[p] = -1;
    }
  scheduler_->StopAllOf(c);
  scheduler_->CancelInvokes(c);
  needsCompaction_ = true;
}

void Engine::DestroyNow(Component* c) {
  if (!c || c->destroyed_) return;
  GameObject& go = *c->gameObject_;
  // Set before the callbacks, so one that destroys this component again returns at the guard
  // above.
  c->destroyed_ = true;
  if (go.activeInHierarchy_ && c->awoken_ && c->enabled_) c->OnDisable();
  if (c->awoken_) c->OnDestroy();
  c->MarkDestroyed();
  Unregister(c);
}

void Engine::DestroyNow(GameObject* go) {
  if (!go || go->destroyed_) return;
  // Only the top object is detached from its parent, since everything below it goes too. Its
  // transform is still readable after DestroyTree because the graveyard holds the object.
  Transform* parent = go->transform_.parent();
  DestroyTree(go);
  if (parent) parent->RemoveChild(&go->transform_);
}

void Engine::DestroyTree(GameObject* go) {
  go->destroyed_ = true;
  const bool wasActive = go->activeInHierarchy_;
  std::size_t n = go->components_.size();
  if (wasActive)
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = go->components_[i].get();
      if (!c->destroyed_ && c->awoken_ && c->enabled_) c->OnDisable();
    }
  // The size is read anew each time, unlike in the OnDisable loop, so components added by an
  // OnDestroy are destroyed as well.
  for (std::size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    c->MarkDestroyed();
    Unregister(c);
  }
  scheduler_->StopAllOn(go);
  // Copied because callbacks further down may change the child list.
  std::vector<Transform*> children = go->transform_.children_;
  for (Transform* child : children)
    if (!child->gameObject().destroyed_) DestroyTree(&child->gameObject());
  go->MarkDestroyed();
  --liveObjects_;
  graveyard_.push_back(std::move(owned_[go->slot_]));
  needsCompaction_ = true;
}

void Engine::QueueDestroy(GameObject* go, float delay) {
  if (!go || go->destroyed_) return;
  if (delay > 0) {
    // Due in scaled game time: a delay of 2 at time 10 falls due at 12, and later if the game is
    // paused.
    delayedDestroys_.push_back({Ref<GameObject>(go), clock_.time + delay});
    return;
  }
  if (go->destroyQueued_) return;
  go->destroyQueued_ = true;
  destroyQueue_.emplace_back(go);
}

void Engine::QueueDestroy(Component* c) {
  if (c && !c->destroyed_) componentDestroyQueue_.emplace_back(c);
}

void Engine::DestroySceneObjects(Scene* scene) {
  for (GameObject* go : scene->GetRootGameObjects()) DestroyNow(go);
}

void Engine::ProcessDestroyQueue() {
  for (auto& d : delayedDestroys_)
    if (d.target && clock_.time >= d.due) QueueDestroy(d.target.get(), 0);
  std::erase_if(delayedDestroys_, [this](const DelayedDestroy& d) { return !d.target || clock_.time >= d.due; });
  // Destroying may queue more (OnDestroy of one object destroying another): drain until empty.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Moved to a local first, since callbacks may append to the member queue while this batch
    // runs.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& c : comps)
      if (c) DestroyNow(c.get());
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& o : objs)
      if (o) DestroyNow(o.get());
  }
}

void Engine::Compact() {
  if (!needsCompaction_) return;
  needsCompaction_ = false;
  for (int p = 0; p < 3; ++p) {
    auto& list = phaseLists_[p];
    std::size_t w = 0;
    // Slides live entries down in order: [A, null, B] becomes [A, B] and B's slot changes from 2
    // to 1.
    for (std::size_t r = 0; r < list.size(); ++r)
      if (list[r]) {
        list[r]->slot_[p] = static_cast<int>(w);
        list[w++] = list[r];
      }
    list.resize(w);
  }
  // These are raw pointers, so destroyed components must leave the queue before the graveyards are
  // cleared below.
  std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
  std::size_t w = 0;
  for (std::size_t r = 0; r < owned_.size(); ++r)
    if (owned_[r]) {
      owned_[r]->slot_ = static_cast<int>(w);
      owned_[w++] = std::move(owned_[r]);
    }
  owned_.resize(w);
  for (auto& o : owned_) {
    auto& comps = o->components_;
    std::size_t k = 0;
    for (std::size_t r = 0; r < comps.size(); ++r) {
      if (comps[r]->destroyed_)
        componentGraveyard_.push_back(std::move(comps[r]));
      else
        comps[k++] = std::move(comps[r]);
    }
    comps.resize(k);
  }
  componentGraveyard_.clear();
  graveyard_.clear();
}

void Engine::FlushStarts() {
  std::vector<Component*> keep;
  // Indexed because a Start may attach components; they join the end of the queue and are handled
  // in this same pass.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (c->destroyed_) continue;
    if (c->awoken_ && c->enabled_ && c->gameObject_->activeInHierarchy_) {
      c->started_ = true;
      c->startQueued_ = false;
      c->Start();
    } else {
      keep.push_back(c);
    }
  }
  pendingStart_.swap(keep);
}

void Engine::Dispatch(int phase) {
  auto& list = phaseLists_[phase];
  // Components attached during the phase lie beyond n and wait for its next run.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
    switch (phase) {
      case 0: c->FixedUpdate(); break;
      case 1: c->Update(); break;
      default: c->LateUpdate(); break;
    }
  }
}

void Engine::RunFixedSteps() {
  const double step = clock_.fixedDeltaTime;
  if (step <= 0) return;
  // With a step of 0.02, fixedTime 1.00 and time 1.05, steps run to 1.02 and 1.04; the remaining
  // 0.01 carries over. The small tolerance keeps rounding from delaying a step that is due.
  while (clock_.fixedTime + step <= clock_.time + 1e-9) {
    clock_.fixedTime += step;
    clock_.inFixedTimeStep = true;
    FlushStarts();
    Dispatch(0);
    scheduler_->ResumeFixedStep();
    // Iterates over a copy, so a system may add or remove systems during the call.
    for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->FixedStep(clock_.fixedDeltaTime);
    clock_.inFixedTimeStep = false;
  }
}

void Engine::Tick(float dt, bool shown) {
  if (inFrame_) {
    Log::Error("Engine::Tick called from inside a frame");
    return;
  }
  // Written as a negation so that NaN becomes 0 along with negative values.
  if (!(dt >= 0)) dt = 0;
  inFrame_ = true;
  ++clock_.frameCount;
  clock_.unscaledDeltaTime = dt;
  clock_.unscaledTime += dt;
  // With fixedFrames the scale only pauses or runs: a timeScale of 0.5 counts as 1.
  const float scale = clock_.fixedFrames ? (clock_.timeScale > 0 ? 1.0f : 0.0f) : std::max(clock_.timeScale, 0.0f);
  // Capped before scaling: dt 0.5 with a maximum of 0.1 and scale 2 gives 0.2, while unscaledTime
  // advances by the full 0.5. The cap also limits how many fixed steps a long frame can cause.
  clock_.deltaTime = std::min(dt, clock_.maximumDeltaTime) * scale;
  clock_.time += clock_.deltaTime;
  // Moves a fifth of the way to the new value: from 0.010 with a delta of 0.020 it becomes 0.012.
  clock_.smoothDeltaTime = clock_.frameCount == 1
                               ? clock_.deltaTime
                               : clock_.smoothDeltaTime + (clock_.deltaTime - clock_.smoothDeltaTime) * 0.2f;

  RunFixedSteps();

  for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) s->PollInput();
  MainThread::RunPending();

  // Runs again after the fixed steps, as those, input polling or main-thread work may have created
  // components, and there may have been no fixed step at all.
  FlushStarts();
  Dispatch(1);
  scheduler_->ResumeFrame();
  scheduler_->RunInvokes();

  Dispatch(2);

  for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
    if (shown || !s->presents()) s->Draw();

  scheduler_->ResumeEndOfFrame();
  for (EngineSystem* s : std::vector<EngineSystem*>(systems_))
    if (shown || !s->presents()) s->EndFrame();

  ProcessDestroyQueue();
  scenes_->Advance();
  // Drains what the scene change queued, before Compact frees the destroyed objects.
  ProcessDestroyQueue();
  Compact();
  inFrame_ = false;
}

}  // namespace kestrova
