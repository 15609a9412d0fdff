/*
 * Makes value tweens and acts on live ones in bulk. The factories wrap a property in a getter and
 * setter for Make, which fills a ValueTweener, applies the default ease and queues it with the
 * TweenRunner; the caller gets a handle to chain settings on. The bulk calls go through ForEach,
 * which matches cores by target pointer.
 */
#include "platform/tween/tweens.h"

#include <cmath>

#include "platform/tween/tween_runner.h"
#include "platform/tween/value_tweener.h"

namespace kestrova {

namespace detail {
Quaternion TweenValue<Quaternion>::Lerp(Quaternion a, Quaternion b, float t) {
  float dot = Quaternion::Dot(a, b);
  // q and -q are the same rotation, so flipping b's sign changes the path and not the end.
  if (dot < 0) b = {-b.x, -b.y, -b.z, -b.w}, dot = -dot;  // the shorter way round
  // Close to 1, sin(theta) nears 0 and the division below loses precision, so a normalized
  // straight line is used.
  if (dot > 0.9995f) {
    Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return q.normalized();
  }
  float theta = std::acos(std::min(1.0f, dot));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}
}  // namespace detail

namespace Tweens {

namespace {
// Kept per thread and read when a tween is made; a later change leaves existing tweens alone.
thread_local Ease defaultEaseValue = Ease::OutQuad;

template <class T>
std::shared_ptr<detail::ValueTweener<T>> Make(std::function<T()> getter, std::function<void(T)> setter, T end,
                                              float duration, Object* target = nullptr) {
  auto core = std::make_shared<detail::ValueTweener<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->endValue = end;
  core->duration = std::max(0.0f, duration);
  core->ease = defaultEaseValue;
  // The factories' setters hold plain references into the target, and it is this liveness record
  // that stops rendering once the target is destroyed.
  if (target) {
    core->target = target;
    core->targetLife = target->liveness();
  }
  detail::TweenRunner::Get().Add(core);
  return core;
}

// Transforms are not objects of their own: their tweens belong to the game object.
Object* TargetOf(Transform& t) { return &t.gameObject(); }
}  // namespace

Ease defaultEase() { return defaultEaseValue; }
void SetDefaultEase(Ease ease) { defaultEaseValue = ease; }

// Like the other To overloads it sets no target, so whatever the functions capture by reference
// must outlive the tween unless SetTarget ties it to an object.
Tween To(std::function<float()> g, std::function<void(float)> s, float end, float d) {
  return Tween(Make(std::move(g), std::move(s), end, d));
}
Tween To(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end, float d) {
  return Tween(Make(std::move(g), std::move(s), end, d));
}
Tween To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float d) {
  return Tween(Make(std::move(g), std::move(s), end, d));
}
Tween To(std::function<Quaternion()> g, std::function<void(Quaternion)> s, Quaternion end, float d) {
  return Tween(Make(std::move(g), std::move(s), end, d));
}
Tween To(std::function<Color()> g, std::function<void(Color)> s, Color end, float d) {
  return Tween(Make(std::move(g), std::move(s), end, d));
}

Tween Value(float from, float to, float duration, std::function<void(float)> onValue) {
  auto core = Make<float>([from] { return from; }, std::move(onValue), to, duration);
  // Make has queued the core already, but nothing renders before the runner's Update, so these
  // fields are set in time.
  core->hasFrom = true;
  core->fromValue = from;
  return Tween(core);
}

Tween Volume(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  // Levels outside 0..1 mean nothing to a source; an overshooting ease must not produce them.
  auto clamped = [setter = std::move(setter)](float v) { setter(Mathf::Clamp01(v)); };
  return Tween(Make<float>(std::move(getter), clamped, end, duration));
}

Tween Move(Transform& t, Vector3 end, float duration) {
  return Tween(
      Make<Vector3>([&t] { return t.position(); }, [&t](Vector3 v) { t.SetPosition(v); }, end, duration, TargetOf(t)));
}

Tween LocalMove(Transform& t, Vector3 end, float duration) {
  return Tween(Make<Vector3>([&t] { return t.localPosition(); }, [&t](Vector3 v) { t.SetLocalPosition(v); }, end,
                             duration, TargetOf(t)));
}

Tween Rotate(Transform& t, Quaternion end, float duration) {
  return Tween(Make<Quaternion>([&t] { return t.rotation(); }, [&t](Quaternion q) { t.SetRotation(q); }, end, duration,
                                TargetOf(t)));
}

// Angles become one orientation, so whole turns are lost, and from no rotation three quarters of a
// turn about one axis is reached by a quarter turn the other way.
Tween Rotate(Transform& t, Vector3 endEuler, float duration) {
  return Rotate(t, Quaternion::Euler(endEuler), duration);
}

Tween LocalRotate(Transform& t, Vector3 endEuler, float duration) {
  return Tween(Make<Quaternion>([&t] { return t.localRotation(); }, [&t](Quaternion q) { t.SetLocalRotation(q); },
                                Quaternion::Euler(endEuler), duration, TargetOf(t)));
}

Tween LookAt(Transform& t, Vector3 point, float duration, Vector3 up) {
  auto core = Make<Quaternion>([&t] { return t.rotation(); }, [&t](Quaternion q) { t.SetRotation(q); },
                               Quaternion::identity(), duration, TargetOf(t));
  // The end depends on where the object stands, so it is computed from the start rotation. A point
  // within 1e-6 gives no usable direction, and the object keeps its rotation.
  core->endFromStart = [&t, point, up](const Quaternion& start) {
    Vector3 dir = point - t.position();
    return dir.sqrMagnitude() > 1e-12f ? Quaternion::LookRotation(dir, up) : start;
  };
  return Tween(core);
}

Tween Scale(Transform& t, Vector3 end, float duration) {
  return Tween(Make<Vector3>([&t] { return t.localScale(); }, [&t](Vector3 v) { t.SetLocalScale(v); }, end, duration,
                             TargetOf(t)));
}

Tween Scale(Transform& t, float end, float duration) { return Scale(t, Vector3{end, end, end}, duration); }

Tween ColorTo(ui::Graphic& g, Color end, float duration) {
  return Tween(Make<Color>([&g] { return g.color; }, [&g](Color c) { g.color = c; }, end, duration, &g));
}

// Touches alpha alone. A ColorTo on the same graphic writes alpha too, and whichever renders later
// wins.
Tween Fade(ui::Graphic& g, float endAlpha, float duration) {
  return Tween(Make<float>([&g] { return g.color.a; }, [&g](float a) { g.color.a = a; }, endAlpha, duration, &g));
}

Tween Fade(ui::CanvasGroup& group, float endAlpha, float duration) {
  return Tween(Make<float>([&group] { return group.alpha; }, [&group](float a) { group.alpha = Mathf::Clamp01(a); },
                           endAlpha, duration, &group));
}

Tween FillAmount(ui::Image& image, float end, float duration) {
  return Tween(Make<float>([&image] { return image.fillAmount(); }, [&image](float v) { image.SetFillAmount(v); }, end,
                           duration, &image));
}

// The target is the rectangle, not its game object; Kill must be given the same pointer to find
// this tween.
Tween AnchorPos(ui::RectTransform& r, Vector2 end, float duration) {
  return Tween(Make<Vector2>([&r] { return r.anchoredPosition; }, [&r](Vector2 v) { r.anchoredPosition = v; }, end,
                             duration, &r));
}

Tween SizeDelta(ui::RectTransform& r, Vector2 end, float duration) {
  return Tween(Make<Vector2>([&r] { return r.sizeDelta; }, [&r](Vector2 v) { r.sizeDelta = v; }, end, duration, &r));
}

namespace {
// Tweens whose target is `target`, or every live one when null.
template <class F>
int ForEach(Object* target, F&& f) {
  // Live() returns a copy, so f may kill tweens or run callbacks that make new ones; the new ones
  // are not visited.
  int n = 0;
  for (const auto& core : detail::TweenRunner::Get().Live())
    if (!target || core->target == target) {
      f(*core);
      ++n;
    }
  return n;
}
}  // namespace

int Kill(Object* target, bool complete) {
  // ForEach takes null to mean every live tween, so null must stop here.
  if (!target) return 0;
  return ForEach(target, [complete](detail::TweenCore& c) { c.Kill(complete); });
}

int Complete(Object* target) {
  if (!target) return 0;
  return ForEach(target, [](detail::TweenCore& c) {
    c.Complete();
    // The runner skips tweens already complete, so the automatic kill has to happen here.
    if (c.autoKill) c.Kill(false);
  });
}

bool IsTweening(Object* target) {
  bool any = false;
  // A tween still waiting out its delay counts; a paused or finished one does not.
  if (target) ForEach(target, [&any](detail::TweenCore& c) { any = any || (c.playing && !c.complete); });
  return any;
}

int KillAll(bool complete) {
  return ForEach(nullptr, [complete](detail::TweenCore& c) { c.Kill(complete); });
}

// A sequence counts as one, since Live() leaves out the tweens inside it.
int PlayingCount() {
  int n = 0;
  ForEach(nullptr, [&n](detail::TweenCore& c) { n += c.playing && !c.complete; });
  return n;
}

}  // namespace Tweens

}  // namespace kestrova
