#pragma once
// Reading JSON objects of plain values into flat string-keyed maps, and typed reads of one
// value, shared by the settings and the remote settings.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrova {

using FlatValues = std::map<std::string, nlohmann::json>;

struct FlatParse {
  bool ok = false;
  std::string error;  // with the position for a syntax error
  FlatValues values;
};

// Parses `text` as one JSON object. Members that are objects are flattened one level as
// "group.key" when `allowGroups`; arrays, nulls and deeper objects are an error.
FlatParse ParseFlatObject(const std::string& text, bool allowGroups);

// Typed reads: strings that hold a number read as that number, numbers read as text,
// booleans as "true"/"false" or 1/0. Anything else answers the default.
std::string FlatString(const nlohmann::json& value, const std::string& defaultValue);
int FlatInt(const nlohmann::json& value, int defaultValue);
float FlatFloat(const nlohmann::json& value, float defaultValue);
bool FlatBool(const nlohmann::json& value, bool defaultValue);

}  // namespace kestrova
