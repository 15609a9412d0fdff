/*
 * Moves one value from a start to an end: Capture fixes both, then each RenderAt blends between
 * them and passes the result to the setter. The arithmetic sits in TweenValue, whose general form
 * needs addition, subtraction and scaling by a float, while colours and rotations have their own.
 * Capture has to run before RenderAt, since start_ and end_ hold default values until then.
 */
#pragma once
// A tween of one value through a getter and a setter.

#include <functional>

#include "platform/math.h"
#include "platform/tween/tween_core.h"

namespace kestrova::detail {

// How each kind of value blends, adds up and repeats (for incremental loops).
template <class T>
struct TweenValue {
  static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
  static T Add(const T& a, const T& b) { return a + b; }
  static T Repeat(const T& v, const T& start, const T& end, int times) { return v + (end - start) * float(times); }
};

template <>
struct TweenValue<Color> {
  static Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  static Color Add(Color a, Color b) { return a + b; }
  static Color Repeat(Color v, Color s, Color e, int k) {
    return {v.r + (e.r - s.r) * k, v.g + (e.g - s.g) * k, v.b + (e.b - s.b) * k, v.a + (e.a - s.a) * k};
  }
};

template <>
struct TweenValue<Quaternion> {
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);  // spherical, unclamped
  static Quaternion Add(Quaternion a, Quaternion b) { return a * b; }
  static Quaternion Repeat(Quaternion v, Quaternion s, Quaternion e, int k) {
    // The turn that takes s to e. Rotations add up by multiplication, so k = 2 gives step * step *
    // v.
    Quaternion step = e * Quaternion::Inverse(s);
    for (int i = 0; i < k; ++i) v = step * v;
    return v;
  }
};

template <class T>
class ValueTweener : public TweenCore {
 public:
  std::function<T()> getter;
  std::function<void(T)> setter;
  T endValue{};
  bool hasFrom = false;
  T fromValue{};
  std::function<T(const T& start)> endFromStart;  // an end that depends on where it starts

 protected:
  void Capture() override {
    start_ = hasFrom ? fromValue : getter();
    // A computed end wins over relative, and relative over the plain end: from start 3 with
    // endValue 5, relative ends at 8.
    end_ = endFromStart ? endFromStart(start_) : relative ? TweenValue<T>::Add(start_, endValue) : endValue;
  }
  void RenderAt(float eased, int loop, bool) override {
    T v = TweenValue<T>::Lerp(start_, end_, eased);
    // From 0 to 10, an eased value of 0.5 in loop 2 gives 5 + 10 * 2 = 25.
    if (loopType == LoopType::Incremental && loop > 0) v = TweenValue<T>::Repeat(v, start_, end_, loop);
    setter(v);
  }

 private:
  T start_{}, end_{};
};

}  // namespace kestrova::detail
