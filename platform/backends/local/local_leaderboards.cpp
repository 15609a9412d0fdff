/*
 * Holds each player's best score per board in memory and mirrors it to one JSON file. The
 * constructor reads that file once; afterwards ReportScore and SetHidden change the maps and
 * rewrite the whole file through Save, while LoadScores answers from memory through Ranked. Ties
 * are settled by a running report number that survives restarts, because Load resumes it above the
 * highest one stored. Outcomes, errors included, go to the caller through MainThread::Post rather
 * than as return values.
 */
#include "platform/backends/local/local_leaderboards.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/native_services/game_services.h"
#include "platform/threads/main_thread.h"

namespace kestrova {

namespace {
constexpr const char* kFileName = "local_leaderboards.json";
constexpr int kFormat = 1;
constexpr std::int64_t kMaxSequence = INT64_MAX / 2;

// The JSON library keeps integers above INT64_MAX as unsigned, so 9223372036854775808 passes
// is_number_integer yet would turn negative when read as int64. A number written with a fraction,
// such as 3.0, is refused too.
bool FitsInt64(const nlohmann::json& v) {
  return v.is_number_integer() && (!v.is_number_unsigned() || v.get<std::uint64_t>() <= INT64_MAX);
}
}  // namespace

// `players` is held by reference and must outlive this object. The path has to be set before Load,
// which reads it.
LocalLeaderboards::LocalLeaderboards(const GameServices& players, OrderOf order, std::string folder)
    : players_(players), order_(std::move(order)) {
  if (folder.empty()) folder = Application::persistentDataPath();
  path_ = Files::Join(folder, kFileName);
  Load();
}

bool LocalLeaderboards::HasLeaderboard(const std::string& id) const { return order_ && order_(id).has_value(); }

// A score that does not beat the stored one is no error: done gets an empty text and nothing is
// written. If saving fails, the new score still stands in memory and done receives the reason.
void LocalLeaderboards::ReportScore(const std::string& id, std::int64_t value, const std::string&, ReportDone done) {
  std::string error;
  std::optional<ScoreOrder> order = order_ ? order_(id) : std::nullopt;
  const LocalPlayer& player = players_.GetLocalPlayer();
  if (!order) {
    error = "no such leaderboard";
  } else if (!players_.IsSignedIn()) {
    error = "not signed in";
  } else {
    std::vector<Entry>& board = boards_[id];
    auto mine = std::find_if(board.begin(), board.end(), [&](const Entry& e) { return e.playerId == player.id; });
    // The comparison is strict, so an equal score keeps its old sequence and with it its place
    // among ties. With LowerIsBetter and 90 stored, another 90 changes nothing, while 89 replaces
    // it and takes a new sequence.
    bool better =
        mine == board.end() || (*order == ScoreOrder::LowerIsBetter ? value < mine->value : value > mine->value);
    if (better) {
      if (mine == board.end()) mine = board.insert(board.end(), Entry{player.id, player.alias});
      mine->alias = player.alias;
      mine->value = value;
      mine->sequence = nextSequence_++;
      if (!Save(error)) Log::Error("Local leaderboards not saved: " + error);
    }
  }
  if (done) MainThread::Post([done, error] { done(error); });
}

// Returns a sorted copy, so the stored board keeps its own order. Hidden players are dropped
// before ranks are counted and leave no gap in them.
std::vector<LocalLeaderboards::Entry> LocalLeaderboards::Ranked(const std::string& id) const {
  std::vector<Entry> ranked;
  auto it = boards_.find(id);
  if (it == boards_.end()) return ranked;
  const std::string self = players_.GetLocalPlayer().id;
  for (const Entry& e : it->second) {
    auto hidden = hidden_.find(e.playerId);
    // A hidden player's entries are kept but shown to nobody else.
    if (hidden != hidden_.end() && hidden->second && e.playerId != self) continue;
    ranked.push_back(e);
  }
  // order_ is called without a test for an empty function; LoadScores has already turned away
  // boards it does not know.
  bool lower = order_(id).value_or(ScoreOrder::LowerIsBetter) == ScoreOrder::LowerIsBetter;
  std::stable_sort(ranked.begin(), ranked.end(), [lower](const Entry& a, const Entry& b) {
    if (a.value != b.value) return lower ? a.value < b.value : a.value > b.value;
    return a.sequence < b.sequence;
  });
  return ranked;
}

void LocalLeaderboards::LoadRun(const std::string&, const std::string&, RunDone done) {
  MainThread::Post([done = std::move(done)] { done("", "runs are kept only on the game's server"); });
}

void LocalLeaderboards::LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) {
  ScorePage answer;
  if (!HasLeaderboard(id)) {
    answer.error = "no such leaderboard";
  } else {
    // A count of zero or less still gives one row, and no page exceeds 100.
    count = std::clamp(count, 1, 100);
    std::vector<Entry> ranked = Ranked(id);
    const std::string self = players_.GetLocalPlayer().id;
    // ranked.size() stands for "no entry of their own": such a player gets no localUserScore, and
    // a centred page falls back to the top.
    std::size_t own = ranked.size();
    for (std::size_t i = 0; i < ranked.size(); ++i)
      if (ranked[i].playerId == self) own = i;
    auto score = [&](std::size_t i) {
      return LeaderboardScore{ranked[i].playerId, ranked[i].alias, ranked[i].value, static_cast<std::int64_t>(i + 1)};
    };
    if (own < ranked.size()) answer.localUserScore = score(own);
    // For count 10 and the player at index 20, first is 15 and the page shows ranks 16 to 25; at
    // index 3 it starts at 0. Near the end the page runs short instead of shifting up: index 99 of
    // 100 gives first 94 and six rows.
    std::size_t first = 0;
    if (page == LeaderboardPage::CenteredOnPlayer && own < ranked.size())
      first = own > static_cast<std::size_t>(count / 2) ? own - count / 2 : 0;
    for (std::size_t i = first; i < ranked.size() && answer.scores.size() < static_cast<std::size_t>(count); ++i)
      answer.scores.push_back(score(i));
  }
  if (done) MainThread::Post([done, answer] { done(answer); });
}

