#pragma once
// Typed reads of one JSON object of a record file. Every fault becomes a RecordError naming
// the file and the field's path; fields the records do not know are reported too, so a
// misspelt field never silently falls back to its default.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/core/records_loader.h"
#include "platform/math.h"

namespace kestrova::records_detail {

class RecordFields {
 public:
  RecordFields(const nlohmann::json& object, std::string file, std::string path, std::vector<RecordError>& errors);

  // Required fields report their absence; optional ones keep `out` as it is.
  void String(const char* key, std::string& out, bool required = true);
  void Int(const char* key, std::int32_t& out, bool required = true);
  void Float(const char* key, float& out, bool required = true);
  void Bool(const char* key, bool& out, bool required = true);
  void ColorRGBA(const char* key, Color& out, bool required = true);
  void StringList(const char* key, std::vector<std::string>& out, bool required = true);
  // The array under `key` (an empty one when absent and optional), or null after an error.
  const nlohmann::json* Array(const char* key, bool required = true);

  // Reports the fields that no read asked for. Call after every read.
  void RejectUnknown();

  void Error(const std::string& key, const std::string& message);
  std::string FieldPath(const std::string& key) const;
  const std::string& file() const { return file_; }
  bool valid() const { return valid_; }

 private:
  const nlohmann::json* Find(const char* key, bool required);

  const nlohmann::json& object_;
  std::string file_;
  std::string path_;
  std::vector<RecordError>& errors_;
  std::set<std::string> known_;
  bool valid_ = true;
};

}  // namespace kestrova::records_detail
