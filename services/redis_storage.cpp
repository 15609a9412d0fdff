#include "services/redis_storage.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace kestrova::services {
namespace {

// KEYS: device, player counter, token, legacy device (the device key again when none), token
// counter, revocation version (moved on when tokens are retired). ARGV: player key prefix, new alias, expiresAt, alias
// key prefix, tokens to keep (0: all). An account's tokens are a sorted set by issue order, so the oldest go first.
const RedisScript kSignIn(R"lua(
local id = redis.call('GET', KEYS[1])
if not id and KEYS[4] ~= KEYS[1] then
  id = redis.call('GET', KEYS[4])
  if id then
    redis.call('SET', KEYS[1], id)
    redis.call('DEL', KEYS[4])
  end
end
if not id then
  id = tostring(redis.call('INCR', KEYS[2]))
  redis.call('SET', KEYS[1], id)
  redis.call('HSET', ARGV[1] .. id, 'hidden', '0')
  redis.call('SET', ARGV[4] .. id, ARGV[2])
end
redis.call('SET', KEYS[3], id .. ':' .. ARGV[3])
redis.call('EXPIREAT', KEYS[3], ARGV[3])
local keep = tonumber(ARGV[5])
if keep > 0 then
  local tokens = ARGV[1] .. id .. ':tokens'
  redis.call('ZADD', tokens, redis.call('INCR', KEYS[5]), KEYS[3])
  local old = redis.call('ZRANGE', tokens, 0, -(keep + 1))
  for _, token in ipairs(old) do redis.call('DEL', token) end
  if #old > 0 then
    redis.call('ZREMRANGEBYRANK', tokens, 0, -(keep + 1))
    redis.call('INCR', KEYS[6])
  end
  redis.call('EXPIREAT', tokens, ARGV[3])
end
return {id, redis.call('GET', ARGV[4] .. id), redis.call('HGET', ARGV[1] .. id, 'hidden')}
)lua");

// KEYS: the fingerprint. ARGV: the proposed one. The first server's proposal stays.
const RedisScript kFingerprint(R"lua(
redis.call('SET', KEYS[1], ARGV[1], 'NX')
return redis.call('GET', KEYS[1])
)lua");

// KEYS: cloud hash. ARGV: key, encoded value, most keys.
const RedisScript kSetCloud(R"lua(
if redis.call('HEXISTS', KEYS[1], ARGV[1]) == 0 and redis.call('HLEN', KEYS[1]) >= tonumber(ARGV[3]) then
  return 0
end
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
return 1
)lua");

// KEYS: best hash, sorted set, sequence, player hash, player's boards, dates hash. ARGV: player,
// sort key (16 hex digits), board, report time. Returns {1, member} when the report became the
// best, {0, member} else.
const RedisScript kReport(R"lua(
if redis.call('EXISTS', KEYS[4]) == 0 then return redis.error_reply('no such player') end
local old = redis.call('HGET', KEYS[1], ARGV[1])
if old and ARGV[2] >= string.sub(old, 1, 16) then return {0, old} end
local seq = redis.call('INCR', KEYS[3])
local member = ARGV[2] .. string.format('%016x', seq) .. ':' .. ARGV[1]
if old then redis.call('ZREM', KEYS[2], old) end
redis.call('HSET', KEYS[1], ARGV[1], member)
redis.call('HSET', KEYS[6], ARGV[1], ARGV[4])
redis.call('SADD', KEYS[5], ARGV[3])
if redis.call('HGET', KEYS[4], 'hidden') ~= '1' then redis.call('ZADD', KEYS[2], 0, member) end
return {1, member}
)lua");

// KEYS: player hash, player's boards. ARGV: player, '1' or '0', board key prefix.
const RedisScript kHide(R"lua(
redis.call('HSET', KEYS[1], 'hidden', ARGV[2])
for _, board in ipairs(redis.call('SMEMBERS', KEYS[2])) do
  local member = redis.call('HGET', ARGV[3] .. board .. ':best', ARGV[1])
  if member then
    if ARGV[2] == '1' then
      redis.call('ZREM', ARGV[3] .. board .. ':rank', member)
    else
      redis.call('ZADD', ARGV[3] .. board .. ':rank', 0, member)
    end
  end
end
return 1
)lua");

// KEYS: best hash, sorted set, alias. ARGV: player. Returns {member, entries ahead, alias}.
const RedisScript kEntry(R"lua(
local member = redis.call('HGET', KEYS[1], ARGV[1])
if not member then return {} end
return {member, redis.call('ZLEXCOUNT', KEYS[2], '-', '(' .. member), redis.call('GET', KEYS[3]) or ''}
)lua");

// KEYS: best hash, sorted set, the player's alias. ARGV: player, count, alias key prefix.
// Returns {member, entries ahead, player's alias, page members..., their aliases...} for the
// page centred on the player, {} when the player has no entry. Such pages are short, so
// reading their aliases here costs less than another round trip.
const RedisScript kAround(R"lua(
local member = redis.call('HGET', KEYS[1], ARGV[1])
if not member then return {} end
local ahead = redis.call('ZLEXCOUNT', KEYS[2], '-', '(' .. member)
local count = tonumber(ARGV[2])
local first = math.max(0, ahead - math.floor((count - 1) / 2))
local members = redis.call('ZRANGE', KEYS[2], first, first + count - 1)
local result = {member, ahead, redis.call('GET', KEYS[3]) or ''}
if #members == 0 then return result end
local keys = {}
for i, m in ipairs(members) do
  result[3 + i] = m
  keys[i] = ARGV[3] .. string.sub(m, 34)
end
for i, alias in ipairs(redis.call('MGET', unpack(keys))) do result[3 + #members + i] = alias or '' end
return result
)lua");

// Servers before the per-player alias keys kept all aliases in one hash; moves them over once.
// KEYS: the old hash. ARGV: alias key prefix.
const RedisScript kMoveAliases(R"lua(
local entries = redis.call('HGETALL', KEYS[1])
for i = 1, #entries, 2 do redis.call('SET', ARGV[1] .. entries[i], entries[i + 1]) end
if #entries > 0 then redis.call('DEL', KEYS[1]) end
return #entries / 2
)lua");

// Members sort by bytes, so the sort key is biased to unsigned and written as fixed hex.
std::string EncodeSortKey(ScoreOrder order, std::int64_t value) {
  std::int64_t key = order == ScoreOrder::HigherIsBetter ? -value : value;
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, static_cast<std::uint64_t>(key) ^ (std::uint64_t{1} << 63));
  return text;
}

struct Member {
  std::int64_t player = 0;
  std::int64_t value = 0;
};

Member Decode(ScoreOrder order, const std::string& member) {
  if (member.size() < 34 || member[32] != ':') throw StorageError("redis: malformed leaderboard member");
  auto key =
      static_cast<std::int64_t>(std::strtoull(member.substr(0, 16).c_str(), nullptr, 16) ^ (std::uint64_t{1} << 63));
  return {std::stoll(member.substr(33)), order == ScoreOrder::HigherIsBetter ? -key : key};
}

std::string Encode(const CloudValue& value) {
  switch (value.index()) {
    case 0: return "s" + std::get<std::string>(value);
    case 1: return "i" + std::to_string(std::get<std::int64_t>(value));
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "d%.17g", std::get<double>(value));
      return text;
    }
  }
}

