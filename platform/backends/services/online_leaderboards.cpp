/*
 * Turns leaderboard requests into server calls and their JSON answers into score pages, runs and
 * error strings. Score reports, new or kept, go through Post, which uses the answer to decide
 * whether the outbox gains or loses an entry; PostPending feeds it the kept ones. The read helpers
 * accept partial answers, leaving out what they cannot use instead of failing the page. The
 * offline class gives the same kinds of answers without a server, through the main-thread queue.
 */
#include "platform/backends/services/online_leaderboards.h"

#include <algorithm>

#include "platform/backends/services/score_outbox.h"
#include "platform/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova {
namespace {

std::optional<LeaderboardScore> ReadScore(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto text = [&](const char* key) {
    auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  auto number = [&](const char* key) -> std::optional<std::int64_t> {
    auto found = entry.find(key);
    if (found == entry.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
  };
  auto value = number("value"), rank = number("rank");
  // Value and rank are required, since a made-up 0 would look like a real score. Player and alias
  // may be missing and become "", and a missing verified flag counts as false.
  if (!value || !rank) return std::nullopt;
  auto verified = entry.find("verified");
  return LeaderboardScore{text("player"), text("alias"), *value, *rank,
                          verified != entry.end() && verified->is_boolean() && verified->get<bool>()};
}

RunState ReadRunState(const nlohmann::json& body) {
  RunState state;
  auto run = body.find("run");
  if (run == body.end() || !run->is_object()) return state;
  if (auto status = run->find("status"); status != run->end() && status->is_string()) state.status = *status;
  if (auto reason = run->find("reason"); reason != run->end() && reason->is_string()) state.reason = *reason;
  return state;
}

ScorePage ReadPage(const nlohmann::json& body) {
  ScorePage page;
  if (auto scores = body.find("scores"); scores != body.end() && scores->is_array()) {
    for (const auto& entry : *scores) {
      // An entry that cannot be read is skipped, so one bad row does not cost the rest of the
      // page.
      if (auto score = ReadScore(entry)) page.scores.push_back(*score);
    }
  }
  // ReadScore gives nothing for a JSON null, so a player without a score may be sent as null or
  // left out.
  if (auto own = body.find("player"); own != body.end()) page.localUserScore = ReadScore(*own);
  page.localRun = ReadRunState(body);
  return page;
}

}  // namespace

bool OnlineLeaderboards::HasLeaderboard(const std::string& id) const { return services_.Leaderboards().contains(id); }

void OnlineLeaderboards::ReportScore(const std::string& id, std::int64_t value, const std::string& run,
                                     ReportDone done) {
  Post(id, value, run, false, std::move(done));
}

// `kept` says that the report is already in the outbox: it decides whether a failure adds an entry
// and whether a final answer removes one.
void OnlineLeaderboards::Post(const std::string& id, std::int64_t value, const std::string& run, bool kept,
                              ReportDone done) {
  std::weak_ptr<bool> alive = alive_;
  nlohmann::json body = {{"value", value}};
  if (!run.empty()) body["run"] = run;
  services_.Session().Call("POST", "/v1/leaderboards/" + ServicesSession::Escape(id) + "/scores", body,
                           [this, alive, id, value, run, kept, done = std::move(done)](const ServicesAnswer& answer) {
                             // A server that takes no runs (an older one) still takes the score.
                             if (answer.status == 413 && !run.empty() && !alive.expired())
                               return Post(id, value, "", kept, done);
                             // No answer, or a server that could not take it: the report may still count later.
                             // A refusal (4xx) never will.
                             bool retry = !answer.error.empty() && (answer.status == 0 || answer.status >= 500);
                             // A new report answered with 503 is added, while a kept one stays as
                             // it is and is not added twice. A kept report answered with success
                             // or 404 is removed. Removal goes by id and value, so it also finds
                             // the entry when the run was left out on the second try.
                             if (!alive.expired() && outbox_) {
                               if (answer.error.empty() && kept) outbox_->Remove(id, value);
                               if (!answer.error.empty() && !retry && kept) outbox_->Remove(id, value);
                               if (retry && !kept) outbox_->Add(id, value, run);
                             }
                             if (done) done(answer.error);
                           });
}

void OnlineLeaderboards::PostPending() {
  // posting_ blocks a second round while one is running, which would send the same reports twice.
  if (!outbox_ || posting_ || outbox_->pending().empty()) return;
  posting_ = true;
  // Shared by all the callbacks of this round: with 3 reports it goes 3, 2, 1, 0, and the last
  // answer, whether success or failure, allows the next round.
  auto left = std::make_shared<std::size_t>(outbox_->pending().size());
  Log::Info("Posting " + std::to_string(*left) + " kept score reports");
  std::weak_ptr<bool> alive = alive_;
  // Walks a copy, because answers add to and remove from the outbox's own list and would
  // invalidate the loop's iterators.
  for (const ScoreOutbox::Report& report : std::vector<ScoreOutbox::Report>(outbox_->pending())) {
    Post(report.id, report.value, report.run, true, [this, alive, left](const std::string&) {
      if (!alive.expired() && --*left == 0) posting_ = false;
    });
  }
}

void OnlineLeaderboards::LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) {
  // A count of 0 asks for 1 row and 500 asks for 100.
  count = std::clamp(count, 1, 100);
  std::string action = page == LeaderboardPage::Top ? "/top" : "/around";
  services_.Session().Call(
      "GET", "/v1/leaderboards/" + ServicesSession::Escape(id) + action + "?count=" + std::to_string(count), nullptr,
      [done = std::move(done)](const ServicesAnswer& answer) {
        if (!answer.error.empty()) {
          ScorePage failed;
          failed.error = answer.error;
          done(failed);
          return;
        }
        done(ReadPage(answer.body));
      });
}

void OnlineLeaderboards::LoadRun(const std::string& id, const std::string& playerId, RunDone done) {
  services_.Session().Call(
      "GET", "/v1/leaderboards/" + ServicesSession::Escape(id) + "/runs/" + ServicesSession::Escape(playerId), nullptr,
      [done = std::move(done)](const ServicesAnswer& answer) {
        if (!answer.error.empty()) return done("", answer.error);
        auto inputs = answer.body.find("inputs");
        // An empty run counts as an error, so a caller that gets an empty error string has a run
        // to use.
        if (inputs == answer.body.end() || !inputs->is_string() || inputs->get_ref<const std::string&>().empty())
          return done("", "the server's answer holds no run");
        done(inputs->get<std::string>(), "");
      });
}

void OnlineLeaderboards::SetHidden(bool hidden, ReportDone done) {
  services_.Session().Call("POST", "/v1/player/hidden", {{"hidden", hidden}},
                           [done = std::move(done)](const ServicesAnswer& answer) {
                             if (done) done(answer.error);
                           });
}

void OfflineLeaderboards::ReportScore(const std::string&, std::int64_t, const std::string&, ReportDone done) {
  // Queued instead of called directly, so the callback comes from the main-thread queue and not
  // from inside the caller's own call.
  MainThread::Post([done = std::move(done)] { done("offline"); });
}

void OfflineLeaderboards::LoadScores(const std::string&, LeaderboardPage, int, PageDone done) {
  MainThread::Post([done = std::move(done)] {
    ScorePage page;
    page.error = "offline";
    done(page);
  });
}

void OfflineLeaderboards::LoadRun(const std::string&, const std::string&, RunDone done) {
  MainThread::Post([done = std::move(done)] { done("", "offline"); });
}

void OfflineLeaderboards::SetHidden(bool, ReportDone done) {
  MainThread::Post([done = std::move(done)] { done("offline"); });
}

}  // namespace kestrova
