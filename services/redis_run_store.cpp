#include "services/redis_run_store.h"

#include <string>

#include <nlohmann/json.hpp>

#include "services/storage.h"

namespace kestrova::services {
namespace {

constexpr const char* kGroup = "verifiers";

// Each player has at most one run in the stream at a time, so the stream takes turns between
// players: the player's other waiting runs queue behind it (the turn list) and the next goes
// into the stream when the one before has its verdict. `inline` names the player's run in the
// stream.
constexpr const char* kPromote = R"lua(
local function promote(inline, turn, stream, player)
  local next = redis.call('LPOP', turn)
  if next then
    redis.call('SET', inline, next)
    redis.call('XADD', stream, '*', 'seq', next, 'player', player)
  else
    redis.call('DEL', inline)
  end
end
)lua";

// KEYS: waiting index, player's boards, stream, posts of the board, sequence, player's turn
// list, player's inline run. ARGV: index field, board, player, total limit, per-player limit,
// challenge, speed, claimed, inputs, posted at, run key prefix, pending post. A newer post of
// a waiting run takes its place (a new version of the same run). Returns the run's sequence
// number, 'full' or 'player'.
const RedisScript kEnqueue(R"lua(
local seq = redis.call('HGET', KEYS[1], ARGV[1])
if seq then
  redis.call('HSET', ARGV[11] .. seq, 'challenge', ARGV[6], 'speed', ARGV[7], 'claimed', ARGV[8], 'inputs', ARGV[9],
             'at', ARGV[10])
  redis.call('HINCRBY', ARGV[11] .. seq, 'version', 1)
  redis.call('HSET', KEYS[4], ARGV[3], ARGV[12])
  return seq
end
if redis.call('HLEN', KEYS[1]) >= tonumber(ARGV[4]) then return 'full' end
if redis.call('SCARD', KEYS[2]) >= tonumber(ARGV[5]) then return 'player' end
seq = tostring(redis.call('INCR', KEYS[5]))
redis.call('HSET', ARGV[11] .. seq, 'board', ARGV[2], 'player', ARGV[3], 'challenge', ARGV[6], 'speed', ARGV[7],
           'claimed', ARGV[8], 'inputs', ARGV[9], 'at', ARGV[10], 'version', '1')
redis.call('HSET', KEYS[1], ARGV[1], seq)
redis.call('SADD', KEYS[2], ARGV[2])
redis.call('HSET', KEYS[4], ARGV[3], ARGV[12])
if redis.call('SET', KEYS[7], seq, 'NX') then
  redis.call('XADD', KEYS[3], '*', 'seq', seq, 'player', ARGV[3])
else
  redis.call('RPUSH', KEYS[6], seq)
end
return seq
)lua");

// KEYS: waiting index, player's boards, stream, posts of the board, player's turn list,
// player's inline run. ARGV: index field, seq, board, entry, post, run key prefix, group,
// player, version. A run posted again while it was simulated goes round once more with its
// newer inputs; otherwise it leaves the queue with its verdict and the player's next run
// takes the turn.
const std::string kFinishText = std::string(kPromote) + R"lua(
redis.call('XACK', KEYS[3], ARGV[7], ARGV[4])
redis.call('XDEL', KEYS[3], ARGV[4])
if redis.call('HGET', KEYS[1], ARGV[1]) ~= ARGV[2] then return 0 end
if redis.call('HGET', ARGV[6] .. ARGV[2], 'version') ~= ARGV[9] then
  redis.call('XADD', KEYS[3], '*', 'seq', ARGV[2], 'player', ARGV[8])
  return 0
end
redis.call('HDEL', KEYS[1], ARGV[1])
redis.call('SREM', KEYS[2], ARGV[3])
redis.call('DEL', ARGV[6] .. ARGV[2])
redis.call('HSET', KEYS[4], ARGV[8], ARGV[5])
promote(KEYS[6], KEYS[5], KEYS[3], ARGV[8])
return 1
)lua";
const RedisScript kFinish(kFinishText.c_str());

// KEYS: stream, player's turn list, player's inline run. ARGV: entry, group, seq, player. An
// entry whose run is gone is dropped, and the player's turn passes on.
const std::string kSkipText = std::string(kPromote) + R"lua(
redis.call('XACK', KEYS[1], ARGV[2], ARGV[1])
redis.call('XDEL', KEYS[1], ARGV[1])
if redis.call('GET', KEYS[3]) == ARGV[3] then promote(KEYS[3], KEYS[2], KEYS[1], ARGV[4]) end
return 1
)lua";
const RedisScript kSkip(kSkipText.c_str());