CloudValue DecodeValue(const std::string& text) {
  if (text.empty()) return std::string();
  if (text[0] == 'i') return static_cast<std::int64_t>(std::stoll(text.substr(1)));
  if (text[0] == 'd') return std::strtod(text.c_str() + 1, nullptr);
  return text.substr(1);
}

}  // namespace

RedisStorage::RedisStorage(const std::string& address, std::string prefix)
    : pool_(address), prefix_(std::move(prefix)) {
  pool_.Eval(kMoveAliases, {Key("aliases")}, {Key("alias:")});
}

std::string RedisStorage::Key(const std::string& a, const std::string& b, const std::string& c) const {
  return prefix_ + a + b + c;
}

Player RedisStorage::SignIn(const SignInRecord& record) {
  auto device = Key("device:", record.deviceHash), counter = Key("players"), token = Key("token:", record.tokenHash);
  auto legacy = record.legacyDeviceHash.empty() ? device : Key("device:", record.legacyDeviceHash);
  auto players = Key("player:"), expires = std::to_string(record.expiresAt), aliases = Key("alias:");
  auto keep = std::to_string(record.keepTokens), tokenCounter = Key("tokens");
  auto revocations = Key("revocations");
  auto reply = pool_.Eval(kSignIn, {device, counter, token, legacy, tokenCounter, revocations},
                          {players, record.newAlias, expires, aliases, keep});
  return {reply.Element(0).Integer(), reply.Element(1).String(), reply.Element(2).String() == "1"};
}

void RedisStorage::RevokeToken(const std::string& tokenHash, std::int64_t player) {
  auto token = Key("token:", tokenHash);
  pool_.Pipeline({{"DEL", token},
                  {"ZREM", Key("player:", std::to_string(player), ":tokens"), token},
                  {"INCR", Key("revocations")}});
}

// Redis drops expired token keys itself (they carry EXPIREAT).
std::size_t RedisStorage::PurgeExpiredTokens(std::int64_t) { return 0; }

