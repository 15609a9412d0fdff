/*
 * Takes a score post with its run, answers it after cheap checks, and settles it when a verdict
 * arrives. Post validates the text, stores the post as pending and submits a job to the pool; the
 * pool's threads later call Finish, which updates the store and the board. Status, Download and
 * VerifiedValues read back what those two stored. Request handling and verifier threads therefore
 * meet in the store, which does its own locking.
 */
#include "services/run_verification.h"

#include <charconv>

#include "services/api_replies.h"
#include "services/run_header.h"

namespace kestrova::services {

RunVerification::RunVerification(Storage& storage, const ServerSettings& settings, Api::Clock clock)
    : storage_(storage), settings_(settings), clock_(std::move(clock)) {
  // Without a game path pool_ stays null, and Post then marks well-formed runs unverifiable.
  if (settings_.gamePath.empty()) return;
  VerifierLimits limits{settings_.gamePath, settings_.verifierCpuSeconds,
                        static_cast<std::size_t>(settings_.verifierMemoryMb), settings_.verifierWallSeconds, ""};
  pool_ = std::make_unique<VerifierPool>(limits, settings_.verifiers, settings_.runQueue,
                                         [this](const RunJob& job, const Verdict& verdict) { Finish(job, verdict); });
}

// The pool goes first: its last verdicts still reach the store.
RunVerification::~RunVerification() { pool_.reset(); }

RunStore& RunVerification::Store() {
  // The first use may come from a request or from a verifier thread, and call_once lets one of
  // them open the database. If opening throws, the flag stays unset and the next call tries again.
  std::call_once(opened_, [this] { store_ = std::make_unique<RunStore>(RunsDatabasePath(settings_)); });
  return *store_;
}

ApiResponse RunVerification::Post(const std::string& board, std::int64_t player, std::int64_t value,
                                  const nlohmann::json& run) {
  if (!run.is_string()) return Error(400, "\"run\" must be the inputs file's text", player);
  const auto& text = run.get_ref<const std::string&>();
  if (text.size() > settings_.maxRunBytes) return Error(413, "the run is larger than the server takes", player);
  RunHeaderResult parsed = ParseRunHeader(text, settings_.maxRunSteps);
  if (!parsed.error.empty()) return Error(422, "the run is not a valid inputs file: " + parsed.error, player);
  const RunHeader& header = parsed.header;
  // Boards are "<challenge>_BE", and challenges "<car>_<track>_<type>".
  std::string challenge = board.size() > 3 ? board.substr(0, board.size() - 3) : board;
  if (header.challenge != challenge) return Error(422, "the run is of another challenge", player);
  // For board "mini_alps_RACE_BE" the challenge is "mini_alps_RACE" and the car must be "mini".
  // Without an underscore, substr takes the whole challenge name.
  if (header.car != challenge.substr(0, challenge.find('_'))) return Error(422, "the run is of another car", player);

  std::int64_t now = clock_();
  RunPost post{value, RunStatus::Pending, "", now};
  if (!pool_ || header.gameVersion != settings_.gameVersion) {
    post.status = RunStatus::Unverifiable;
    post.reason = !pool_ ? "the server cannot simulate runs" : "the run is of game version " + header.gameVersion;
    Store().SetPost(board, player, post);
    if (settings_.verifyRuns != "required") Enter(board, player, value, now);
    return Reply(200, {{"accepted", true}, {"status", ToString(post.status)}, {"reason", post.reason}}, player);
  }
  // The pending state is stored before Submit because a verifier may finish at once; stored
  // afterwards, it could overwrite the verdict.
  Store().SetPost(board, player, post);
  RunJob job{board, challenge, settings_.speedBoards.count(board) > 0, player, value, text, now};
  if (!pool_->Submit(std::move(job))) {
    // A full queue replaces the pending state just written, since no verdict will ever come for
    // this post.
    post.status = RunStatus::Rejected;
    post.reason = "the verifiers are busy";
    Store().SetPost(board, player, post);
    return Error(503, "the verifiers are busy; post again later", player);
  }
  return Reply(200, {{"accepted", true}, {"status", "pending"}}, player);
}

void RunVerification::Enter(const std::string& board, std::int64_t player, std::int64_t value, std::int64_t at) {
  // A board that is not configured has no score order, so nothing is reported for it.
  auto found = settings_.leaderboards.find(board);
  if (found != settings_.leaderboards.end()) storage_.ReportScore(board, found->second, player, value, at);
}

void RunVerification::Finish(const RunJob& job, const Verdict& verdict) {
  try {
    std::int64_t now = clock_();
    // The post keeps its original time rather than the time of the verdict, because the check
    // further down recognises the post by postedAt and the claimed value.
    RunPost post{job.claimed, verdict.status, verdict.reason, job.postedAt};
    if (verdict.status == RunStatus::Verified) {
      auto found = settings_.leaderboards.find(job.board);
      // A board without a configured order is compared as lower is better.
      bool higher = found != settings_.leaderboards.end() && found->second == ScoreOrder::HigherIsBetter;
      Store().KeepVerified(job.board, job.player, higher, {job.claimed, job.inputs, now});
      Enter(job.board, job.player, job.claimed, now);
    } else if (verdict.status != RunStatus::Rejected && settings_.verifyRuns != "required") {
      Enter(job.board, job.player, job.claimed, now);  // the verifier failed, not the run
    }
    // A later post of the player has its own state: this verdict does not overwrite it.
    auto current = Store().Post(job.board, job.player);
    // If the player posted 6000 and then 5900 before the first verdict, the stored post holds 5900
    // and the verdict on 6000 leaves it alone. The verified run and the board entry above are
    // updated either way.
    if (!current || (current->at == job.postedAt && current->value == job.claimed))
      Store().SetPost(job.board, job.player, post);
  } catch (const StorageError&) {
    // The post stays pending; the player sees it and may post again.
  }
}

nlohmann::json RunVerification::Status(const std::string& board, std::int64_t player) {
  auto post = Store().Post(board, player);
  if (!post) return nullptr;
  nlohmann::json status = {{"status", ToString(post->status)}, {"value", post->value}};
  if (!post->reason.empty()) status["reason"] = post->reason;
  return status;
}

ApiResponse RunVerification::Download(const std::string& board, const std::string& playerText, std::int64_t caller) {
  std::int64_t player = 0;
  auto [end, error] = std::from_chars(playerText.data(), playerText.data() + playerText.size(), player);
  // Trailing characters, an empty text and an overflowing number are refused here; from_chars
  // accepts a minus sign, so the sign needs its own test.
  if (error != std::errc() || end != playerText.data() + playerText.size() || player <= 0)
    return Error(400, "the player must be a player id", caller);
  auto run = Store().Verified(board, player);
  if (!run) return Error(404, "no verified run", caller);
  // The id goes out as a string, so readers that hold JSON numbers as doubles don't round ids
  // above 2^53.
  return Reply(200, {{"player", std::to_string(player)}, {"value", run->value}, {"inputs", run->inputs}}, caller);
}

std::map<std::int64_t, std::int64_t> RunVerification::VerifiedValues(const std::string& board) {
  return Store().VerifiedValues(board);
}

}  // namespace kestrova::services
