/*
 * Forwards calls on a Tween or Sequence handle to the shared core it points to, doing nothing when
 * there is none. Setters store settings and return the handle for chaining, while Restart, Goto,
 * Complete and Kill also refuse a tween inside a sequence, whose timeline drives it. Sequence
 * calls turn append, join and interval requests into times on a SequenceCore.
 */
#include "platform/tween/tween.h"

#include "platform/tween/sequence_core.h"
#include "platform/tween/tween_runner.h"

namespace kestrova {

// Statements in body are separated by semicolons; a comma outside parentheses would split the
// macro argument.
#define WITH_CORE(body)        \
  if (auto* c = core_.get()) { \
    body;                      \
  }                            \
  return *this

Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
  WITH_CORE(c->ease = ease; c->overshoot = overshoot; c->period = period);
}
Tween& Tween::SetEase(EaseFunction ease) { WITH_CORE(c->customEase = std::move(ease); c->ease = Ease::Custom); }
Tween& Tween::SetDelay(float seconds) { WITH_CORE(c->delay = std::max(0.0f, seconds)); }
Tween& Tween::SetLoops(int loops, LoopType type) { WITH_CORE(c->loops = loops == 0 ? 1 : loops; c->loopType = type); }
Tween& Tween::SetUpdate(bool unscaledTime) { WITH_CORE(c->unscaled = unscaledTime); }
Tween& Tween::SetRelative(bool relative) { WITH_CORE(c->relative = relative); }
Tween& Tween::SetAutoKill(bool autoKill) { WITH_CORE(c->autoKill = autoKill); }
// The liveness record is kept beside the pointer so that targetGone() can tell the object has gone
// without touching it.
Tween& Tween::SetTarget(Object* target) {
  WITH_CORE(c->target = target; c->targetLife = target ? target->liveness() : nullptr);
}
Tween& Tween::OnStart(std::function<void()> fn) { WITH_CORE(c->onStart = std::move(fn)); }
Tween& Tween::OnUpdate(std::function<void()> fn) { WITH_CORE(c->onUpdate = std::move(fn)); }
Tween& Tween::OnStepComplete(std::function<void()> fn) { WITH_CORE(c->onStepComplete = std::move(fn)); }
Tween& Tween::OnComplete(std::function<void()> fn) { WITH_CORE(c->onComplete = std::move(fn)); }
Tween& Tween::OnKill(std::function<void()> fn) { WITH_CORE(c->onKill = std::move(fn)); }
#undef WITH_CORE

Event<>& Tween::completed() {
  static thread_local Event<> none;
  return core_ ? core_->completedEvent : none;
}

Event<>& Tween::updated() {
  static thread_local Event<> none;
  return core_ ? core_->updatedEvent : none;
}

void Tween::Play() {
  if (core_ && !core_->killed) core_->playing = true;
}
void Tween::Pause() {
  if (core_) core_->playing = false;
}
void Tween::TogglePause() {
  if (core_ && !core_->killed) core_->playing = !core_->playing;
}
// Rewind clears `complete`, without which the runner would skip the tween. A killed tween cannot
// be restarted, so replaying a finished one needs SetAutoKill(false).
void Tween::Restart() {
  if (!core_ || core_->killed || core_->parent) return;
  core_->Rewind();
  core_->playing = true;
}
void Tween::Goto(float seconds, bool andPlay) {
  if (!core_ || core_->killed || core_->parent) return;
  // `elapsed` counts the delay, so with a delay of 0.5, Goto(2) goes to 2.5.
  core_->GotoElapsed(core_->delay + std::max(0.0f, seconds));
  core_->playing = andPlay;
}
void Tween::Complete() {
  if (core_ && !core_->parent) core_->Complete();
}
void Tween::Kill(bool complete) {
  if (core_ && !core_->parent) core_->Kill(complete);
}

bool Tween::IsActive() const { return core_ && !core_->killed; }
bool Tween::IsPlaying() const { return IsActive() && core_->playing && !core_->complete; }
// Still true after a completed tween is killed, since Kill leaves `complete` set.
bool Tween::IsComplete() const { return core_ && core_->complete; }
float Tween::Duration(bool includeLoops) const {
  if (!core_) return 0;
  if (!includeLoops) return core_->duration;
  return core_->infinite() ? -1 : core_->duration * core_->loops;
}
float Tween::Elapsed(bool includeLoops) const {
  if (!core_) return 0;
  float e = std::max(0.0f, float(core_->elapsed - core_->delay));
  if (includeLoops || core_->duration <= 0) return e;
  // At the end all loops count as completed, so the cap keeps the last one whole: with 3 loops of
  // 2 seconds, 6 - 2 * min(3, 2) gives 2, not 0.
  return e - core_->duration * std::min(core_->completedLoops, std::max(0, core_->loops - 1));
}
int Tween::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }
Object* Tween::target() const { return core_ && !core_->targetGone() ? core_->target : nullptr; }

namespace {
// The cast is unchecked: the core must be a SequenceCore, as Create makes it. A null core gives
// null, which callers test.
detail::SequenceCore* SequenceOf(const std::shared_ptr<detail::TweenCore>& core) {
  return static_cast<detail::SequenceCore*>(core.get());
}
}  // namespace

Sequence Sequence::Create() {
  auto core = std::make_shared<detail::SequenceCore>();
  detail::TweenRunner::Get().Add(core);
  return Sequence(core);
}

Sequence& Sequence::Append(const Tween& t) {
  if (auto* s = SequenceOf(core_)) s->Place(s->duration, t.core());
  return *this;
}
// Shifts first, then fills the gap: prepending 2 seconds to a 3 second sequence moves its items 2
// later, makes the duration 5 and puts the tween at 0. A killed or already placed tween goes to
// Insert, which rejects it with nothing moved.
Sequence& Sequence::Prepend(const Tween& t) {
  auto* s = SequenceOf(core_);
  if (!s || !t.core() || t.core()->killed || t.core()->parent) return Insert(0, t);
  s->ShiftAll(float(t.core()->fullDuration()));
  s->Place(0, t.core());
  return *this;
}
Sequence& Sequence::Join(const Tween& t) {
  if (auto* s = SequenceOf(core_)) s->Place(s->lastPlacedStart, t.core());
  return *this;
}
Sequence& Sequence::Insert(float atSeconds, const Tween& t) {
  if (auto* s = SequenceOf(core_)) s->Place(atSeconds, t.core());
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = SequenceOf(core_)) s->duration += std::max(0.0f, seconds);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = SequenceOf(core_)) s->ShiftAll(std::max(0.0f, seconds));
  return *this;
}
// The callback adds no length, so a tween appended next has the same start and, being added later,
// runs after it.
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (auto* s = SequenceOf(core_)) s->PlaceCallback(s->duration, std::move(fn));
  return *this;
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (auto* s = SequenceOf(core_)) s->PlaceCallback(atSeconds, std::move(fn));
  return *this;
}

}  // namespace kestrova