std::optional<TokenOwner> RedisStorage::PlayerForToken(const std::string& tokenHash, std::int64_t now) {
  auto reply = pool_.Command({"GET", Key("token:", tokenHash)});
  if (reply.IsNil()) return std::nullopt;
  std::string text = reply.String();
  auto colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  TokenOwner owner{std::stoll(text.substr(0, colon)), std::stoll(text.substr(colon + 1))};
  if (owner.expiresAt <= now) return std::nullopt;
  return owner;
}

std::optional<Player> RedisStorage::GetPlayer(std::int64_t id) {
  auto replies = pool_.Pipeline({{"GET", AliasKey(id)}, {"HGET", PlayerKey(id), "hidden"}});
  if (replies[0].IsNil()) return std::nullopt;
  return Player{id, replies[0].String(), replies[1].String() == "1"};
}

void RedisStorage::SetAlias(std::int64_t id, const std::string& alias) { pool_.Command({"SET", AliasKey(id), alias}); }

void RedisStorage::SetHidden(std::int64_t id, bool hidden) {
  auto player = PlayerKey(id), boards = Key("player:", std::to_string(id), ":boards");
  auto idText = std::to_string(id), prefix = Key("lb:");
  pool_.Eval(kHide, {player, boards}, {idText, hidden ? "1" : "0", prefix});
}

ReportOutcome RedisStorage::ReportScore(const std::string& board, ScoreOrder order, std::int64_t player,
                                        std::int64_t value, std::int64_t at) {
  auto best = BoardKey(board, ":best"), rank = BoardKey(board, ":rank"), seq = Key("seq");
  auto playerKey = PlayerKey(player), boards = Key("player:", std::to_string(player), ":boards");
  auto idText = std::to_string(player), sortKey = EncodeSortKey(order, value);
  // Most reports do not beat the best; a plain read settles those without running the script
  // (which checks again, atomically, before it writes).
  auto current = pool_.Command({"HGET", best, idText});
  if (!current.IsNil() && sortKey >= current.String().substr(0, 16)) {
    return {Decode(order, current.String()).value, false};
  }
  auto dates = BoardKey(board, ":at"), atText = std::to_string(at);
  auto reply = pool_.Eval(kReport, {best, rank, seq, playerKey, boards, dates}, {idText, sortKey, board, atText});
  return {Decode(order, reply.Element(1).String()).value, reply.Element(0).Integer() == 1};
}

std::vector<RankedScore> RedisStorage::Top(const std::string& board, ScoreOrder order, int count) {
  return Page(board, order, 1, count);
}

// Two plain commands rather than a script: Redis runs them natively, without converting every
// member and alias to and from its script interpreter. An alias changed in between shows the
// newer name, as the next read would.
std::vector<RankedScore> RedisStorage::Page(const std::string& board, ScoreOrder order, std::int64_t firstRank,
                                            int count) {
  auto first = std::to_string(firstRank - 1), last = std::to_string(firstRank - 1 + count - 1);
  auto members = pool_.Command({"ZRANGE", BoardKey(board, ":rank"), first, last});
  std::vector<RankedScore> page;
  for (std::size_t i = 0; i < members.Size(); ++i) {
    Member m = Decode(order, members.Element(i).String());
    page.push_back({m.player, "", m.value, firstRank + static_cast<std::int64_t>(i)});
  }
  ReadAliases(page);
  if (page.empty()) return page;
  std::vector<std::string> ids;
  for (const auto& row : page) ids.push_back(std::to_string(row.playerId));
  auto datesKey = BoardKey(board, ":at");
  std::vector<std::string_view> hmget = {"HMGET", datesKey};
  hmget.insert(hmget.end(), ids.begin(), ids.end());
  auto dates = pool_.Command(hmget);
  for (std::size_t i = 0; i < page.size(); ++i) {
    std::string date = dates.Element(i).String();
    std::from_chars(date.data(), date.data() + date.size(), page[i].reportedAt);  // unknown stays 0
  }
  return page;
}

void RedisStorage::ReadAliases(std::vector<RankedScore>& rows) {
  if (rows.empty()) return;
  std::vector<std::string> keys;
  for (const auto& row : rows) keys.push_back(AliasKey(row.playerId));
  std::vector<std::string_view> mget = {"MGET"};
  mget.insert(mget.end(), keys.begin(), keys.end());
  auto aliases = pool_.Command(mget);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].alias = aliases.Element(i).String();
}

std::optional<RankedScore> RedisStorage::Entry(const std::string& board, ScoreOrder order, std::int64_t player) {
  auto best = BoardKey(board, ":best"), rank = BoardKey(board, ":rank"), alias = AliasKey(player);
  auto idText = std::to_string(player);
  auto reply = pool_.Eval(kEntry, {best, rank, alias}, {idText});
  if (reply.Size() < 3) return std::nullopt;
  return RankedScore{player, reply.Element(2).String(), Decode(order, reply.Element(0).String()).value,
                     reply.Element(1).Integer() + 1};
}

