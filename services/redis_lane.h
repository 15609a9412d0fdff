#pragma once
// One Redis connection shared by many request threads. Commands arrive already encoded as
// protocol text; whatever piles up while a round trip is in flight goes out together as one
// pipeline, so Redis reads and answers many commands per system call. There is no thread of
// its own: the caller that finds the connection idle sends the batch, reads and hands out the
// replies, sends the batch that queued meanwhile and passes the reading turn to one of its
// callers. Redis works on that batch while the next reader wakes up.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "services/redis_connection.h"

struct redisContext;

namespace kestrova::services {

class RedisLane {
 public:
  // connectNow: connect before returning (throws StorageError when unreachable); otherwise the
  // first batch connects.
  RedisLane(std::string host, int port, bool connectNow);
  ~RedisLane();
  RedisLane(const RedisLane&) = delete;
  RedisLane& operator=(const RedisLane&) = delete;

  // Sends `count` encoded commands and waits for their replies, in order. Throws StorageError
  // when the connection fails; error replies are returned like any other.
  std::vector<RedisReply> Run(std::string_view commands, std::size_t count);

 private:
  enum class Turn { Waiting, Answered, Read };
  struct Pending {
    std::string_view commands;
    std::size_t count = 0;
    std::vector<RedisReply> replies;
    std::string error;
    Turn turn = Turn::Waiting;
    std::condition_variable wake;
  };

  void Connect();
  void Disconnect();
  // Sends the queue as the batch in flight; the lock is released while writing.
  void SendQueue(std::unique_lock<std::mutex>& lock);
  void Write(const std::vector<Pending*>& batch);
  void Receive(const std::vector<Pending*>& batch);

  std::string host_;
  int port_;
  redisContext* context_ = nullptr;  // used only by the caller whose turn it is
  std::mutex mutex_;
  std::vector<Pending*> queue_;     // not sent yet
  std::vector<Pending*> inFlight_;  // sent, replies not read yet
  bool busy_ = false;               // some caller has the turn
};

// Appends one command in the Redis protocol; arguments are sent as counted bytes, never parsed.
void AppendRedisCommand(std::string& out, const std::vector<std::string_view>& args);

}  // namespace kestrova::services
