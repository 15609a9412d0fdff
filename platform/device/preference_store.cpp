/*
 * Forwards the static PlayerPrefs calls to whichever PreferenceStore is installed, and supplies
 * the fallback when none is. The current store is one process-wide atomic pointer that is not
 * owned, so a store must be uninstalled before it is destroyed and must outlive calls already
 * using it.
 */
#include "platform/device/preference_store.h"

#include <atomic>
#include <type_traits>

#include "platform/log.h"

namespace kestrova {

namespace {

std::atomic<PreferenceStore*>& Current() {
  static std::atomic<PreferenceStore*> store{nullptr};
  return store;
}

// Answers false so that each writer can use it directly as its result.
bool NoStore(const std::string& key) {
  Log::Error("No preference store is installed; \"" + key + "\" was not stored");
  return false;
}

}  // namespace

// Both numeric conversions are exact: an int32 fits an int64 and a float fits a double. The float
// nearest 0.1 therefore widens to about 0.100000001, not to the double 0.1.
WideValue Widen(const PreferenceValue& value) {
  return std::visit(
      [](const auto& v) -> WideValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>)
          return v;
        else if constexpr (std::is_same_v<T, std::int32_t>)
          return static_cast<std::int64_t>(v);
        else
          return static_cast<double>(v);
      },
      value);
}

void PlayerPrefs::SetStore(PreferenceStore* store) { Current() = store; }
PreferenceStore* PlayerPrefs::store() { return Current(); }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  // The pointer is loaded once, so the null check and the call see the same store even if another
  // thread swaps it in between.
  auto* s = store();
  return s ? s->GetString(key, defaultValue) : defaultValue;
}

std::int32_t PlayerPrefs::GetInt(const std::string& key, std::int32_t defaultValue) {
  auto* s = store();
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  auto* s = store();
  return s ? s->GetFloat(key, defaultValue) : defaultValue;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  auto* s = store();
  return s ? s->SetString(key, value) : NoStore(key);
}

bool PlayerPrefs::SetInt(const std::string& key, std::int32_t value) {
  auto* s = store();
  return s ? s->SetInt(key, value) : NoStore(key);
}

bool PlayerPrefs::SetFloat(const std::string& key, float value) {
  auto* s = store();
  return s ? s->SetFloat(key, value) : NoStore(key);
}

bool PlayerPrefs::SetAll(const PreferenceChanges& changes) {
  auto* s = store();
  // Without a store the whole batch is dropped, and the log names only its first key.
  return s ? s->SetAll(changes) : NoStore(changes.empty() ? std::string() : changes.front().first);
}

bool PlayerPrefs::HasKey(const std::string& key) {
  auto* s = store();
  return s && s->HasKey(key);
}

bool PlayerPrefs::DeleteKey(const std::string& key) {
  auto* s = store();
  return s ? s->DeleteKey(key) : NoStore(key);
}

bool PlayerPrefs::DeleteAll() {
  auto* s = store();
  return s ? s->DeleteAll() : NoStore("(all keys)");
}

bool PlayerPrefs::Save() {
  auto* s = store();
  return s ? s->Save() : NoStore("(save)");
}

// The old store is read before the body replaces it. Nested scopes must end in reverse order, or a
// store that is already gone could be put back.
ScopedPreferenceStore::ScopedPreferenceStore(PreferenceStore* store) : previous_(PlayerPrefs::store()) {
  PlayerPrefs::SetStore(store);
}

ScopedPreferenceStore::~ScopedPreferenceStore() { PlayerPrefs::SetStore(previous_); }

}  // namespace kestrova