// A page centred on the player is one script. The top page is one round trip for the entry
// and the members (straight from the sorted set, so up to a hundred members are not copied
// through the script interpreter), then one MGET for their aliases.
Standing RedisStorage::EntryAndPage(const std::string& board, ScoreOrder order, std::int64_t player, PageAt at,
                                    int count) {
  auto best = BoardKey(board, ":best"), rank = BoardKey(board, ":rank"), alias = AliasKey(player);
  auto idText = std::to_string(player);
  Standing standing;
  auto addMembers = [&](const RedisReply& list, std::size_t from, std::size_t rows, std::int64_t firstRank) {
    for (std::size_t i = 0; i < rows; ++i) {
      Member m = Decode(order, list.Element(from + i).String());
      standing.page.push_back({m.player, "", m.value, firstRank + static_cast<std::int64_t>(i)});
    }
  };
  if (at == PageAt::Player) {
    auto reply = pool_.Eval(kAround, {best, rank, alias}, {idText, std::to_string(count), Key("alias:")});
    if (reply.Size() < 3) return standing;
    std::int64_t ahead = reply.Element(1).Integer();
    standing.entry =
        RankedScore{player, reply.Element(2).String(), Decode(order, reply.Element(0).String()).value, ahead + 1};
    std::size_t rows = (reply.Size() - 3) / 2;
    addMembers(reply, 3, rows, std::max<std::int64_t>(0, ahead - (count - 1) / 2) + 1);
    for (std::size_t i = 0; i < rows; ++i) standing.page[i].alias = reply.Element(3 + rows + i).String();
    return standing;
  }
  auto replies =
      pool_.EvalWith(kEntry, {best, rank, alias}, {idText}, {{"ZRANGE", rank, "0", std::to_string(count - 1)}});
  if (replies[0].Size() >= 3) {
    standing.entry =
        RankedScore{player, replies[0].Element(2).String(), Decode(order, replies[0].Element(0).String()).value,
                    replies[0].Element(1).Integer() + 1};
  }
  addMembers(replies[1], 0, replies[1].Size(), 1);
  ReadAliases(standing.page);
  return standing;
}

CloudValues RedisStorage::GetCloudValues(std::int64_t player) {
  auto reply = pool_.Command({"HGETALL", Key("cloud:", std::to_string(player))});
  CloudValues values;
  for (std::size_t i = 0; i + 1 < reply.Size(); i += 2) {
    values.emplace(reply.Element(i).String(), DecodeValue(reply.Element(i + 1).String()));
  }
  return values;
}

std::size_t RedisStorage::CloudValueCount(std::int64_t player) {
  return static_cast<std::size_t>(pool_.Command({"HLEN", Key("cloud:", std::to_string(player))}).Integer());
}

bool RedisStorage::SetCloudValue(std::int64_t player, const std::string& key, const CloudValue& value,
                                 std::size_t maxKeys) {
  auto hash = Key("cloud:", std::to_string(player)), limit = std::to_string(maxKeys), encoded = Encode(value);
  return pool_.Eval(kSetCloud, {hash}, {key, encoded, limit}).Integer() == 1;
}

void RedisStorage::DeleteCloudValues(std::int64_t player) {
  pool_.Command({"DEL", Key("cloud:", std::to_string(player))});
}

bool RedisStorage::Healthy() {
  try {
    return pool_.Command({"PING"}).String() == "PONG";
  } catch (const StorageError&) {
    return false;
  }
}

std::optional<std::int64_t> RedisStorage::CountSignIn(const std::string& bucket, std::int64_t minute) {
  auto key = Key("sign-ins:", std::to_string(minute) + ":", bucket);
  // The count outlives its minute a little, for clocks a few seconds apart.
  auto replies = pool_.Pipeline({{"INCR", key}, {"EXPIRE", key, "120"}});
  return replies[0].Integer();
}

std::int64_t RedisStorage::RevocationVersion() {
  auto reply = pool_.Command({"GET", Key("revocations")});
  return reply.IsNil() ? 0 : reply.Integer();
}

std::string RedisStorage::DeviceKeyFingerprint(const std::string& proposed) {
  return pool_.Eval(kFingerprint, {Key("device-key-check")}, {proposed}).String();
}

std::string RedisStorage::PlainDeviceKey() { return pool_.Command({"GET", Key("device-key")}).String(); }

void RedisStorage::ForgetPlainDeviceKey() { pool_.Command({"DEL", Key("device-key")}); }

}  // namespace kestrova::services
