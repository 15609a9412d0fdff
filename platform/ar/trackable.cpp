/*
 * Turns tracker statuses and focus modes into their enumerator names as static strings, which
 * callers need not free.
 */
#include "platform/ar/trackable.h"

namespace kestrova {

const char* ToString(TrackableStatus status) {
  switch (status) {
    case TrackableStatus::NO_POSE: return "NO_POSE";
    case TrackableStatus::DETECTED: return "DETECTED";
    case TrackableStatus::TRACKED: return "TRACKED";
    case TrackableStatus::EXTENDED_TRACKED: return "EXTENDED_TRACKED";
  }
  // Reached just for a value cast from outside the enumerators. With no default case, compilers
  // can warn when a new enumerator is left out.
  return "NO_POSE";
}

const char* ToString(FocusMode mode) {
  switch (mode) {
    case FocusMode::FOCUS_MODE_NORMAL: return "FOCUS_MODE_NORMAL";
    case FocusMode::FOCUS_MODE_TRIGGERAUTO: return "FOCUS_MODE_TRIGGERAUTO";
    case FocusMode::FOCUS_MODE_CONTINUOUSAUTO: return "FOCUS_MODE_CONTINUOUSAUTO";
    case FocusMode::FOCUS_MODE_INFINITY: return "FOCUS_MODE_INFINITY";
    case FocusMode::FOCUS_MODE_MACRO: return "FOCUS_MODE_MACRO";
  }
  return "FOCUS_MODE_NORMAL";
}

}  // namespace kestrova
