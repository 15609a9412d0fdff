#pragma once
// Runs frame tasks and delayed calls for the engine. Game code uses Component::StartTask and
// Component::Invoke; the awaitables of task.h register here.

#include <coroutine>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/task.h"

namespace kestrova {

class Component;
class GameObject;
struct Clock;

class Scheduler {
 public:
  explicit Scheduler(const Clock& clock);
  ~Scheduler();

  TaskId Start(Task task, Component* owner);
  void Stop(TaskId id);
  void StopAllOf(const Component* owner);
  void StopAllOn(const GameObject* object);
  bool IsRunning(TaskId id) const;
  int runningCount() const { return static_cast<int>(records_.size()); }

  void Invoke(Component* owner, std::function<void()> fn, float delay, float interval);
  void CancelInvokes(const Component* owner);
  bool IsInvoking(const Component* owner) const;

  // Engine phases.
  void ResumeFixedStep();
  void ResumeFrame();  // next-frame, timed and condition waits
  void RunInvokes();
  void ResumeEndOfFrame();

  // Awaitables. Return false when no task is running (the awaiter then goes on at once).
  bool WaitNextFrame(std::coroutine_handle<> h);
  bool WaitSeconds(std::coroutine_handle<> h, float seconds, bool realtime);
  bool WaitUntil(std::coroutine_handle<> h, std::function<bool()> predicate);
  bool WaitEndOfFrame(std::coroutine_handle<> h);
  bool WaitFixedStep(std::coroutine_handle<> h);

  static Scheduler* Current();

 private:
  struct Record;
  struct Wait {
    std::shared_ptr<Record> record;
    std::coroutine_handle<> handle;
    double due = 0;  // frame number, game time or real time, by list
  };
  struct ConditionWait : Wait {
    std::function<bool()> predicate;
  };
  // Each list has a spare of the same type, so that draining keeps capacity across frames.
  template <class W>
  struct WaitList {
    std::vector<W> waiting, spare;
  };
  struct Delayed {
    Component* owner;
    std::shared_ptr<Liveness> life;
    std::function<void()> fn;
    double due;
    float interval;  // < 0: once
    bool cancelled = false;
  };

  std::shared_ptr<Record> CurrentRecord() const;
  bool Register(WaitList<Wait>& list, std::coroutine_handle<> h, double due);
  void Resume(Wait& wait);
  template <class W, class Due>
  void Drain(WaitList<W>& list, Due due);
  void Finish(const std::shared_ptr<Record>& record);
  void StopRecord(const std::shared_ptr<Record>& record);

  const Clock& clock_;
  TaskId nextId_ = 0;
  std::unordered_map<TaskId, std::shared_ptr<Record>> records_;
  WaitList<Wait> frameWaits_, timeWaits_, realtimeWaits_, endWaits_, fixedWaits_;
  WaitList<ConditionWait> untilWaits_;
  std::vector<Delayed> delayed_;
  Record* current_ = nullptr;
};

}  // namespace kestrova
