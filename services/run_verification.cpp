/*
 * Takes runs posted with scores through verification and onto the leaderboards. Post checks a run
 * and either records it as unverifiable at once or puts it in the shared queue. A verifier pool,
 * here or on another machine, takes it from there, and a local pool hands each verdict to Finish,
 * which keeps the run, enters the score and closes the job. Status, Download and VerifiedValues
 * read back what the store holds. The store and the leaderboards are separate, so the order of
 * writes between them matters.
 */
#include "services/run_verification.h"

#include <unistd.h>

#include <charconv>

#include "services/api_replies.h"
#include "services/run_header.h"

namespace kestrova::services {

VerifierLimits VerifierLimitsOf(const ServerSettings& settings) {
  return {settings.gamePath, settings.verifierCpuSeconds, static_cast<std::size_t>(settings.verifierMemoryMb),
          settings.verifierWallSeconds, settings.verifierScratch};
}

// The configured name wins. Otherwise host and process id are joined, so two processes on one
// machine get different names, which the queue needs to tell whose runs are being renewed.
std::string VerifierName(const ServerSettings& settings) {
  if (!settings.verifierName.empty()) return settings.verifierName;
  // The zeroed buffer and the length one short of its size keep the name terminated, even when the
  // call fails or cuts it.
  char host[256] = "";
  ::gethostname(host, sizeof host - 1);
  return std::string(host) + ":" + std::to_string(::getpid());
}

RunVerification::RunVerification(Storage& storage, RunStore& runs, const ServerSettings& settings, Api::Clock clock,
                                 int verifiers)
    : storage_(storage), runs_(runs), settings_(settings), clock_(std::move(clock)) {
  // With no game or no verifiers pool_ stays null. Posts are still accepted and can be queued for
  // verifiers elsewhere.
  if (settings_.gamePath.empty() || verifiers < 1) return;
  VerifierPool::Options options{verifiers, VerifierName(settings_), settings_.verifierStaleSeconds};
  // Uses clock_, as the parameter has been moved from. The callback holds this, so the object must
  // stay at one address while the pool lives.
  pool_ = std::make_unique<VerifierPool>(VerifierLimitsOf(settings_), options, runs_, clock_,
                                         [this](const RunJob& job, const Verdict& verdict) { Finish(job, verdict); });
}

RunVerification::~RunVerification() = default;

ApiResponse RunVerification::Post(const std::string& board, std::int64_t player, std::int64_t value,
                                  const nlohmann::json& run) {
  // The checks run from cheap to costly: type and size come before parsing, and all of them before
  // anything is stored.
  if (!run.is_string()) return Error(400, "\"run\" must be the inputs file's text", player);
  const auto& text = run.get_ref<const std::string&>();
  if (text.size() > settings_.maxRunBytes) return Error(413, "the run is larger than the server takes", player);
  RunHeaderResult parsed = ParseRunHeader(text, settings_.maxRunSteps);
  if (!parsed.error.empty()) return Error(422, "the run is not a valid inputs file: " + parsed.error, player);
  const RunHeader& header = parsed.header;
  // Boards are "<challenge>_BE", and challenges "<car>_<track>_<type>".
  std::string challenge = board.size() > 3 ? board.substr(0, board.size() - 3) : board;
  // The challenge is the board name without its last three characters, and the car is the part
  // before the first underscore: board A_B_C_BE gives challenge A_B_C and car A.
  if (header.challenge != challenge) return Error(422, "the run is of another challenge", player);
  if (header.car != challenge.substr(0, challenge.find('_'))) return Error(422, "the run is of another car", player);
  // A simulation costs what its steps and restarts cost: no more than a genuine run can.
  if (header.reloads > static_cast<std::size_t>(settings_.maxRunReloads))
    return Error(422, "the run restarts the race more than " + std::to_string(settings_.maxRunReloads) + " times",
                 player);
  // Each restart begins the race anew and so earns another full allowance: a limit of 6000 steps
  // with 2 restarts allows 18000. Boards without an entry have only the general step limit.
  if (auto limit = settings_.runStepLimits.find(board);
      limit != settings_.runStepLimits.end() && header.steps > limit->second * (header.reloads + 1))
    return Error(422, "the run is longer than the challenge's time limit allows", player);

  std::int64_t now = clock_();
  // Verified where some verifier runs this game's version: here or on another machine.
  if (settings_.gameVersion.empty() || header.gameVersion != settings_.gameVersion) {
    // Nothing is queued on this path, so the post's final state is written here. The reply says
    // accepted even when verification is required and the score is therefore not entered.
    RunPost post{value, RunStatus::Unverifiable, "", now};
    post.reason = settings_.gameVersion.empty() ? "the server cannot simulate runs"
                                                : "the run is of game version " + header.gameVersion;
    runs_.SetPost(board, player, post);
    if (settings_.verifyRuns != "required") Enter(board, player, value, now);
    return Reply(200, {{"accepted", true}, {"status", ToString(post.status)}, {"reason", post.reason}}, player);
  }
  RunJob job{board, challenge, settings_.speedBoards.count(board) > 0, player, value, text, now, "", ""};
  // Enqueue also marks the post pending, in the same step, so there is no SetPost here. The score
  // is not entered until a verdict arrives.
  switch (runs_.Enqueue(job, {settings_.runQueue, settings_.runsPerPlayer})) {
    case QueueResult::Full: return Error(503, "the verifiers are busy; post again later", player);
    case QueueResult::PlayerFull:
      return Error(429,
                   "your runs on " + std::to_string(settings_.runsPerPlayer) +
                       " other boards are still waiting for verification; post again when they are judged",
                   player);
    case QueueResult::Queued: break;
  }
  // Without a local pool the run waits in the shared queue for a verifier on another machine.
  if (pool_) pool_->Nudge();
  return Reply(200, {{"accepted", true}, {"status", "pending"}}, player);
}

void RunVerification::Enter(const std::string& board, std::int64_t player, std::int64_t value, std::int64_t at) {
  // The settings decide which boards exist and which way they sort; a board not listed there is
  // skipped silently.
  auto found = settings_.leaderboards.find(board);
  if (found != settings_.leaderboards.end()) storage_.ReportScore(board, found->second, player, value, at);
}

// Every step can be done again: a verifier that dies half way leaves the run queued, and the
// next one to take it writes the same verdict.
void RunVerification::Finish(const RunJob& job, const Verdict& verdict) {
  std::int64_t now = clock_();
  // Carries the time of posting, not of the verdict; the kept run and the leaderboard entry below
  // take the current time.
  RunPost post{job.claimed, verdict.status, verdict.reason, job.postedAt};
  if (verdict.status == RunStatus::Pending) post.status = RunStatus::Unverifiable;  // the verifier failed, not the run
  if (post.status == RunStatus::Verified) {
    auto found = settings_.leaderboards.find(job.board);
    bool higher = found != settings_.leaderboards.end() && found->second == ScoreOrder::HigherIsBetter;
    runs_.KeepVerified(job.board, job.player, higher, {job.claimed, job.inputs, now});
    Enter(job.board, job.player, job.claimed, now);
  } else if (post.status == RunStatus::Unverifiable && settings_.verifyRuns != "required") {
    // A rejected run reaches neither branch, so its score is not entered in any mode.
    Enter(job.board, job.player, job.claimed, now);
  }
  // Must come last, since it takes the run out of the queue. If it ran first, a stop before the
  // writes above would lose the score with nothing left to retry.
  runs_.Finish(job, post);
}

nlohmann::json RunVerification::Status(const std::string& board, std::int64_t player) {
  auto post = runs_.Post(board, player);
  // No post gives JSON null, and the reason is present only when there is one.
  if (!post) return nullptr;
  nlohmann::json status = {{"status", ToString(post->status)}, {"value", post->value}};
  if (!post->reason.empty()) status["reason"] = post->reason;
  return status;
}

ApiResponse RunVerification::Download(const std::string& board, const std::string& playerText, std::int64_t caller) {
  std::int64_t player = 0;
  auto [end, error] = std::from_chars(playerText.data(), playerText.data() + playerText.size(), player);
  // The whole text must be a positive number: "12x" fails on end, and "-5", which from_chars
  // accepts, fails on the sign. The caller's id serves only the reply, so any player's kept run
  // can be fetched.
  if (error != std::errc() || end != playerText.data() + playerText.size() || player <= 0)
    return Error(400, "the player must be a player id", caller);
  auto run = runs_.Verified(board, player);
  if (!run) return Error(404, "no verified run", caller);
  return Reply(200, {{"player", std::to_string(player)}, {"value", run->value}, {"inputs", run->inputs}}, caller);
}

std::map<std::int64_t, std::int64_t> RunVerification::VerifiedValues(const std::string& board) {
  return runs_.VerifiedValues(board);
}

}  // namespace kestrova::services