// KEYS: waiting index, stream. ARGV: index field, seq, entry, group, player. Queues the run
// again as a new entry, so the next verifier takes it without waiting for the claim to go stale.
const RedisScript kRelease(R"lua(
redis.call('XACK', KEYS[2], ARGV[4], ARGV[3])
redis.call('XDEL', KEYS[2], ARGV[3])
if redis.call('HGET', KEYS[1], ARGV[1]) == ARGV[2] then
  redis.call('XADD', KEYS[2], '*', 'seq', ARGV[2], 'player', ARGV[5])
end
return 1
)lua");

// KEYS: verified values, verified inputs. ARGV: player, value, inputs, '1' when higher is better.
const RedisScript kKeepVerified(R"lua(
local kept = redis.call('HGET', KEYS[1], ARGV[1])
if kept then
  local best, value = tonumber(kept), tonumber(ARGV[2])
  if (ARGV[4] == '1' and value <= best) or (ARGV[4] ~= '1' and value >= best) then return 0 end
end
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
return 1
)lua");

std::string EncodePost(const RunPost& post) {
  return nlohmann::json{
      {"value", post.value}, {"status", static_cast<int>(post.status)}, {"reason", post.reason}, {"at", post.at}}
      .dump();
}

std::string IndexField(const std::string& board, std::int64_t player) { return board + "\n" + std::to_string(player); }

}  // namespace

RedisRunStore::RedisRunStore(const std::string& address, std::string prefix)
    : pool_(address), prefix_(std::move(prefix)) {
  try {
    pool_.Command({"XGROUP", "CREATE", Key("runs:stream"), kGroup, "0", "MKSTREAM"});
  } catch (const StorageError& error) {
    if (std::string(error.what()).find("BUSYGROUP") == std::string::npos) throw;
  }
}

void RedisRunStore::SetPost(const std::string& board, std::int64_t player, const RunPost& post) {
  pool_.Command({"HSET", Key("runs:post:", board), std::to_string(player), EncodePost(post)});
}

std::optional<RunPost> RedisRunStore::Post(const std::string& board, std::int64_t player) {
  auto reply = pool_.Command({"HGET", Key("runs:post:", board), std::to_string(player)});
  if (reply.IsNil()) return std::nullopt;
  auto post = nlohmann::json::parse(reply.String(), nullptr, false);
  int status = post.is_object() ? post.value("status", -1) : -1;
  if (status < 0 || status > static_cast<int>(RunStatus::Unverifiable)) throw StorageError("runs: unknown run status");
  return RunPost{post.value("value", std::int64_t{0}), static_cast<RunStatus>(status), post.value("reason", ""),
                 post.value("at", std::int64_t{0})};
}

void RedisRunStore::KeepVerified(const std::string& board, std::int64_t player, bool higherIsBetter,
                                 const StoredRun& run) {
  auto values = Key("runs:verified:", board), inputs = Key("runs:inputs:", board);
  auto id = std::to_string(player), value = std::to_string(run.value);
  pool_.Eval(kKeepVerified, {values, inputs}, {id, value, run.inputs, higherIsBetter ? "1" : "0"});
}

std::optional<StoredRun> RedisRunStore::Verified(const std::string& board, std::int64_t player) {
  auto id = std::to_string(player);
  auto replies = pool_.Pipeline({{"HGET", Key("runs:verified:", board), id}, {"HGET", Key("runs:inputs:", board), id}});
  if (replies[0].IsNil() || replies[1].IsNil()) return std::nullopt;
  return StoredRun{replies[0].Integer(), replies[1].String(), 0};
}

std::map<std::int64_t, std::int64_t> RedisRunStore::VerifiedValues(const std::string& board) {
  auto reply = pool_.Command({"HGETALL", Key("runs:verified:", board)});
  std::map<std::int64_t, std::int64_t> values;
  for (std::size_t i = 0; i + 1 < reply.Size(); i += 2)
    values[reply.Element(i).Integer()] = reply.Element(i + 1).Integer();
  return values;
}

QueueResult RedisRunStore::Enqueue(const RunJob& job, const QueueLimits& limits) {
  auto index = Key("runs:waiting"), boards = Key("runs:player:", std::to_string(job.player));
  auto stream = Key("runs:stream"), posts = Key("runs:post:", job.board), seq = Key("runs:seq");
  auto field = IndexField(job.board, job.player), player = std::to_string(job.player);
  auto total = std::to_string(limits.total), perPlayer = std::to_string(limits.perPlayer);
  auto claimed = std::to_string(job.claimed), at = std::to_string(job.postedAt), runs = Key("runs:run:");
  auto pending = EncodePost({job.claimed, RunStatus::Pending, "", job.postedAt});
  auto turn = Key("runs:turn:", player), inlineRun = Key("runs:inline:", player);
  auto reply = pool_.Eval(kEnqueue, {index, boards, stream, posts, seq, turn, inlineRun},
                          {field, job.board, player, total, perPlayer, job.challenge, job.speedBoard ? "1" : "0",
                           claimed, job.inputs, at, runs, pending});
  std::string result = reply.String();
  if (result == "full") return QueueResult::Full;
  if (result == "player") return QueueResult::PlayerFull;
  return QueueResult::Queued;
}

