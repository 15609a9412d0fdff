/*
 * Encodes commands and moves them in batches over one hiredis connection. Run queues an entry that
 * lives on its own stack; SendQueue turns the queue into the batch in flight, Write sends it, and
 * Receive fills in each entry's replies or error. The mutex guards the queue and the turns but is
 * released during network work, when busy_ keeps other callers off the connection. A failure
 * closes the connection, and the next batch opens a new one.
 */
#include "services/redis_lane.h"

#include <hiredis/hiredis.h>

#include "services/storage.h"

namespace kestrova::services {

// The byte count before each argument lets it hold spaces or line breaks: {"GET", "a"} becomes
// *2\r\n$3\r\nGET\r\n$1\r\na\r\n.
void AppendRedisCommand(std::string& out, const std::vector<std::string_view>& args) {
  out += '*';
  out += std::to_string(args.size());
  out += "\r\n";
  for (auto arg : args) {
    out += '$';
    out += std::to_string(arg.size());
    out += "\r\n";
    out.append(arg.data(), arg.size());
    out += "\r\n";
  }
}

RedisLane::RedisLane(std::string host, int port, bool connectNow) : host_(std::move(host)), port_(port) {
  if (connectNow) Connect();
}

RedisLane::~RedisLane() { Disconnect(); }

void RedisLane::Connect() {
  timeval timeout{5, 0};
  redisContext* context = redisConnectWithTimeout(host_.c_str(), port_, timeout);
  if (!context || context->err) {
    std::string message = context ? context->errstr : "out of memory";
    if (context) redisFree(context);
    throw StorageError("redis: cannot connect to " + host_ + ":" + std::to_string(port_) + ": " + message);
  }
  redisSetTimeout(context, timeout);
  // Set only on success: after a throw context_ stays null, so Write connects again for the next
  // batch.
  context_ = context;
}

void RedisLane::Disconnect() {
  if (context_) redisFree(context_);
  context_ = nullptr;
}

std::vector<RedisReply> RedisLane::Run(std::string_view commands, std::size_t count) {
  Pending own;
  own.commands = commands;
  own.count = count;
  std::unique_lock lock(mutex_);
  queue_.push_back(&own);
  if (busy_) {
    // A spurious wake-up must not end the wait: returning early would destroy own while the queue
    // or a batch still points to it.
    own.wake.wait(lock, [&] { return own.turn != Turn::Waiting; });
  } else {
    busy_ = true;
    SendQueue(lock);
    own.turn = Turn::Read;
  }
  if (own.turn == Turn::Read) {
    std::vector<Pending*> batch;
    batch.swap(inFlight_);  // holds our own commands
    lock.unlock();
    Receive(batch);
    lock.lock();
    // Waiters are woken under the lock: none can return and free its entry before it is done.
    for (Pending* pending : batch) {
      pending->turn = Turn::Answered;
      if (pending != &own) pending->wake.notify_one();
    }
    if (queue_.empty()) {
      busy_ = false;
    } else {
      SendQueue(lock);
      // One caller is woken to read for its whole batch; busy_ stays true, so newcomers keep
      // queuing.
      inFlight_.front()->turn = Turn::Read;
      inFlight_.front()->wake.notify_one();
    }
  }
  lock.unlock();
  if (!own.error.empty()) throw StorageError(own.error);
  return std::move(own.replies);
}

void RedisLane::SendQueue(std::unique_lock<std::mutex>& lock) {
  inFlight_.swap(queue_);
  queue_.clear();
  // Callers only add to the queue meanwhile; the batch itself is ours until it is answered.
  std::vector<Pending*> batch = inFlight_;
  lock.unlock();
  Write(batch);
  lock.lock();
}

void RedisLane::Write(const std::vector<Pending*>& batch) {
  std::string failure;
  if (!context_) {
    try {
      Connect();
    } catch (const StorageError& error) {
      failure = error.what();
    }
  }
  if (failure.empty()) {
    for (const Pending* pending : batch) {
      redisAppendFormattedCommand(context_, pending->commands.data(), pending->commands.size());
    }
    for (int done = 0; !done;) {
      if (redisBufferWrite(context_, &done) != REDIS_OK) {
        failure = std::string("redis: ") + context_->errstr;
        Disconnect();
        break;
      }
    }
  }
  if (!failure.empty()) {
    // The whole batch fails, even commands that may have reached Redis, so an exception from Run
    // does not prove that nothing was executed.
    for (Pending* pending : batch) pending->error = failure;
  }
}

void RedisLane::Receive(const std::vector<Pending*>& batch) {
  std::string failure;
  for (Pending* pending : batch) {
    if (!pending->error.empty()) continue;  // never sent
    for (std::size_t i = 0; i < pending->count && failure.empty(); ++i) {
      void* raw = nullptr;
      if (redisGetReply(context_, &raw) != REDIS_OK) {
        failure = std::string("redis: ") + context_->errstr;
        // Replies still owed on this connection could no longer be matched to their callers.
        Disconnect();
        break;
      }
      pending->replies.emplace_back(static_cast<redisReply*>(raw));
    }
    // After a failed read, later entries skip the loop above and get the same error. Partial
    // replies are dropped, so a caller gets its full count or an exception.
    if (!failure.empty()) {
      pending->replies.clear();
      pending->error = failure;
    }
  }
}

}  // namespace kestrova::services
