/*
 * Sends commands to Redis over a fixed set of shared lanes and wraps the replies. Everything goes
 * through Pipeline, which joins the commands into one text, picks the next lane and turns an error
 * reply into a StorageError. Eval and EvalWith rely on that: they call a script by its hash first
 * and, on an error that contains NOSCRIPT, send its full text.
 */
#include "services/redis_connection.h"

#include <hiredis/hiredis.h>
#include <openssl/evp.h>

#include <cstring>

#include "services/redis_lane.h"
#include "services/storage.h"

namespace kestrova::services {

RedisScript::RedisScript(const char* script) : text(script) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(script, std::strlen(script), digest, &size, EVP_sha1(), nullptr);
  static const char digits[] = "0123456789abcdef";
  // Each byte gives two digits, high half first: 0xa7 becomes "a7". EVALSHA wants the hash in this
  // form, 40 digits for SHA-1.
  for (unsigned int i = 0; i < size; ++i) {
    sha += digits[digest[i] >> 4];
    sha += digits[digest[i] & 15];
  }
}

void RedisReply::Free(redisReply* reply) {
  if (reply) freeReplyObject(reply);
}

bool RedisReply::IsNil() const { return node_->type == REDIS_REPLY_NIL; }

bool RedisReply::IsError() const { return node_->type == REDIS_REPLY_ERROR; }

std::int64_t RedisReply::Integer() const {
  if (node_->type == REDIS_REPLY_INTEGER) return node_->integer;
  // Redis returns stored numbers as strings, so "42" is accepted as well as an integer reply.
  if (node_->type == REDIS_REPLY_STRING) return std::stoll(std::string(node_->str, node_->len));
  throw StorageError("redis: expected an integer");
}

std::string RedisReply::String() const {
  if (node_->type == REDIS_REPLY_STRING || node_->type == REDIS_REPLY_STATUS || node_->type == REDIS_REPLY_ERROR)
    return {node_->str, node_->len};
  if (node_->type == REDIS_REPLY_INTEGER) return std::to_string(node_->integer);
  return "";
}

// Zero for anything but an array, so Element throws on a nil reply and never reads an element
// pointer that is not there.
std::size_t RedisReply::Size() const { return node_->type == REDIS_REPLY_ARRAY ? node_->elements : 0; }

RedisReply RedisReply::Element(std::size_t i) const {
  if (i >= Size()) throw StorageError("redis: short array reply");
  // The element lies inside the root's reply tree, so it carries root_ along.
  return RedisReply(root_, node_->element[i]);
}

namespace {

// Enough connections for Redis's I/O threads to share the parsing; each one carries a
// pipeline, so more would only make the batches smaller.
constexpr int kLanes = 4;

}  // namespace

RedisPool::RedisPool(const std::string& address) {
  auto colon = address.rfind(':');
  std::string host = address.substr(0, colon);
  // "cache:6380" gives host "cache" and port 6380; without a colon the whole text is the host and
  // the port is 6379.
  int port = colon == std::string::npos ? 6379 : std::stoi(address.substr(colon + 1));
  for (int i = 0; i < kLanes; ++i) lanes_.push_back(std::make_unique<RedisLane>(host, port, i == 0));
}

RedisPool::~RedisPool() = default;

RedisReply RedisPool::Eval(const RedisScript& script, const std::vector<std::string_view>& keys,
                           const std::vector<std::string_view>& args) {
  // The command holds views, not copies, so this string must live until the last Command call.
  std::string count = std::to_string(keys.size());
  std::vector<std::string_view> command = {"EVALSHA", script.sha, count};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), args.begin(), args.end());
  try {
    return Command(command);
  } catch (const StorageError& error) {
    // NOSCRIPT means the script did not run, so sending it again cannot apply it twice; other
    // errors go to the caller.
    if (std::strstr(error.what(), "NOSCRIPT") == nullptr) throw;
  }
  // Only the first two words change; the key count, keys and arguments are the same for both
  // commands.
  command[0] = "EVAL";
  command[1] = script.text;
  return Command(command);
}

std::vector<RedisReply> RedisPool::EvalWith(const RedisScript& script, const std::vector<std::string_view>& keys,
                                            const std::vector<std::string_view>& args,
                                            std::vector<std::vector<std::string_view>> commands) {
  std::string count = std::to_string(keys.size());
  std::vector<std::string_view> eval = {"EVALSHA", script.sha, count};
  eval.insert(eval.end(), keys.begin(), keys.end());
  eval.insert(eval.end(), args.begin(), args.end());
  // The script goes first, so reply 0 is its own and reply i + 1 belongs to commands[i], and the
  // commands see what it wrote.
  commands.insert(commands.begin(), std::move(eval));
  try {
    return Pipeline(commands);
  } catch (const StorageError& error) {
    if (std::strstr(error.what(), "NOSCRIPT") == nullptr) throw;
  }
  // Redis lost its scripts (a restart): send this one in full, then the reads again.
  std::vector<RedisReply> replies = {Eval(script, keys, args)};
  // Eval has already run the script, so only the other commands remain. Their earlier replies were
  // lost with the exception and came from before the script took effect.
  commands.erase(commands.begin());
  for (auto& reply : Pipeline(commands)) replies.push_back(std::move(reply));
  return replies;
}

RedisReply RedisPool::Command(const std::vector<std::string_view>& args) { return Pipeline({args}).front(); }

std::vector<RedisReply> RedisPool::Pipeline(const std::vector<std::vector<std::string_view>>& commands) {
  std::string text;
  for (const auto& args : commands) AppendRedisCommand(text, args);
  // Lanes are taken in turn: calls 0 to 4 use lanes 0, 1, 2, 3, 0. Relaxed order is enough, as the
  // counter only spreads the load.
  auto& lane = *lanes_[next_.fetch_add(1, std::memory_order_relaxed) % lanes_.size()];
  std::vector<RedisReply> replies;
  try {
    replies = lane.Run(text, commands.size());
  } catch (const StorageError&) {
    // A connection Redis dropped (a restart, an idle time-out) fails only the batch in flight;
    // the lane reconnects and this caller's commands go once more.
    replies = lane.Run(text, commands.size());
  }
  // Stands outside the try, so an error reply found here is not sent again. One error discards the
  // whole batch's replies, though its other commands may have run.
  for (const auto& reply : replies) {
    if (reply.IsError()) throw StorageError("redis: " + reply.String());
  }
  return replies;
}

}  // namespace kestrova::services
