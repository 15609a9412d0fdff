#pragma once
// The engine: owns the objects, the clocks, the task scheduler and the scenes, and runs the
// frame. Order of one Tick(dt):
//   1. fixed steps while the fixed clock is behind the game clock: FixedUpdate, tasks waiting
//      for the fixed step, the systems' physics step and its trigger/collision notifications;
//   2. input; work posted to the main thread;
//   3. Update; tasks waiting for the next frame, a time or a condition; delayed calls;
//   4. LateUpdate; 5. drawing; 6. tasks waiting for the end of the frame;
//   7. deferred destructions; scene loads and their notifications.

#include <memory>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"

namespace kestrova {

class Scheduler;

// A platform service driven by the frame (physics, input backend, renderer, sound).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void FixedStep(float dt) {}  // advance the simulation, then report its contacts
  virtual void PollInput() {}
  virtual void Draw() {}
  virtual void EndFrame() {}
  // Whether the system puts the frame on a screen: a frame that is not shown skips it.
  virtual bool presents() const { return false; }
};

class Engine {
 public:
  Engine();
  ~Engine();  // destroys every object (OnDisable/OnDestroy run)
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread's game; one exists at a time.
  static Engine& Current();
  static Engine* TryCurrent();

  // Runs one frame; dt is the real time since the previous frame in seconds. A frame not
  // `shown` runs everything but the drawing to the screen (a fast-forward's frames between
  // the shown ones). With fixed frames (Time::fixedFrames) the time scale only pauses (0) or
  // runs: each frame is then one step however fast the game is wound.
  void Tick(float dt, bool shown = true);
  bool inFrame() const { return inFrame_; }

  Clock& clock() { return clock_; }
  SceneManager& scenes() { return *scenes_; }
  Scheduler& scheduler() { return *scheduler_; }

  // Systems are not owned; remove one before destroying it.
  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);

  // Objects made while a construction set is open get Awake/OnEnable only when it is woken,
  // so that they see the values their builder authored. Templates open one for the call;
  // an asynchronous scene load opens its own for each step and wakes it when it completes.
  struct ConstructionSet {
    std::vector<Ref<GameObject>> objects;
  };
  void BeginConstruction(ConstructionSet& set);
  void SuspendConstruction();  // closes the newest set without waking it
  void EndConstruction();      // closes it and wakes it, or hands it to the outer set
  void WakeConstruction(ConstructionSet& set);

  // Every live object, in creation order.
  std::vector<GameObject*> LiveObjects() const;
  int liveObjectCount() const { return liveObjects_; }

  // Used by GameObject and Component.
  GameObject* NewObject(std::string name);
  void OnAttached(Component* c, unsigned char phases);
  void OnActivated(GameObject& go);    // became active in hierarchy
  void OnDeactivated(GameObject& go);  // became inactive in hierarchy
  void EnableComponent(Component* c, bool value);
  void QueueDestroy(GameObject* go, float delay);
  void QueueDestroy(Component* c);
  void DestroyNow(GameObject* go);
  void DestroyNow(Component* c);
  void DestroySceneObjects(Scene* scene);
  void MarkSceneLoaded() { clock_.sceneLoadTime = clock_.time; }

 private:
  struct DelayedDestroy {
    Ref<GameObject> target;
    double due;
  };
  void FlushStarts();
  void Dispatch(int phase);
  void RunFixedSteps();
  void ProcessDestroyQueue();
  void Compact();
  void Unregister(Component* c);
  void DestroyTree(GameObject* go);
  void AwakeAndEnable(GameObject& go);

  Clock clock_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<EngineSystem*> systems_;
  std::vector<std::unique_ptr<GameObject>> owned_;
  std::vector<Component*> phaseLists_[3];
  std::vector<Component*> pendingStart_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<ConstructionSet*> constructions_;
  int liveObjects_ = 0;
  bool needsCompaction_ = false;
  bool inFrame_ = false;
  bool tearingDown_ = false;
  double smoothAccumulator_ = 0;
};

}  // namespace kestrova
