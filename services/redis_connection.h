#pragma once
// A pool of hiredis connections to one Redis server. Commands are sent as argument vectors,
// so outside values are never parsed as part of a command.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace kestrova::services {

// One reply, freed with the object. Errors are thrown, never returned.
class RedisReply {
 public:
  explicit RedisReply(redisReply* reply) : root_(reply, &Free), node_(reply) {}
  bool IsNil() const;
  std::int64_t Integer() const;
  std::string String() const;  // nil answers ""
  std::size_t Size() const;    // elements of an array
  RedisReply Element(std::size_t i) const;

 private:
  RedisReply(std::shared_ptr<redisReply> root, redisReply* node) : root_(std::move(root)), node_(node) {}
  static void Free(redisReply* reply);
  std::shared_ptr<redisReply> root_;  // owns the whole reply tree
  redisReply* node_;
};

// A server-side script, sent by its SHA-1 once Redis has seen it.
struct RedisScript {
  explicit RedisScript(const char* text);
  const char* text;
  std::string sha;
};

class RedisPool {
 public:
  // host:port; throws StorageError when the server cannot be reached.
  explicit RedisPool(const std::string& address);
  ~RedisPool();

  RedisReply Command(const std::vector<std::string_view>& args);
  // Runs a script with keys and arguments (EVALSHA, falling back to EVAL the first time).
  RedisReply Eval(const RedisScript& script, const std::vector<std::string_view>& keys,
                  const std::vector<std::string_view>& args);
  // Sends all commands in one round trip and returns their replies in order.
  std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string_view>>& commands);

 private:
  redisContext* Acquire();
  void Release(redisContext* context, bool healthy);

  std::string host_;
  int port_ = 6379;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
};

}  // namespace kestrova::services
