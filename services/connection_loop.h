#pragma once
// One epoll loop that owns its share of the server's connections: it accepts, reads and
// parses requests and keeps every deadline. A connection costs its buffers, not a thread:
// complete requests go to the worker pool, and the worker sends the answer itself when the
// socket takes it whole, so the loop is woken only when it has something to do (the rest of
// an answer, a close, a request already waiting behind it). Several loops share one
// listening socket.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "services/http_request_parser.h"

namespace kestrova::services {

struct LoopSocket;

// Requests whose bodies pass `threshold` (score posts carrying their run) are read only while
// one of the server's `free` slots is theirs, from the moment the body passes it until the
// answer is sent; without a free slot the answer is 503. Each such body costs a few times its
// size until answered, so the slots bound what large bodies can take, whatever clients send.
struct LargeBodies {
  std::size_t threshold = SIZE_MAX;
  std::shared_ptr<std::atomic<int>> free;  // shared by the server's loops
};

struct LoopTimes {
  std::chrono::milliseconds request{5000};    // first byte of a request to its last
  std::chrono::milliseconds write{5000};      // an answer to be taken by the client
  std::chrono::milliseconds keepAlive{5000};  // an idle connection between requests
  std::chrono::milliseconds stopGrace{5000};  // what is left after a stop begins
};

class ConnectionLoop {
 public:
  using Clock = std::chrono::steady_clock;
  // Names the connection a request came on; the worker passes it back with the answer.
  struct Ticket {
    std::uint64_t id = 0;
    std::shared_ptr<struct LoopSocket> socket;
    bool waiting = false;  // more of the client's bytes were read or may be waiting
  };
  struct Hooks {
    // A complete request; the connection waits until Answer() is called with its ticket.
    std::function<void(ConnectionLoop&, Ticket, HttpRequest, const std::string& peer)> request;
    // The whole answer for a request the transport refuses (400, 408, 413, 431, ...).
    std::function<std::string(int status)> refusal;
  };

  // The listening socket is shared; the last loop to stop closes it.
  ConnectionLoop(int listenSocket, std::shared_ptr<std::atomic<int>> listeners, const HttpLimits& limits,
                 const LoopTimes& times, Hooks hooks, LargeBodies large = {});
  ~ConnectionLoop();
  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;

  // Serves until Stop(), then finishes what is in progress and returns once every connection
  // is closed or the grace period has run out.
  void Run();
  // Thread-safe. Stops accepting at once and closes idle connections.
  void Stop();
  // Thread-safe. The bytes of the answer to the ticket's request; `close` ends the connection
  // after it.
  void Answer(const Ticket& ticket, std::string bytes, bool close);

 private:
  struct Connection;
  enum class State { Reading, Working, Writing, Lingering };

  void Accept();
  void Readable(Connection& c);
  void Advance(Connection& c);
  void Flush(Connection& c);
  void Refuse(Connection& c, int status);
  void Close(std::uint64_t id);
  // Gives the connection's large-body slot back, if it holds one.
  void ReleaseLarge(Connection& c);
  void TakeAnswers();
  // A Working connection has more bytes: makes sure its answer wakes the loop. True when the
  // answer is already queued.
  bool AwaitAnswer(std::uint64_t id);
  void Sweep(Clock::time_point now);
  void BeginStop(Clock::time_point now);
  void StopListening();
  void Wake();

  int listen_;
  std::shared_ptr<std::atomic<int>> listeners_;
  HttpLimits limits_;
  LoopTimes times_;
  Hooks hooks_;
  LargeBodies large_;
  int epoll_ = -1;
  int wake_ = -1;  // eventfd: answers waiting, or a stop
  bool listening_ = true;
  bool stopping_ = false;
  Clock::time_point stopDeadline_;
  Clock::time_point lastSweep_;
  std::uint64_t nextId_ = 2;  // 0 and 1 tag the listening socket and the wake-up
  std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;

  struct Pending {
    std::uint64_t id;
    std::string bytes;
    bool close;
  };
  std::mutex mutex_;
  std::vector<Pending> answers_;
  bool woken_ = false;                         // a wake-up is on its way for what answers_ holds
  std::unordered_set<std::uint64_t> wakeFor_;  // connections with new bytes behind their request
  bool stopRequested_ = false;
};

// A connection's descriptor as workers see it: closed under the lock, so a worker can never
// write into a descriptor number the system has meanwhile given to something else.
struct LoopSocket {
  std::mutex mutex;
  int fd = -1;
};

}  // namespace kestrova::services
