#pragma once
// The device's key-value preference store (strings, 32-bit integers and floats by key) and
// the process-wide facade `PlayerPrefs` that game code uses.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova {

using PreferenceValue = std::variant<std::string, std::int32_t, float>;
using PreferenceChanges = std::vector<std::pair<std::string, PreferenceValue>>;
// The wider types an account's store and the database files keep.
using WideValue = std::variant<std::string, std::int64_t, double>;
WideValue Widen(const PreferenceValue& value);

// A key holds one value of one type; setting it with another type replaces it. Reads of an
// absent key, or of a key of another type, answer the default. Every Set/Delete is durable
// when it returns true; a write that could not be made durable logs an error and returns false.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") const = 0;
  virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const = 0;
  virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
  virtual bool SetString(const std::string& key, const std::string& value) = 0;
  virtual bool SetInt(const std::string& key, std::int32_t value) = 0;
  virtual bool SetFloat(const std::string& key, float value) = 0;
  // Sets every value or, on a crash, none: values that belong together (a result and its
  // points) never part.
  virtual bool SetAll(const PreferenceChanges& changes) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual bool DeleteKey(const std::string& key) = 0;
  virtual bool DeleteAll() = 0;
  // Writes are durable one by one; Save flushes what a backend may still buffer or hold
  // back (a full disk) and is false while anything is not yet in the file.
  virtual bool Save() = 0;
};

// The current store, installed by the app (or a test) before game objects are created.
// Without one, reads answer their defaults and writes log an error and return false.
class PlayerPrefs {
 public:
  static void SetStore(PreferenceStore* store);  // not owned; nullptr uninstalls
  static PreferenceStore* store();

  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static bool SetString(const std::string& key, const std::string& value);
  static bool SetInt(const std::string& key, std::int32_t value);
  static bool SetFloat(const std::string& key, float value);
  static bool SetAll(const PreferenceChanges& changes);
  static bool HasKey(const std::string& key);
  static bool DeleteKey(const std::string& key);
  static bool DeleteAll();
  static bool Save();
};

// Installs a store for the lifetime of the object and puts the previous one back (tests).
class ScopedPreferenceStore {
 public:
  explicit ScopedPreferenceStore(PreferenceStore* store);
  ~ScopedPreferenceStore();
  ScopedPreferenceStore(const ScopedPreferenceStore&) = delete;
  ScopedPreferenceStore& operator=(const ScopedPreferenceStore&) = delete;

 private:
  PreferenceStore* previous_;
};

}  // namespace kestrova
