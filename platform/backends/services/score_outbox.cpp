/*
 * Keeps a list of score reports in memory and mirrors it in a JSON file. The constructor reads the
 * file back, saving what it can from a damaged one, and Add and Remove rewrite the whole file
 * after each change.
 */
#include "platform/backends/services/score_outbox.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/device.h"
#include "platform/log.h"

namespace kestrova {

namespace {
constexpr const char* kFileName = "pending_scores.json";
}

ScoreOutbox::ScoreOutbox(std::string folder) {
  if (folder.empty()) folder = Application::persistentDataPath();
  path_ = Files::Join(folder, kFileName);
  if (!Files::Exists(path_)) return;
  TextFile file = Files::ReadAllText(path_);
  // The reports that parsed whole before any damage (a cut write) are kept.
  std::vector<nlohmann::json> complete;
  // Depth 1 is an element directly inside the outer list. For a file cut off as
  // [{"id":"a","value":5},{"id":"b" the first object has ended and is collected, while the second
  // never ends and is dropped.
  auto keep = [&complete](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (depth == 1 && event == nlohmann::json::parse_event_t::object_end) complete.push_back(parsed);
    return true;
  };
  // With exceptions off, a syntax error yields a discarded value, which is not an array and so
  // takes the recovery path below, as does a file that could not be read.
  nlohmann::json doc = file ? nlohmann::json::parse(file.text, keep, false) : nlohmann::json();
  if (!doc.is_array()) {
    const std::string aside = Files::SetAside(path_);
    Log::Error("Pending score reports in " + path_ + " are unreadable (" + (file ? "not a list" : file.error) + "); " +
               std::to_string(complete.size()) + " whole report(s) kept, the file set aside as " +
               (aside.empty() ? "(it could not be moved)" : aside));
    doc = nlohmann::json(complete);
  }
  for (const auto& entry : doc) {
    // An entry without a string id and a whole-number value is skipped alone; the rest still load.
    // A missing or non-string run becomes an empty one.
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() || !entry.contains("value") ||
        !entry["value"].is_number_integer())
      continue;
    auto run = entry.find("run");
    pending_.push_back({entry["id"].get<std::string>(), entry["value"].get<std::int64_t>(),
                        run != entry.end() && run->is_string() ? run->get<std::string>() : std::string()});
  }
}

void ScoreOutbox::Add(const std::string& id, std::int64_t value, const std::string& run) {
  pending_.push_back({id, value, run});
  Save();
}

// Drops the first match only and does not compare the run, so of two equal reports one stays.
// Without a match the file is not rewritten.
void ScoreOutbox::Remove(const std::string& id, std::int64_t value) {
  auto it =
      std::find_if(pending_.begin(), pending_.end(), [&](const Report& r) { return r.id == id && r.value == value; });
  if (it == pending_.end()) return;
  pending_.erase(it);
  Save();
}

void ScoreOutbox::Save() const {
  nlohmann::json doc = nlohmann::json::array();
  for (const Report& r : pending_) {
    nlohmann::json entry = {{"id", r.id}, {"value", r.value}};
    // An empty run is left out, and the constructor reads its absence as empty again.
    if (!r.run.empty()) entry["run"] = r.run;
    doc.push_back(std::move(entry));
  }
  // On failure the report stays in memory, and the next Add or Remove writes the full list again.
  if (FileResult written = Files::WriteAllText(path_, doc.dump()); !written)
    Log::Error("Pending score reports could not be kept: " + written.error);
}

}  // namespace kestrova
