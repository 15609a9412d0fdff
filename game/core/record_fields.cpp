/*
 * Reads one JSON object field by field and appends faults to an error list owned by the caller, so
 * one pass can report several. The typed reads and Array go through Find, which notes the key
 * before looking it up, and RejectUnknown later compares the object's keys with those notes. A
 * typed read writes its output only after the value has passed its checks, so a failed read leaves
 * the caller's value as it was.
 */
#include "game/core/record_fields.h"

#include <cmath>
#include <limits>

namespace kestrova::records_detail {

using nlohmann::json;

// Keeps references to the object and the error list, so both must outlive this reader.
RecordFields::RecordFields(const json& object, std::string file, std::string path, std::vector<RecordError>& errors)
    : object_(object), file_(std::move(file)), path_(std::move(path)), errors_(errors) {
  // A value that is not an object gives this one error; with valid_ false the later reads stay
  // silent instead of reporting each field as missing.
  if (!object_.is_object()) {
    errors_.push_back({file_, path_, "expected an object"});
    valid_ = false;
  }
}

// Path "carPaints[1]" with key "uiColor" gives "carPaints[1].uiColor"; at the top level the key
// stands alone.
std::string RecordFields::FieldPath(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

void RecordFields::Error(const std::string& key, const std::string& message) {
  errors_.push_back({file_, FieldPath(key), message});
}

const json* RecordFields::Find(const char* key, bool required) {
  // Noted even when the field is absent or of the wrong type, so RejectUnknown does not report it
  // a second time.
  known_.insert(key);
  if (!valid_) return nullptr;
  auto it = object_.find(key);
  if (it == object_.end()) {
    if (required) Error(key, "missing");
    return nullptr;
  }
  return &*it;
}

void RecordFields::String(const char* key, std::string& out, bool required) {
  const json* v = Find(key, required);
  if (!v) return;
  if (!v->is_string()) return Error(key, "expected a string");
  out = v->get<std::string>();
}

void RecordFields::Int(const char* key, std::int32_t& out, bool required) {
  const json* v = Find(key, required);
  if (!v) return;
  // The library stores 3.0 as floating point, so it is refused here while 3 passes.
  if (!v->is_number_integer()) return Error(key, "expected a whole number");
  // Unsigned values above the signed range read as negative through get<int64_t>.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
    return Error(key, "out of the 32-bit range");
  auto value = v->get<std::int64_t>();
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return Error(key, "out of the 32-bit range");
  out = static_cast<std::int32_t>(value);
}

void RecordFields::Float(const char* key, float& out, bool required) {
  const json* v = Find(key, required);
  if (!v) return;
  if (!v->is_number()) return Error(key, "expected a number");
  double value = v->get<double>();
  // Checked before the cast, because narrowing a double beyond the float range is undefined: 1e39
  // is finite as a double but too large for a float.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
    return Error(key, "out of the 32-bit float range");
  out = static_cast<float>(value);
}

void RecordFields::Bool(const char* key, bool& out, bool required) {
  const json* v = Find(key, required);
  if (!v) return;
  if (!v->is_boolean()) return Error(key, "expected true or false");
  out = v->get<bool>();
}

void RecordFields::ColorRGBA(const char* key, Color& out, bool required) {
  const json* v = Find(key, required);
  if (!v) return;
  if (!v->is_array() || v->size() != 4) return Error(key, "expected [r, g, b, a]");
  // Filled aside so that a bad fourth part does not leave a half-written colour.
  float c[4];
  for (int i = 0; i < 4; ++i) {
    const json& part = (*v)[i];
    if (!part.is_number() || part.get<double>() < 0 || part.get<double>() > 1)
      return Error(key, "expected four numbers from 0 to 1");
    c[i] = part.get<float>();
  }
  out = Color{c[0], c[1], c[2], c[3]};
}

void RecordFields::StringList(const char* key, std::vector<std::string>& out, bool required) {
  const json* v = Find(key, required);
  if (!v) return;
  if (!v->is_array()) return Error(key, "expected a list of strings");
  std::vector<std::string> values;
  for (std::size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_string()) return Error(std::string(key) + "[" + std::to_string(i) + "]", "expected a string");
    values.push_back((*v)[i].get<std::string>());
  }
  out = std::move(values);
}

const json* RecordFields::Array(const char* key, bool required) {
  // Static, so the returned pointer stays valid and callers can loop over zero elements.
  static const json kEmpty = json::array();
  const json* v = Find(key, required);
  if (!v) return valid_ && !required ? &kEmpty : nullptr;
  if (!v->is_array()) {
    Error(key, "expected a list");
    return nullptr;
  }
  return v;
}

void RecordFields::RejectUnknown() {
  if (!valid_) return;
  for (const auto& [key, value] : object_.items())
    if (!known_.count(key)) Error(key, "unknown field");
}

}  // namespace kestrova::records_detail
