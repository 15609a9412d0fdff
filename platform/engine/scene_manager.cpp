/*
 * Keeps the list of scenes and carries out requests to load and unload them. Requests go into one
 * queue that Advance works through from the front: a load reads its data, runs its builder and
 * then its build steps, and Finish wakes the objects made on the way and announces the scene.
 * While a builder or step runs, building_ directs new objects into the scene under construction
 * instead of the active one. A load asked for outside a frame skips the queue and completes before
 * the call returns.
 */
#include "platform/engine/scene_manager.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/threads/main_thread.h"
#include "platform/threads/worker_pool.h"

namespace kestrova {
namespace {
// How many build steps of an asynchronous load one frame runs. A count, never a time: what has
// loaded by a given frame must not depend on how busy the machine is, or the same race would
// score differently (a step is one sizeable piece of a scene, a frame's worth of work).
constexpr std::size_t kStepsPerFrame = 1;
}  // namespace

// One request. An unload uses only op, scene and the unload flag; its definition stays null.
struct SceneManager::Pending {
  std::shared_ptr<AsyncOperation> op;
  const SceneDefinition* definition = nullptr;
  Scene* scene = nullptr;
  LoadSceneMode mode = LoadSceneMode::Single;
  bool unload = false;
  bool async = false;
  // Shared with the worker so that a finished parse can be handed over safely.
  struct Prepared {
    // Written on the main thread together with data and error, so Advance can read all three
    // without a lock.
    bool ready = false;
    std::shared_ptr<void> data;
    std::string error;
  };
  std::shared_ptr<Prepared> prepared;
  bool prepareStarted = false;
  bool built = false;
  SceneBuild build;
  std::size_t nextStep = 0;
  // Reopened for the builder and for each run of steps; its objects stay asleep until Finish wakes
  // the set.
  Engine::ConstructionSet objects;
};

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (GameObject* go : Engine::Current().LiveObjects())
    if (go->scene() == this && !go->transform().parent()) out.push_back(go);
  return out;
}

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
  // Held outside scenes_, so lookups, sceneCount and the unloading done by a Single load never
  // reach it.
  persistentHolder_ = std::make_unique<Scene>();
  persistent_ = persistentHolder_.get();
  persistent_->name_ = "DontDestroyOnLoad";
  persistent_->handle_ = -1;
  persistent_->loaded_ = true;
  persistent_->persistent_ = true;
  // Objects made before any load live in an untitled scene, as in an empty game.
  active_ = CreateScene("");
  active_->loaded_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(std::string name, SceneDefinition definition) {
  // Registering a name again replaces its definition, so names stay unique.
  for (auto& [n, d] : definitions_)
    if (n == name) {
      d = std::move(definition);
      return;
    }
  definitions_.emplace_back(std::move(name), std::move(definition));
}

bool SceneManager::HasScene(std::string_view name) const {
  return std::any_of(definitions_.begin(), definitions_.end(), [&](const auto& d) { return d.first == name; });
}

Scene* SceneManager::CreateScene(std::string_view name) {
  auto s = std::make_unique<Scene>();
  s->name_ = std::string(name);
  s->handle_ = nextHandle_++;
  scenes_.push_back(std::move(s));
  return scenes_.back().get();
}

// Also finds a scene that is still loading; among scenes of the same name the oldest wins.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

int SceneManager::sceneCount() const {
  return static_cast<int>(std::count_if(scenes_.begin(), scenes_.end(), [](const auto& s) { return s->loaded_; }));
}

Scene* SceneManager::GetSceneAt(int index) const {
  // The index counts loaded scenes only, since it is lowered only when loaded_ holds. With A still
  // loading and B and C loaded, index 1 passes over A, drops to 0 at B and returns C.
  for (const auto& s : scenes_)
    if (s->loaded_ && index-- == 0) return s.get();
  return nullptr;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->loaded_ || scene->persistent_) return false;
  if (scene == active_) return true;
  Scene* previous = active_;
  // Set before the event, so listeners already see the new active scene.
  active_ = scene;
  activeSceneChanged.Invoke(previous, scene);
  return true;
}

Scene* SceneManager::SceneForNewObjects() const { return building_ ? building_ : active_; }

