/*
 * Runs coroutine tasks and delayed calls in step with the engine's frame. Starting a task gives it
 * a Record and runs it at once to its first wait, where the awaitable files the suspended handle
 * in a wait list. The engine's phases drain these lists, and Resume runs the due coroutines until
 * they wait again or end. An awaitable finds its Record through current_, which Resume sets only
 * while a task runs. Delayed calls have their own list, guarded by their owner's liveness.
 */
#include "platform/engine/scheduler.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/log/log.h"

namespace kestrova {

// Owns the outermost coroutine of one task. Wait entries share the Record, so it can outlive its
// place in records_; self is weak because a shared pointer would keep it alive for good.
struct Scheduler::Record {
  std::weak_ptr<Record> self;
  TaskId id = 0;
  Task::Handle root;
  const Component* owner = nullptr;
  const GameObject* object = nullptr;
  std::shared_ptr<Liveness> ownerLife;
  bool stopped = false;
  int running = 0;
};

// A finished subtask passes control straight to the coroutine that awaited it. A root task has no
// continuation, so the no-op handle returns to Resume, where root.done() is now true.
std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  if (auto c = h.promise().continuation) return c;
  return std::noop_coroutine();
}

// The exception ends here: the task counts as finished, and a caller awaiting it goes on as after
// a normal return.
void Task::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("task failed: ") + e.what());
  } catch (...) {
    Log::Error("task failed");
  }
}

namespace {
Scheduler& Need() {
  Scheduler* s = Scheduler::Current();
  if (!s) Log::Error("a task waited with no engine running");
  return *s;
}
}  // namespace

bool NextFrame::await_suspend(std::coroutine_handle<> h) const { return Need().WaitNextFrame(h); }
bool WaitForSeconds::await_suspend(std::coroutine_handle<> h) const { return Need().WaitSeconds(h, seconds, false); }
bool WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
  return Need().WaitSeconds(h, seconds, true);
}
bool WaitUntil::await_suspend(std::coroutine_handle<> h) const { return Need().WaitUntil(h, predicate); }
bool EndOfFrame::await_suspend(std::coroutine_handle<> h) const { return Need().WaitEndOfFrame(h); }
bool NextFixedStep::await_suspend(std::coroutine_handle<> h) const { return Need().WaitFixedStep(h); }

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {}

Scheduler::~Scheduler() {
  for (auto& [id, r] : records_)
    if (r->root) r->root.destroy();
  records_.clear();
}

Scheduler* Scheduler::Current() {
  Engine* e = Engine::TryCurrent();
  return e ? &e->scheduler() : nullptr;
}

TaskId Scheduler::Start(Task task, Component* owner) {
  if (!task.valid() || task.done()) return 0;
  auto record = std::make_shared<Record>();
  record->self = record;
  record->id = ++nextId_;
  record->root = task.Release();
  record->owner = owner;
  record->object = owner ? &owner->gameObject() : nullptr;
  record->ownerLife = owner ? owner->liveness() : nullptr;
  records_.emplace(record->id, record);
  Wait first{record, record->root, 0};
  Resume(first);
  return record->id;
}

void Scheduler::Resume(Wait& wait) {
  const std::shared_ptr<Record>& r = wait.record;
  if (r->stopped) return;
  // Saved because a running task may start another: if A starts B, current_ goes from A to B and
  // back to A.
  Record* outer = current_;
  current_ = r.get();
  ++r->running;
  wait.handle.resume();
  --r->running;
  current_ = outer;
  // The handle just resumed may be a subtask's, but only the end of the root ends the task.
  if (r->stopped || r->root.done()) Finish(r);
}

void Scheduler::Finish(const std::shared_ptr<Record>& r) {
  r->stopped = true;
  if (r->running > 0) return;  // destroyed once it is back at its wait
  if (r->root) {
    r->root.destroy();
    r->root = {};
  }
  records_.erase(r->id);
}

void Scheduler::StopRecord(const std::shared_ptr<Record>& r) { Finish(r); }

void Scheduler::Stop(TaskId id) {
  auto it = records_.find(id);
  // Finish takes a reference and erases the map entry; the copy keeps the Record alive meanwhile.
  if (it != records_.end()) StopRecord(std::shared_ptr<Record>(it->second));
}

void Scheduler::StopAllOf(const Component* owner) {
  // Collected first, because stopping a task erases from records_ and would break the loop over
  // it.
  std::vector<std::shared_ptr<Record>> hit;
  for (auto& [id, r] : records_)
    if (r->owner == owner) hit.push_back(r);
  for (auto& r : hit) StopRecord(r);
}

void Scheduler::StopAllOn(const GameObject* object) {
  std::vector<std::shared_ptr<Record>> hit;
  for (auto& [id, r] : records_)
    if (r->object == object) hit.push_back(r);
  for (auto& r : hit) StopRecord(r);
}

