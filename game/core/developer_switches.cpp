/*
 * Holds a single raw pointer to the published switches without owning them, so the publisher must
 * withdraw it before the object dies.
 */
#include "game/core/developer_switches.h"

namespace kestrova {

namespace {
const DeveloperSwitches*& PublishedSwitches() {
  static const DeveloperSwitches* switches = nullptr;
  return switches;
}
}  // namespace

void DeveloperSwitches::Publish(const DeveloperSwitches* switches) { PublishedSwitches() = switches; }
const DeveloperSwitches* DeveloperSwitches::Current() { return PublishedSwitches(); }

}  // namespace kestrova
