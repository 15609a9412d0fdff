/*
 * Runs sign-in as a chain of calls: get a token or use the kept one, read the player, then load
 * the leaderboards. Attempt starts the chain, each step passes the attempt number on, and Fail
 * either ends it or starts it again from Attempt after a delay. Callers wait in waiting_ and are
 * all answered together by Finish, so each way out of the chain has to end there.
 */
#include "platform/backends/services/online_game_services.h"

#include <cmath>

#include "platform/backends/services/main_thread_timer.h"
#include "platform/log.h"

namespace kestrova {

OnlineGameServices::OnlineGameServices(ServicesSession& session, SignInRetry retry)
    : session_(session), retry_(retry) {}

void OnlineGameServices::SignIn(Done done) {
  if (IsSignedIn()) {
    done("");
    return;
  }
  waiting_.push_back(std::move(done));
  if (waiting_.size() == 1) Attempt(1);  // later callers join the running sign-in
}

void OnlineGameServices::Attempt(int attempt) {
  if (session_.HasToken()) {
    FetchPlayer(attempt);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  session_.SignInCall([this, alive, attempt](const ServicesAnswer& answer) {
    if (alive.expired()) return;
    if (!answer.error.empty()) return Fail(attempt, answer);
    const auto& token = answer.body.find("token");
    const auto& player = answer.body.find("player");
    // For a body that is not an object, find gives end(), so these tests also cover an answer of
    // another JSON type.
    if (token == answer.body.end() || !token->is_string() || player == answer.body.end() || !player->is_object()) {
      Log::Error("Game services sign-in: the answer has no token or player");
      return Finish("unreadable answer");
    }
    session_.SetToken(token->get<std::string>());
    ReadPlayer(*player);
    // The token is already set, so if this step fails, the next attempt goes through FetchPlayer
    // instead of signing in again.
    FetchLeaderboards(attempt);
  });
}

void OnlineGameServices::FetchPlayer(int attempt) {
  std::weak_ptr<bool> alive = alive_;
  session_.Call("GET", "/v1/player", nullptr, [this, alive, attempt](const ServicesAnswer& answer) {
    if (alive.expired()) return;
    // Relies on the session having dropped its token after a 401: while HasToken() is true,
    // Attempt comes straight back here. The attempt number stays the same, as this is not counted
    // as a failed try.
    if (answer.status == 401) return Attempt(attempt);  // the kept token is gone: sign in anew
    if (!answer.error.empty()) return Fail(attempt, answer);
    ReadPlayer(answer.body);
    FetchLeaderboards(attempt);
  });
}

void OnlineGameServices::FetchLeaderboards(int attempt) {
  std::weak_ptr<bool> alive = alive_;
  session_.Call("GET", "/v1/leaderboards", nullptr, [this, alive, attempt](const ServicesAnswer& answer) {
    if (alive.expired()) return;
    if (!answer.error.empty()) return Fail(attempt, answer);
    leaderboards_.clear();
    // An answer without a list still completes the sign-in, with no leaderboards known.
    if (auto list = answer.body.find("leaderboards"); list != answer.body.end() && list->is_array()) {
      for (const auto& board : *list) {
        if (board.is_object() && board.contains("id") && board["id"].is_string()) leaderboards_.insert(board["id"]);
      }
    }
    signedIn_ = true;
    Finish("");
  });
}

void OnlineGameServices::Fail(int attempt, const ServicesAnswer& answer) {
  bool refused = answer.status >= 400 && answer.status < 500;
  if (refused || attempt >= retry_.attempts) return Finish(answer.error);
  // With the default settings, failures of attempts 1, 2 and 3 wait 0.5, 1 and 2 seconds; a
  // failure of attempt 4 has already finished above.
  double delay = retry_.firstDelaySeconds * std::pow(2.0, attempt - 1);
  Log::Warning("Game services sign-in failed (" + answer.error + "), trying again in " + std::to_string(delay) + " s");
  std::weak_ptr<bool> alive = alive_;
  PostAfter(delay, [this, alive, attempt] {
    if (!alive.expired()) Attempt(attempt + 1);
  });
}

void OnlineGameServices::Finish(const std::string& error) {
  // The list is taken out first because a callback may call SignIn again. That call then finds
  // waiting_ empty, so it starts a new attempt and does not alter the list being walked.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done(error);
}

void OnlineGameServices::ReadPlayer(const nlohmann::json& body) {
  if (!body.is_object()) return;
  // A field that is missing or of the wrong type keeps its old value, so an answer holding just
  // the alias leaves the id alone.
  if (auto id = body.find("id"); id != body.end() && id->is_string()) player_.id = id->get<std::string>();
  if (auto alias = body.find("alias"); alias != body.end() && alias->is_string())
    player_.alias = alias->get<std::string>();
}

void OnlineGameServices::SetAlias(const std::string& alias, Done done) {
  std::weak_ptr<bool> alive = alive_;
  session_.Call("POST", "/v1/player/alias", {{"alias", alias}},
                [this, alive, done = std::move(done)](const ServicesAnswer& answer) {
                  // The caller gets its answer even if this object is gone; only the update of
                  // player_ depends on it.
                  if (!alive.expired() && answer.error.empty()) ReadPlayer(answer.body);
                  done(answer.error);
                });
}

}  // namespace kestrova