bool Scheduler::IsRunning(TaskId id) const { return records_.count(id) > 0; }

std::shared_ptr<Scheduler::Record> Scheduler::CurrentRecord() const {
  if (!current_) {
    Log::Error("a task awaited outside the scheduler; it goes on at once");
    return nullptr;
  }
  return current_->stopped ? nullptr : current_->self.lock();
}

bool Scheduler::Register(WaitList<Wait>& list, std::coroutine_handle<> h, double due) {
  std::shared_ptr<Record> record = CurrentRecord();
  if (!record) return false;
  list.waiting.push_back(Wait{std::move(record), h, due});
  return true;
}

bool Scheduler::WaitNextFrame(std::coroutine_handle<> h) {
  // Due only once frameCount is higher: a wait made in frame 10 resumes in frame 11.
  return Register(frameWaits_, h, static_cast<double>(clock_.frameCount));
}

bool Scheduler::WaitSeconds(std::coroutine_handle<> h, float seconds, bool realtime) {
  if (realtime) return Register(realtimeWaits_, h, clock_.unscaledTime + seconds);
  return Register(timeWaits_, h, clock_.time + seconds);
}

bool Scheduler::WaitUntil(std::coroutine_handle<> h, std::function<bool()> predicate) {
  std::shared_ptr<Record> record = CurrentRecord();
  if (!record) return false;
  ConditionWait wait;
  wait.record = std::move(record);
  wait.handle = h;
  wait.due = static_cast<double>(clock_.frameCount);
  wait.predicate = std::move(predicate);
  untilWaits_.waiting.push_back(std::move(wait));
  return true;
}

bool Scheduler::WaitEndOfFrame(std::coroutine_handle<> h) { return Register(endWaits_, h, 0); }
bool Scheduler::WaitFixedStep(std::coroutine_handle<> h) { return Register(fixedWaits_, h, 0); }

// Swaps the waiting entries out so that waits registered while resuming go to the next
// round, resumes each entry that is due and puts the others back.
template <class W, class Due>
void Scheduler::Drain(WaitList<W>& list, Due due) {
  std::vector<W>& batch = list.spare;
  batch.clear();
  batch.swap(list.waiting);
  for (W& w : batch) {
    // An entry resumed earlier in this round may have stopped this task and destroyed its frame,
    // so its handle must not be resumed nor its condition called.
    if (w.record->stopped) continue;
    if (due(w))
      Resume(w);
    else
      list.waiting.push_back(std::move(w));
  }
  batch.clear();
}

void Scheduler::ResumeFixedStep() {
  Drain(fixedWaits_, [](const Wait&) { return true; });
}

// The order of the lists matters: a task resumed from a frame wait that then waits 0 seconds can
// resume again in the same call.
void Scheduler::ResumeFrame() {
  const double frame = static_cast<double>(clock_.frameCount);
  Drain(frameWaits_, [frame](const Wait& w) { return w.due < frame; });
  Drain(timeWaits_, [this](const Wait& w) { return clock_.time >= w.due; });
  Drain(realtimeWaits_, [this](const Wait& w) { return clock_.unscaledTime >= w.due; });
  Drain(untilWaits_, [frame](const ConditionWait& w) { return w.due < frame && w.predicate(); });
}

void Scheduler::ResumeEndOfFrame() {
  Drain(endWaits_, [](const Wait&) { return true; });
}

void Scheduler::Invoke(Component* owner, std::function<void()> fn, float delay, float interval) {
  delayed_.push_back(Delayed{owner, owner->liveness(), std::move(fn), clock_.time + delay, interval});
}

void Scheduler::CancelInvokes(const Component* owner) {
  // Only marked, since a delayed call may cancel while RunInvokes walks the list by index.
  for (auto& d : delayed_)
    if (d.owner == owner) d.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* owner) const {
  return std::any_of(delayed_.begin(), delayed_.end(),
                     [owner](const Delayed& d) { return d.owner == owner && !d.cancelled && d.life->alive; });
}

void Scheduler::RunInvokes() {
  // Calls made by a delayed call join the list for a later round.
  std::size_t n = delayed_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (delayed_[i].cancelled || !delayed_[i].life->alive || clock_.time < delayed_[i].due) continue;
    // Copied out, because the call may add to delayed_ and so move its elements.
    std::function<void()> fn = delayed_[i].fn;
    // Settled before the call, so that a one-time call no longer counts as pending while it runs.
    // A repeat counts from its due time: due at 1.0 with interval 0.5 and run at 1.1, it is next
    // due at 1.5. The minimum keeps due moving when the interval is 0.
    if (delayed_[i].interval < 0)
      delayed_[i].cancelled = true;
    else
      delayed_[i].due += std::max(delayed_[i].interval, 1e-4f);
    fn();
  }
  std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled || !d.life->alive; });
}

}  // namespace kestrova
