#pragma once
// A key-value store bound to the player's account: string, 64-bit integer and double values.
// Initialize fetches the account's values into memory; reads then answer from memory at
// once and writes go to memory at once and reach the service in the background, in order.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/native_services/ready_notifier.h"

namespace kestrova {

class CloudStore {
 public:
  virtual ~CloudStore() = default;

  // Starts the initialisation; IsInitialized turns true and the ready listeners run (on the
  // main thread, with success or failure) once it ends. A failed store stays uninitialised.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  // Listeners live until removed; they also hear later initialisations.
  int AddReadyListener(ReadyNotifier::Listener listener) { return ready_.Add(std::move(listener)); }
  void RemoveReadyListener(int id) { ready_.Remove(id); }

  // Absent keys (and keys of another type) answer the given default.
  virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") const = 0;
  virtual std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) const = 0;
  virtual double GetDouble(const std::string& key, double defaultValue = 0.0) const = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void SetLong(const std::string& key, std::int64_t value) = 0;
  virtual void SetDouble(const std::string& key, double value) = 0;
  using Value = std::variant<std::string, std::int64_t, double>;
  // Values that belong together (a result and its points). A store that keeps a file writes
  // them in one transaction; the default sets them one by one.
  virtual void SetAll(const std::vector<std::pair<std::string, Value>>& values) {
    for (const auto& [key, value] : values) {
      if (auto* text = std::get_if<std::string>(&value))
        SetString(key, *text);
      else if (auto* integer = std::get_if<std::int64_t>(&value))
        SetLong(key, *integer);
      else
        SetDouble(key, std::get<double>(value));
    }
  }
  virtual bool HasKey(const std::string& key) const = 0;
  // Removes every key of the account.
  virtual void DeleteAll() = 0;

 protected:
  // Implementations call this on the main thread when an initialisation ends.
  void NotifyReady(bool success) { ready_.Notify(success); }

 private:
  ReadyNotifier ready_;
};

}  // namespace kestrova
