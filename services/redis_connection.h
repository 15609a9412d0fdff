#pragma once
// A few pipelined connections to one Redis server, shared by all request threads. Commands
// are sent as argument vectors, so outside values are never parsed as part of a command.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct redisReply;

namespace kestrova::services {

// One reply, freed with the object. Errors are thrown, never returned.
class RedisReply {
 public:
  explicit RedisReply(redisReply* reply) : root_(reply, &Free), node_(reply) {}
  bool IsNil() const;
  bool IsError() const;
  std::int64_t Integer() const;
  std::string String() const;  // nil answers ""; an error answers its text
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

class RedisLane;

class RedisPool {
 public:
  // host:port; throws StorageError when the server cannot be reached.
  explicit RedisPool(const std::string& address);
  ~RedisPool();

  RedisReply Command(const std::vector<std::string_view>& args);
  // Runs a script with keys and arguments (EVALSHA, falling back to EVAL the first time).
  RedisReply Eval(const RedisScript& script, const std::vector<std::string_view>& keys,
                  const std::vector<std::string_view>& args);
  // Reads: the script's reply first, then the other commands', in one round trip.
  std::vector<RedisReply> EvalWith(const RedisScript& script, const std::vector<std::string_view>& keys,
                                   const std::vector<std::string_view>& args,
                                   std::vector<std::vector<std::string_view>> commands);
  // Sends all commands in one round trip and returns their replies in order.
  std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string_view>>& commands);

 private:
  std::vector<std::unique_ptr<RedisLane>> lanes_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace kestrova::services