void SceneManager::MoveToPersistent(GameObject* root) { root->transform().SetSceneOfTree(persistent_); }

// The operation completes inside the call that failed. When LoadSceneAsync returns a failed
// operation, completed has already been invoked, so the caller must check failed() instead of
// adding a listener.
void SceneManager::Fail(const std::shared_ptr<AsyncOperation>& op, std::string message) {
  Log::Error(message);
  op->failed_ = true;
  op->error_ = std::move(message);
  op->done_ = true;
  op->progress_ = 1.0f;
  op->completed.Invoke(*op);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  auto it = std::find_if(definitions_.begin(), definitions_.end(), [&](const auto& d) { return d.first == name; });
  if (it == definitions_.end()) {
    Fail(op, "Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
    return op;
  }
  auto p = std::make_unique<Pending>();
  p->op = op;
  p->definition = &it->second;
  // The scene exists from the request on but does not count as loaded until Finish.
  p->scene = CreateScene(name);
  p->mode = mode;
  p->async = true;
  op->scene_ = p->scene;
  pending_.push_back(std::move(p));
  return op;
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  auto op = LoadSceneAsync(name, mode);
  if (op->failed()) return nullptr;
  Pending& p = *pending_.back();
  p.async = false;
  // Inside a frame the request stays queued, and the returned scene is not loaded until Advance
  // reaches it. Outside a frame it is taken off the back and run at once, ahead of requests queued
  // earlier.
  if (!engine_.inFrame()) {
    std::unique_ptr<Pending> owned = std::move(pending_.back());
    pending_.pop_back();
    if (owned->definition->prepare) {
      owned->prepared = std::make_shared<Pending::Prepared>();
      owned->prepared->data = owned->definition->prepare();
      owned->prepared->ready = true;
    }
    StartBuild(*owned);
    RunSteps(*owned, true);
    Finish(*owned);
  }
  return op->scene();
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  return UnloadSceneAsync(GetSceneByName(name));
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  auto op = std::make_shared<AsyncOperation>();
  if (!scene || !scene->loaded_ || scene->persistent_) {
    Fail(op, "Scene to unload is not loaded");
    return op;
  }
  auto p = std::make_unique<Pending>();
  p->op = op;
  p->scene = scene;
  p->unload = true;
  op->scene_ = scene;
  pending_.push_back(std::move(p));
  return op;
}

void SceneManager::StartBuild(Pending& p) {
  p.built = true;
  p.build.scene_ = p.scene;
  if (p.prepared) p.build.data_ = p.prepared->data;
  engine_.BeginConstruction(p.objects);
  building_ = p.scene;
  if (p.definition->build) p.definition->build(p.build);
  building_ = nullptr;
  // Closes the set without waking it, so Awake does not run on a half-built scene.
  engine_.SuspendConstruction();
}

void SceneManager::RunSteps(Pending& p, bool all) {
  engine_.BeginConstruction(p.objects);
  building_ = p.scene;
  // The size is read again on every pass, so steps added by a step are run too.
  for (std::size_t ran = 0; p.nextStep < p.build.steps_.size() && (all || ran < kStepsPerFrame); ++ran) {
    // Moved out first: a step may add further steps.
    auto step = std::move(p.build.steps_[p.nextStep]);
    ++p.nextStep;
    step();
  }
  building_ = nullptr;
  engine_.SuspendConstruction();
  std::size_t total = p.build.steps_.size();
  float fraction = total == 0 ? 1.0f : static_cast<float>(p.nextStep) / static_cast<float>(total);
  // Steps fill the range from 0.3 to 0.95: one of four gives 0.3 + 0.65 * 0.25 = 0.4625. Steps
  // added later shrink the fraction, and the maximum keeps progress from falling.
  p.op->progress_ = std::max(p.op->progress_, 0.3f + 0.65f * fraction);
}

void SceneManager::Finish(Pending& p) {
  if (p.mode == LoadSceneMode::Single) {
    // Collected first because Unload erases from scenes_. The new scene is not marked loaded yet,
    // so Unload cannot pick it as the next active scene.
    std::vector<Scene*> others;
    for (auto& s : scenes_)
      if (s.get() != p.scene && s->loaded_) others.push_back(s.get());
    for (Scene* s : others) Unload(s);
  }
  // Must precede SetActiveScene, which refuses a scene that is not loaded, and lets Awake see its
  // scene as loaded.
  p.scene->loaded_ = true;
  engine_.WakeConstruction(p.objects);
  engine_.MarkSceneLoaded();
  if (p.mode == LoadSceneMode::Single || !active_ || !active_->loaded_) SetActiveScene(p.scene);
  p.op->progress_ = 1.0f;
  p.op->done_ = true;
  sceneLoaded.Invoke(*p.scene, p.mode);
  p.op->completed.Invoke(*p.op);
}

void SceneManager::Unload(Scene* scene) {
  engine_.DestroySceneObjects(scene);
  scene->loaded_ = false;
  if (active_ == scene) {
    Scene* next = nullptr;
    // The last match wins, so the most recently created loaded scene takes over. If none is left,
    // active_ becomes null and no change is announced.
    for (auto& s : scenes_)
      if (s->loaded_ && s.get() != scene) next = s.get();
    active_ = next;
    if (next) activeSceneChanged.Invoke(scene, next);
  }
  sceneUnloaded.Invoke(*scene);
  // Erased last because both events hand the scene to their listeners; pointers to it are invalid
  // from here on.
  std::erase_if(scenes_, [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
}

void SceneManager::Advance() {
  // Loads run one after the other, in the order they were asked for.
  while (!pending_.empty()) {
    Pending& p = *pending_.front();
    if (p.unload) {
      // Copied out because erasing the entry destroys p.
      auto op = p.op;
      Scene* scene = p.scene;
      pending_.erase(pending_.begin());
      if (scene->loaded_) Unload(scene);
      op->progress_ = 1.0f;
      op->done_ = true;
      op->completed.Invoke(*op);
      continue;
    }
    if (p.async && p.definition->prepare && !p.prepareStarted) {
      p.prepareStarted = true;
      p.prepared = std::make_shared<Pending::Prepared>();
      // The worker gets its own copies and never touches the Pending or the Scene. The result is
      // posted back, so Prepared is filled in on the main thread.
      auto prepared = p.prepared;
      auto prepare = p.definition->prepare;
      std::string name = p.scene->name();
      WorkerPool::Shared().Submit([prepared, prepare, name] {
        std::shared_ptr<void> data;
        std::string error;
        try {
          data = prepare();
        } catch (const std::exception& e) {
          error = "Scene '" + name + "' failed to load its data: " + e.what();
        }
        MainThread::Post([prepared, data, error] {
          prepared->data = data;
          prepared->error = error;
          prepared->ready = true;
        });
      });
      p.op->progress_ = 0.05f;
      return;
    }
    // Waiting here also holds back the requests queued behind this one.
    if (p.prepared && !p.prepared->ready) return;
    if (p.prepared && !p.prepared->error.empty()) {
      std::unique_ptr<Pending> owned = std::move(pending_.front());
      pending_.erase(pending_.begin());
      // The scene never became loaded, so it is dropped without sceneUnloaded.
      scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                                   [&](const std::unique_ptr<Scene>& s) { return s.get() == owned->scene; }),
                    scenes_.end());
      Fail(owned->op, owned->prepared->error);
      continue;
    }
    if (!p.prepared && p.definition->prepare) {
      // A synchronous load reads its data on the main thread.
      p.prepared = std::make_shared<Pending::Prepared>();
      p.prepared->data = p.definition->prepare();
      p.prepared->ready = true;
    }
    if (!p.built) {
      StartBuild(p);
      p.op->progress_ = std::max(p.op->progress_, 0.3f);
      // The builder takes up this call and the steps start with the next. An asynchronous load
      // with three steps and no data to read builds in the first call, runs one step in each of
      // the next three and finishes in the fourth. Without steps it finishes at once.
      if (p.async && !p.build.steps_.empty()) return;
    }
    RunSteps(p, !p.async);
    if (p.nextStep < p.build.steps_.size()) return;
    // Leaves the queue before Finish invokes listeners; a load they request is taken up by this
    // same loop.
    std::unique_ptr<Pending> owned = std::move(pending_.front());
    pending_.erase(pending_.begin());
    Finish(*owned);
  }
}

}  // namespace kestrova