// The flag belongs to the player, not to a board, so it applies to all boards at once.
void LocalLeaderboards::SetHidden(bool hidden, ReportDone done) {
  std::string error;
  if (!players_.IsSignedIn()) {
    error = "not signed in";
  } else {
    hidden_[players_.GetLocalPlayer().id] = hidden;
    if (!Save(error)) Log::Error("Local leaderboards not saved: " + error);
  }
  if (done) MainThread::Post([done, error] { done(error); });
}

void LocalLeaderboards::Load() {
  if (!Files::Exists(path_)) return;
  TextFile file = Files::ReadAllText(path_);
  // Parsing runs with exceptions off: malformed text gives a discarded value, which is not an
  // object and so fails the format check below.
  nlohmann::json doc = file ? nlohmann::json::parse(file.text, nullptr, false) : nlohmann::json();
  // Also drops whatever was read before the fault was found, so a file is taken whole or not at
  // all.
  auto refuse = [&](const std::string& why) {
    std::string aside = Files::SetAside(path_);
    Log::Error("Local leaderboards " + path_ + " unreadable (" + why + "): moved to " + aside);
    boards_.clear();
    hidden_.clear();
  };
  if (!file) return refuse(file.error);
  const auto format = doc.is_object() ? doc.find("format") : doc.end();
  // The tests depend on their order: doc["boards"] may only be indexed once doc is known to be an
  // object. A missing key is then inserted as null and refused.
  if (!doc.is_object() || format == doc.end() || !format->is_number_integer() || *format != kFormat ||
      !doc["boards"].is_object())
    return refuse("not a boards file");
  // at() and get() throw on a missing key or a wrong type, so one malformed entry refuses the
  // whole file.
  try {
    for (auto& [id, entries] : doc["boards"].items()) {
      for (const auto& e : entries) {
        const nlohmann::json &value = e.at("value"), &sequence = e.at("sequence");
        // A value past 64 bits would wrap, and a sequence near the top would leave none for later reports.
        if (!FitsInt64(value) || !FitsInt64(sequence) || sequence.get<std::int64_t>() >= kMaxSequence)
          return refuse("a score out of range on " + id);
        Entry entry{e.at("player").get<std::string>(), e.at("alias").get<std::string>(), value.get<std::int64_t>(),
                    sequence.get<std::int64_t>()};
        // Sequences 3, 7 and 5 in the file leave the next report with 8, so new scores rank behind
        // older equal ones.
        nextSequence_ = std::max(nextSequence_, entry.sequence + 1);
        boards_[id].push_back(std::move(entry));
      }
    }
    if (doc.contains("hidden"))
      for (auto& [player, flag] : doc["hidden"].items()) hidden_[player] = flag.get<bool>();
  } catch (const nlohmann::json::exception& e) {
    refuse(e.what());
  }
}

// Writes the complete state each time. `error` is overwritten with the writer's text whatever the
// outcome, so callers should go by the returned bool.
bool LocalLeaderboards::Save(std::string& error) const {
  nlohmann::json doc{{"format", kFormat}, {"boards", nlohmann::json::object()}, {"hidden", nlohmann::json::object()}};
  for (const auto& [id, entries] : boards_) {
    nlohmann::json list = nlohmann::json::array();
    for (const Entry& e : entries)
      list.push_back({{"player", e.playerId}, {"alias", e.alias}, {"value", e.value}, {"sequence", e.sequence}});
    doc["boards"][id] = std::move(list);
  }
  for (const auto& [player, flag] : hidden_) doc["hidden"][player] = flag;
  FileResult written = Files::WriteAllText(path_, doc.dump(1));
  error = written.error;
  return written.ok;
}

}  // namespace kestrova
