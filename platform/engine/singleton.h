#pragma once
// The managers' singleton rule: the first instance registers itself; a later one destroys its
// own object at creation.

#include "platform/engine/game_object.h"
#include "platform/log/log.h"

namespace kestrova {

template <class T>
class Singleton {
 public:
  static T* instance() { return instance_.get(); }

 protected:
  // Call first thing in Awake. Returns false (and destroys the newcomer's object) when an
  // instance is already registered.
  bool RegisterSingleton(T* self) {
    if (T* existing = instance_.get(); existing && existing != self) {
      Destroy(&self->gameObject());
      return false;
    }
    instance_ = self;
    return true;
  }

 private:
  static inline Ref<T> instance_;
};

}  // namespace kestrova
