#pragma once
// Scenes are builders registered by name. A load builds the objects, replacing the loaded
// scenes or added to them, at once or as an asynchronous operation.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/event.h"

namespace kestrova {

class GameObject;
class Engine;

enum class LoadSceneMode { Single, Additive };

class Scene {
 public:
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class SceneManager;
  std::string name_;
  int handle_ = 0;
  bool loaded_ = false;
  bool persistent_ = false;
};

// Handed to a scene's build function on the main thread.
class SceneBuild {
 public:
  Scene& scene() const { return *scene_; }
  // What the scene's prepare function returned on the worker thread (null without one).
  template <class T>
  std::shared_ptr<T> data() const {
    return std::static_pointer_cast<T>(data_);
  }
  // Work that creates objects. An asynchronous load spreads the steps over frames.
  void AddStep(std::function<void()> step) { steps_.push_back(std::move(step)); }

 private:
  friend class SceneManager;
  Scene* scene_ = nullptr;
  std::shared_ptr<void> data_;
  std::vector<std::function<void()>> steps_;
};

struct SceneDefinition {
  // Worker thread: reads and parses files; must not touch the engine. Optional.
  std::function<std::shared_ptr<void>()> prepare;
  // Main thread: creates the objects, directly or through steps.
  std::function<void(SceneBuild&)> build;
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }  // rises monotonically to 1
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  Scene* scene() const { return scene_; }
  Event<AsyncOperation&> completed;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
  Scene* scene_ = nullptr;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  void RegisterScene(std::string name, SceneDefinition definition);
  bool HasScene(std::string_view name) const;

  // Outside a frame the load happens at once; inside a frame it completes at the end of the
  // frame (so the caller's own scene is not torn down under it). Returns null for an unknown name.
  Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

  Scene* GetActiveScene() const { return active_; }
  bool SetActiveScene(Scene* scene);
  Scene* GetSceneByName(std::string_view name) const;  // a loaded or loading scene
  int sceneCount() const;                              // loaded scenes, without the persistent one
  Scene* GetSceneAt(int index) const;
  Scene& persistentScene() { return *persistent_; }
  void MoveToPersistent(GameObject* root);

  Event<Scene&, LoadSceneMode> sceneLoaded;
  Event<Scene&> sceneUnloaded;
  Event<Scene*, Scene*> activeSceneChanged;  // previous, new

  // The scene new objects go to: the one being built, else the active one.
  Scene* SceneForNewObjects() const;
  // Called by the engine at the end of each frame.
  void Advance();

 private:
  struct Pending;
  Scene* CreateScene(std::string_view name);
  void StartBuild(Pending& p);
  void RunSteps(Pending& p, bool all);
  void Finish(Pending& p);
  void Unload(Scene* scene);
  void Fail(const std::shared_ptr<AsyncOperation>& op, std::string message);

  Engine& engine_;
  std::vector<std::pair<std::string, SceneDefinition>> definitions_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistentHolder_;
  Scene* persistent_ = nullptr;
  Scene* active_ = nullptr;
  Scene* building_ = nullptr;
  std::vector<std::unique_ptr<Pending>> pending_;
  int nextHandle_ = 1;
};

}  // namespace kestrova
