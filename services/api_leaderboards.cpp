/*
 * Serves the list of leaderboards, run downloads, score posts and ranked pages for a signed-in
 * player. LeaderboardCall finds the board and its order, then branches on the action. A posted
 * score is checked for type, sign and range, then goes to runs_ if it carries a run and otherwise
 * straight to storage. Reads combine storage's ranking with the verified values from runs_; when
 * runs_ is null, the answers leave out the verified marks and the run status.
 */
#include "services/api.h"
#include "services/api_replies.h"
#include "services/request_checks.h"
#include "services/run_verification.h"

namespace kestrova::services {
namespace {

using nlohmann::json;

using VerifiedValues = std::map<std::int64_t, std::int64_t>;

// An entry is marked verified when its value is the one its player's verified run scored.
json Entry(const RankedScore& score, const VerifiedValues* verified) {
  json entry = ToJson(score);
  if (verified) {
    auto found = verified->find(score.playerId);
    // If a player's verified run scored 900 but the entry shows 950, the mark is false, as it is
    // for a player without a verified run.
    entry["verified"] = found != verified->end() && found->second == score.value;
  }
  return entry;
}

json OwnEntry(const std::optional<RankedScore>& entry, const VerifiedValues* verified = nullptr) {
  // A player without an entry gets an explicit null, so the field is still present.
  return entry ? Entry(*entry, verified) : json(nullptr);
}

json Scores(const std::vector<RankedScore>& page, const VerifiedValues* verified) {
  json list = json::array();
  for (const auto& score : page) list.push_back(Entry(score, verified));
  return list;
}

}  // namespace

// rest is what follows "/v1/leaderboards": nothing or "<id>/<action>", each part decoded.
ApiResponse Api::LeaderboardCall(const ApiRequest& request, std::int64_t player, const Segments& rest) const {
  if (rest.empty()) {
    if (request.method != "GET") return Error(405, "method not allowed", player);
    json boards = json::array();
    for (const auto& [id, order] : settings_.leaderboards) {
      boards.push_back({{"id", id}, {"order", order == ScoreOrder::HigherIsBetter ? "higher" : "lower"}});
    }
    return Reply(200, {{"leaderboards", boards}}, player);
  }
  // Must come before the two-part test below, which would reject this path. With runs off it falls
  // through to that 404.
  if (rest.size() == 3 && rest[1] == "runs" && request.method == "GET" && runs_) {
    if (settings_.leaderboards.count(rest[0]) == 0) return Error(404, "unknown leaderboard", player);
    return runs_->Download(rest[0], rest[2], player);
  }
  if (rest.size() != 2) return Error(404, "not found", player);
  const std::string& id = rest[0];
  const std::string& action = rest[1];
  auto board = settings_.leaderboards.find(id);
  if (board == settings_.leaderboards.end()) return Error(404, "unknown leaderboard", player);
  ScoreOrder order = board->second;

  if (action == "scores") {
    if (request.method != "POST") return Error(405, "method not allowed", player);
    auto body = ParseObject(request.body);
    if (body.error) return *body.error;
    auto value = body.json.find("value");
    if (value == body.json.end() || !value->is_number()) return Error(400, "\"value\" must be a number", player);
    // 5.0 is refused as well, because the parser makes it a float.
    if (value->is_number_float()) return Error(400, "\"value\" must be a whole number", player);
    // Unsigned values are left to the next check: 2^63 read as int64 would look negative and get
    // the wrong message.
    if (value->is_number_integer() && value->get<std::int64_t>() < 0 && !value->is_number_unsigned())
      return Error(400, "\"value\" must not be negative", player);
    // Has to precede the int64 read below, where a larger value would wrap.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
      return Error(400, "\"value\" is out of range", player);
    std::int64_t score = value->get<std::int64_t>();
    ScoreRange range = RangeOf(settings_, id, order);
    // Both ends of the range are allowed. A well-formed score outside it gets 422, unlike the 400
    // for malformed ones.
    if (score < range.min || score > range.max)
      return Error(422, "\"value\" is outside the leaderboard's range", player);
    // A post with a run is answered entirely by runs_. With runs off, the "run" field is ignored
    // and the score is stored like any other.
    if (auto run = body.json.find("run"); runs_ && run != body.json.end()) return runs_->Post(id, player, score, *run);
    if (settings_.verifyRuns == "required")
      return Error(422, "this server takes a score only with its run (\"run\": the inputs file)", player);
    auto outcome = storage_.ReportScore(id, order, player, score, clock_());
    return Reply(200, {{"accepted", true}, {"best", outcome.best}, {"improved", outcome.improved}}, player);
  }

  // The remaining actions are reads, so a POST to an unknown action gets 405 before its name is
  // looked at.
  if (request.method != "GET") return Error(405, "method not allowed", player);
  if (action == "me") {
    json me = {{"player", OwnEntry(storage_.Entry(id, order, player))}};
    if (runs_) me["run"] = runs_->Status(id, player);
    return Reply(200, me, player);
  }
  if (action != "top" && action != "around") return Error(404, "not found", player);
  // These are the defaults without "count": the largest page for "top", 10 entries for "around".
  int count = action == "top" ? kMaxPageSize : 10;
  if (auto given = request.query.find("count"); given != request.query.end()) {
    auto parsed = ParsePageSize(given->second);
    if (!parsed) return Error(400, "\"count\" must be 1..100", player);
    count = *parsed;
  }
  auto standing = storage_.EntryAndPage(id, order, player, action == "top" ? PageAt::Top : PageAt::Player, count);
  if (!runs_)
    return Reply(200, {{"scores", Scores(standing.page, nullptr)}, {"player", OwnEntry(standing.entry)}}, player);
  // Fetched once for the whole board, then looked up by player id for each entry.
  const VerifiedValues verified = runs_->VerifiedValues(id);
  return Reply(200,
               {{"scores", Scores(standing.page, &verified)},
                {"player", OwnEntry(standing.entry, &verified)},
                {"run", runs_->Status(id, player)}},
               player);
}

}  // namespace kestrova::services
