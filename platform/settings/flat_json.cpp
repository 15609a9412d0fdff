/*
 * Turns JSON text into a flat map of plain values and converts single values to a wanted type.
 * ParseFlatObject reports failures through its result, not by throwing, and the Flat readers
 * answer the caller's default when a value does not convert. Strings holding numbers go through
 * ParseNumber.
 */
#include "platform/settings/flat_json.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kestrova {

namespace {

bool IsPlain(const nlohmann::json& value) { return value.is_string() || value.is_number() || value.is_boolean(); }

// Accepts the text only if all of it is one number in range: "12" passes, while "12px", " 12" and
// an empty string fail.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// Stops at the first unsuitable member. Values gathered before it stay in the result, so callers
// must check `ok` before using them.
FlatParse ParseFlatObject(const std::string& text, bool allowGroups) {
  FlatParse result;
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    result.error = e.what();  // says the line and column
    return result;
  }
  if (!root.is_object()) {
    result.error = "the top level is not an object";
    return result;
  }
  for (const auto& [key, value] : root.items()) {
    if (IsPlain(value)) {
      result.values[key] = value;
    } else if (allowGroups && value.is_object()) {
      for (const auto& [inner, innerValue] : value.items()) {
        if (!IsPlain(innerValue)) {
          result.error = "\"" + key + "." + inner + "\" is not a string, number or boolean";
          return result;
        }
        // Shares one key space with the top level: a group "a" holding "b" and a plain member
        // "a.b" meet at the same key. Members come in key order, so the plain one is stored later
        // and wins.
        result.values[key + "." + inner] = innerValue;
      }
    } else {
      result.error = "\"" + key + "\" is not a string, number or boolean";
      return result;
    }
  }
  result.ok = true;
  return result;
}

std::string FlatString(const nlohmann::json& value, const std::string& defaultValue) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  // The JSON text of the number, so 5 reads as "5".
  if (value.is_number()) return value.dump();
  return defaultValue;
}

int FlatInt(const nlohmann::json& value, int defaultValue) {
  if (value.is_number_integer()) {
    auto v = value.get<long long>();
    // Checked before narrowing, so 3000000000 answers the default instead of wrapping.
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    return defaultValue;
  }
  if (value.is_number_float()) {
    double v = value.get<double>();
    // Converting an out-of-range or non-finite double to int is undefined, hence the test first.
    // The cast then drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (std::isfinite(v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
      return static_cast<int>(v);
    return defaultValue;
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) {
    int v;
    // Parsed as a whole number, so "2.5" answers the default although the number 2.5 reads as 2.
    return ParseNumber(value.get<std::string>(), v) ? v : defaultValue;
  }
  return defaultValue;
}

float FlatFloat(const nlohmann::json& value, float defaultValue) {
  if (value.is_number()) return value.get<float>();
  if (value.is_string()) {
    float v;
    return ParseNumber(value.get<std::string>(), v) ? v : defaultValue;
  }
  return defaultValue;
}

bool FlatBool(const nlohmann::json& value, bool defaultValue) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) return value.get<long long>() != 0;
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // Matched exactly, so "True" or "yes" falls through to the default.
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
  }
  return defaultValue;
}

}  // namespace kestrova
