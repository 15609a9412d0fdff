/*
 * Stores a clip's curves and events and works out its length. Curves are kept once per property
 * name, and events stay sorted by time.
 */
#include "platform/animator/animation_clip.h"

#include <algorithm>

namespace kestrova {

float AnimationClip::length() const {
  // Any set length from 0 up wins; the initial -1 means derived. With a last key at 1.5 and an
  // event at 2, the derived length is 2.
  if (length_ >= 0) return length_;
  float l = 0;
  for (const auto& c : floats_) l = std::max(l, c.curve.duration());
  for (const auto& c : vectors_) l = std::max({l, c.x.duration(), c.y.duration(), c.z.duration()});
  for (const auto& e : events_) l = std::max(l, e.time);
  return l;
}

void AnimationClip::SetCurve(std::string property, AnimationCurve curve) {
  for (auto& c : floats_)
    if (c.property == property) {
      c.curve = std::move(curve);
      return;
    }
  floats_.push_back({std::move(property), std::move(curve)});
}

void AnimationClip::SetCurve(std::string property, AnimationCurve x, AnimationCurve y, AnimationCurve z) {
  for (auto& c : vectors_)
    if (c.property == property) {
      c.x = std::move(x), c.y = std::move(y), c.z = std::move(z);
      return;
    }
  vectors_.push_back({std::move(property), std::move(x), std::move(y), std::move(z)});
}

void AnimationClip::AddEvent(AnimationEvent e) {
  // upper_bound puts an event behind those of equal time, so they fire in the order they were
  // added.
  auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(at, std::move(e));
}

}  // namespace kestrova