std::optional<RunJob> RedisRunStore::Load(const RedisReply& entry) {
  // An entry is [id, [field, value, ...]]: the run's sequence number and its player.
  std::string id = entry.Element(0).String();
  const RedisReply fields = entry.Element(1);
  std::map<std::string, std::string> named;
  for (std::size_t i = 0; i + 1 < fields.Size(); i += 2)
    named[fields.Element(i).String()] = fields.Element(i + 1).String();
  auto run = pool_.Command({"HGETALL", Key("runs:run:", named["seq"])});
  std::map<std::string, std::string> values;
  for (std::size_t i = 0; i + 1 < run.Size(); i += 2) values[run.Element(i).String()] = run.Element(i + 1).String();
  if (values.empty()) {
    auto stream = Key("runs:stream"), turn = Key("runs:turn:", named["player"]);
    auto inlineRun = Key("runs:inline:", named["player"]);
    pool_.Eval(kSkip, {stream, turn, inlineRun}, {id, kGroup, named["seq"], named["player"]});
    return std::nullopt;
  }
  return RunJob{values["board"],
                values["challenge"],
                values["speed"] == "1",
                std::stoll(values["player"]),
                std::stoll(values["claimed"]),
                values["inputs"],
                std::stoll(values["at"]),
                named["seq"],
                id,
                values["version"]};
}

std::optional<RunJob> RedisRunStore::Take(const std::string& worker, std::int64_t, int staleSeconds) {
  auto stream = Key("runs:stream");
  // Entries whose runs were replaced are dropped on the way; a bounded number per call.
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto stale = std::to_string(std::int64_t{staleSeconds} * 1000);
    auto claimed = pool_.Command({"XAUTOCLAIM", stream, kGroup, worker, stale, "0-0", "COUNT", "1"});
    std::optional<RedisReply> entry;
    if (claimed.Size() >= 2 && claimed.Element(1).Size() > 0) {
      auto first = claimed.Element(1).Element(0);
      if (first.Size() >= 2) entry = first;
    }
    if (!entry) {
      auto fresh = pool_.Command({"XREADGROUP", "GROUP", kGroup, worker, "COUNT", "1", "STREAMS", stream, ">"});
      if (fresh.IsNil() || fresh.Size() == 0 || fresh.Element(0).Element(1).Size() == 0) return std::nullopt;
      entry = fresh.Element(0).Element(1).Element(0);
    }
    if (auto job = Load(*entry)) return job;
  }
  return std::nullopt;
}

void RedisRunStore::Renew(const std::string& worker, const std::vector<RunJob>& jobs, std::int64_t) {
  if (jobs.empty()) return;
  auto stream = Key("runs:stream");
  std::vector<std::string_view> command = {"XCLAIM", stream, kGroup, worker, "0"};
  for (const auto& job : jobs) command.push_back(job.entry);
  command.push_back("JUSTID");
  pool_.Command(command);
}

void RedisRunStore::Finish(const RunJob& job, const RunPost& post) {
  auto index = Key("runs:waiting"), boards = Key("runs:player:", std::to_string(job.player));
  auto stream = Key("runs:stream"), posts = Key("runs:post:", job.board);
  auto field = IndexField(job.board, job.player), encoded = EncodePost(post), runs = Key("runs:run:");
  auto player = std::to_string(job.player);
  auto turn = Key("runs:turn:", player), inlineRun = Key("runs:inline:", player);
  pool_.Eval(kFinish, {index, boards, stream, posts, turn, inlineRun},
             {field, job.seq, job.board, job.entry, encoded, runs, kGroup, player, job.version});
}

void RedisRunStore::Release(const RunJob& job) {
  auto index = Key("runs:waiting"), stream = Key("runs:stream"), field = IndexField(job.board, job.player);
  auto player = std::to_string(job.player);
  pool_.Eval(kRelease, {index, stream}, {field, job.seq, job.entry, kGroup, player});
}

std::size_t RedisRunStore::QueueSize() {
  return static_cast<std::size_t>(pool_.Command({"HLEN", Key("runs:waiting")}).Integer());
}

}  // namespace kestrova::services
