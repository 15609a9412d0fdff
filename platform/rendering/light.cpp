/*
 * Keeps enabled lights in one list in enabling order, so disabling the front one makes the next
 * main().
 */
#include "platform/rendering/light.h"

#include <algorithm>
#include <vector>

namespace kestrova {

namespace {
std::vector<Light*>& Enabled() {
  static std::vector<Light*> lights;
  return lights;
}
}  // namespace

void Light::OnEnable() { Enabled().push_back(this); }

void Light::OnDisable() { std::erase(Enabled(), this); }

Light* Light::main() { return Enabled().empty() ? nullptr : Enabled().front(); }

}  // namespace kestrova
