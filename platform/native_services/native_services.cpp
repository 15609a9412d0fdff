/*
 * Holds the small shared pieces behind the native services: texts for players and results, the
 * list of ready listeners, and the one set of service pointers the program uses. Add hands out a
 * number that Remove later takes, and Notify walks the listeners in the order they were added.
 * Install overwrites the whole set that Current reads, so a field left null clears that service.
 */
#include "platform/native_services.h"

#include <algorithm>

namespace kestrova {

std::string Describe(const LocalPlayer& player) { return player.id + " / " + player.alias; }

const char* ToString(MailResult result) {
  switch (result) {
    case MailResult::Sent: return "Sent";
    case MailResult::Saved: return "Saved";
    case MailResult::Cancelled: return "Cancelled";
    case MailResult::Failed: return "Failed";
  }
  return "Failed";
}

const char* ToString(ShareResult result) {
  switch (result) {
    case ShareResult::Shared: return "Shared";
    case ShareResult::Cancelled: return "Cancelled";
    case ShareResult::Failed: return "Failed";
  }
  return "Failed";
}

int ReadyNotifier::Add(Listener listener) {
  listeners_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

void ReadyNotifier::Remove(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ReadyNotifier::Notify(bool success) {
  // Iterates over a copy, since a listener that adds or removes entries would invalidate iterators
  // into listeners_.
  auto present = listeners_;
  for (auto& [id, listener] : present) {
    // Checks the live list again: if listener 1 removes listener 2, the copy still holds 2 but it
    // is not called.
    bool stillThere =
        std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& entry) { return entry.first == id; });
    if (stillThere) listener(success);
  }
}

namespace {
NativeServices& Installed() {
  static NativeServices services;
  return services;
}
}  // namespace

void NativeServices::Install(const NativeServices& services) { Installed() = services; }
const NativeServices& NativeServices::Current() { return Installed(); }

}  // namespace kestrova
