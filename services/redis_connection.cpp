#include "services/redis_connection.h"

#include <hiredis/hiredis.h>
#include <openssl/evp.h>

#include <cstring>

#include "services/storage.h"

namespace kestrova::services {
namespace {

void Append(redisContext* context, const std::vector<std::string_view>& args) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (auto arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  redisAppendCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data());
}

}  // namespace

RedisScript::RedisScript(const char* script) : text(script) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(script, std::strlen(script), digest, &size, EVP_sha1(), nullptr);
  static const char digits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < size; ++i) {
    sha += digits[digest[i] >> 4];
    sha += digits[digest[i] & 15];
  }
}

void RedisReply::Free(redisReply* reply) {
  if (reply) freeReplyObject(reply);
}

bool RedisReply::IsNil() const { return node_->type == REDIS_REPLY_NIL; }

std::int64_t RedisReply::Integer() const {
  if (node_->type == REDIS_REPLY_INTEGER) return node_->integer;
  if (node_->type == REDIS_REPLY_STRING) return std::stoll(std::string(node_->str, node_->len));
  throw StorageError("redis: expected an integer");
}

std::string RedisReply::String() const {
  if (node_->type == REDIS_REPLY_STRING || node_->type == REDIS_REPLY_STATUS) return {node_->str, node_->len};
  if (node_->type == REDIS_REPLY_INTEGER) return std::to_string(node_->integer);
  return "";
}

std::size_t RedisReply::Size() const { return node_->type == REDIS_REPLY_ARRAY ? node_->elements : 0; }

RedisReply RedisReply::Element(std::size_t i) const {
  if (i >= Size()) throw StorageError("redis: short array reply");
  return RedisReply(root_, node_->element[i]);
}

RedisPool::RedisPool(const std::string& address) {
  auto colon = address.rfind(':');
  host_ = address.substr(0, colon);
  if (colon != std::string::npos) port_ = std::stoi(address.substr(colon + 1));
  Release(Acquire(), true);
}

RedisPool::~RedisPool() {
  for (auto* context : idle_) redisFree(context);
}

redisContext* RedisPool::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto* context = idle_.back();
      idle_.pop_back();
      return context;
    }
  }
  timeval timeout{5, 0};
  redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, timeout);
  if (!context || context->err) {
    std::string message = context ? context->errstr : "out of memory";
    if (context) redisFree(context);
    throw StorageError("redis: cannot connect to " + host_ + ":" + std::to_string(port_) + ": " + message);
  }
  redisSetTimeout(context, timeout);
  return context;
}

void RedisPool::Release(redisContext* context, bool healthy) {
  if (!healthy) {
    redisFree(context);
    return;
  }
  std::lock_guard lock(mutex_);
  idle_.push_back(context);
}

RedisReply RedisPool::Eval(const RedisScript& script, const std::vector<std::string_view>& keys,
                           const std::vector<std::string_view>& args) {
  std::string count = std::to_string(keys.size());
  std::vector<std::string_view> command = {"EVALSHA", script.sha, count};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), args.begin(), args.end());
  try {
    return Command(command);
  } catch (const StorageError& error) {
    if (std::strstr(error.what(), "NOSCRIPT") == nullptr) throw;
  }
  command[0] = "EVAL";
  command[1] = script.text;
  return Command(command);
}

RedisReply RedisPool::Command(const std::vector<std::string_view>& args) { return Pipeline({args}).front(); }

std::vector<RedisReply> RedisPool::Pipeline(const std::vector<std::vector<std::string_view>>& commands) {
  redisContext* context = Acquire();
  for (const auto& args : commands) Append(context, args);
  std::vector<RedisReply> replies;
  std::string error;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(context, &raw) != REDIS_OK) {
      std::string message = context->errstr;
      Release(context, false);
      throw StorageError("redis: " + message);
    }
    auto* r = static_cast<redisReply*>(raw);
    RedisReply reply(r);
    if (r->type == REDIS_REPLY_ERROR && error.empty()) error = std::string(r->str, r->len);
    replies.push_back(std::move(reply));
  }
  Release(context, true);
  if (!error.empty()) throw StorageError("redis: " + error);
  return replies;
}

}  // namespace kestrova::services
