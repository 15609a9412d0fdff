#include "services/connection_loop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kestrova::services {
namespace {

constexpr std::uint64_t kListenTag = 0;
constexpr std::uint64_t kWakeTag = 1;
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// After a refusal the rest of what the client sends is read and dropped for a moment, so
// closing with unread bytes does not reset the connection before the answer is read.
constexpr auto kLinger = std::chrono::seconds(2);
// A client that goes on sending regardless is not reading the answer either: stop there.
constexpr std::size_t kMaxDiscard = 1 << 20;
// Out of descriptors: stop accepting for a moment rather than spin on the listening socket.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

std::string PeerAddress(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
  }
  return text;
}

}  // namespace

struct ConnectionLoop::Connection {
  Connection(int socket, std::uint64_t tag, std::string address, const HttpLimits& limits)
      : fd(socket), id(tag), peer(std::move(address)), parser(limits), shared(std::make_shared<LoopSocket>()) {
    shared->fd = socket;
  }
  ~Connection() {
    std::lock_guard lock(shared->mutex);
    ::close(fd);
    shared->fd = -1;
  }

  int fd;
  std::uint64_t id;
  std::string peer;
  std::string in;
  std::string out;
  std::size_t sent = 0;
  HttpRequestParser parser;
  State state = State::Reading;
  Clock::time_point since;  // start of the idle wait, the request, the write or the linger
  bool requestStarted = false;
  bool closeAfterWrite = false;
  bool readable = true;  // bytes may be waiting: no read since the last edge came up short
  bool large = false;    // holds a large-body slot
  std::size_t discarded = 0;
  std::shared_ptr<LoopSocket> shared;
};

ConnectionLoop::ConnectionLoop(int listenSocket, std::shared_ptr<std::atomic<int>> listeners, const HttpLimits& limits,
                               const LoopTimes& times, Hooks hooks, LargeBodies large)
    : listen_(listenSocket),
      listeners_(std::move(listeners)),
      limits_(limits),
      times_(times),
      hooks_(std::move(hooks)),
      large_(std::move(large)) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kWakeTag;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
  // Exclusive: a new connection wakes one loop, not all of them.
  event.events = EPOLLIN | EPOLLEXCLUSIVE;
  event.data.u64 = kListenTag;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &event);
}

ConnectionLoop::~ConnectionLoop() {
  connections_.clear();
  StopListening();
  ::close(wake_);
  ::close(epoll_);
}

void ConnectionLoop::Wake() {
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
}

void ConnectionLoop::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  Wake();
}

void ConnectionLoop::Answer(const Ticket& ticket, std::string bytes, bool close) {
  std::size_t sent = 0;
  {
    std::lock_guard lock(ticket.socket->mutex);
    while (ticket.socket->fd >= 0 && sent < bytes.size()) {
      ssize_t n = ::send(ticket.socket->fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // the socket is full or failed; the loop finds out which
      }
    }
  }
  bytes.erase(0, sent);
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    // Otherwise the loop takes the answer at its next turn: the client's next bytes or the
    // next sweep, whichever comes first.
    bool needed = !bytes.empty() || close || ticket.waiting || stopRequested_ || wakeFor_.erase(ticket.id) > 0;
    wake = needed && !woken_;
    woken_ = woken_ || needed;
    answers_.push_back({ticket.id, std::move(bytes), close});
  }
  if (wake) Wake();
}

void ConnectionLoop::StopListening() {
  if (!listening_) return;
  listening_ = false;
  epoll_ctl(epoll_, EPOLL_CTL_DEL, listen_, nullptr);
  if (listeners_->fetch_sub(1) == 1) ::close(listen_);
}

void ConnectionLoop::Run() {
  epoll_event events[256];
  Clock::time_point acceptPausedUntil{};
  bool acceptPaused = false;
  lastSweep_ = Clock::now();
  for (;;) {
    int n = epoll_wait(epoll_, events, 256, static_cast<int>(kSweepEvery.count()));
    auto now = Clock::now();
    // Answers first: a connection whose answer went out is ready for the bytes that woke us.
    TakeAnswers();
    bool takeAgain = false;
    for (int i = 0; i < n; ++i) {
      std::uint64_t tag = events[i].data.u64;
      if (tag == kListenTag) {
        if (!listening_) continue;
        Accept();
        if (errno == EMFILE || errno == ENFILE) {
          epoll_ctl(epoll_, EPOLL_CTL_DEL, listen_, nullptr);
          acceptPaused = true;
          acceptPausedUntil = now + kAcceptPause;
        }
        continue;
      }
      if (tag == kWakeTag) {
        std::uint64_t count = 0;
        [[maybe_unused]] auto r = ::read(wake_, &count, sizeof count);
        continue;
      }
      auto found = connections_.find(tag);
      if (found == connections_.end()) continue;
      Connection& c = *found->second;
      if (events[i].events & (EPOLLERR | EPOLLHUP)) {
        Close(tag);
        continue;
      }
      if (events[i].events & EPOLLOUT) Flush(c);
      if (!connections_.count(tag)) continue;
      if (events[i].events & (EPOLLIN | EPOLLRDHUP)) {
        c.readable = true;
        if (c.state == State::Working) takeAgain = AwaitAnswer(tag) || takeAgain;
        Readable(c);
      }
    }
    if (takeAgain) TakeAnswers();
    if (acceptPaused && now >= acceptPausedUntil && listening_) {
      epoll_event event{};
      event.events = EPOLLIN | EPOLLEXCLUSIVE;
      event.data.u64 = kListenTag;
      epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &event);
      acceptPaused = false;
    }
    if (now - lastSweep_ >= kSweepEvery) Sweep(now);
    if (stopping_ && (connections_.empty() || now >= stopDeadline_)) break;
  }
  connections_.clear();
  StopListening();
}

void ConnectionLoop::Accept() {
  for (;;) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    int fd = accept4(listen_, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN, or out of descriptors (Run pauses accepting)
    }
    errno = 0;
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::uint64_t id = nextId_++;
    auto connection = std::make_unique<Connection>(fd, id, PeerAddress(address), limits_);
    connection->since = Clock::now();
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.u64 = id;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) continue;  // the connection closes with it
    Connection& c = *connection;
    connections_.emplace(id, std::move(connection));
    Readable(c);
  }
}

void ConnectionLoop::Readable(Connection& c) {
  std::uint64_t id = c.id;
  char buffer[kReadChunk];
  // While a worker has the request, further bytes (a pipelined request) wait in the kernel.
  while (c.readable && (c.state == State::Reading || c.state == State::Lingering)) {
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        c.readable = false;
        return;
      }
      Close(id);
      return;
    }
    if (n == 0) {
      // The client has finished sending. An answer being made is still delivered.
      c.readable = false;
      if (c.state == State::Reading || c.state == State::Lingering) Close(id);
      return;
    }
    // A short read emptied the socket; whatever comes later raises a new edge.
    if (static_cast<std::size_t>(n) < sizeof buffer) c.readable = false;
    if (c.state == State::Lingering) {
      c.discarded += static_cast<std::size_t>(n);
      if (c.discarded > kMaxDiscard) {
        Close(id);
        return;
      }
      continue;
    }
    if (!c.requestStarted) {
      c.requestStarted = true;
      c.since = Clock::now();
    }
    c.in.append(buffer, static_cast<std::size_t>(n));
    Advance(c);
    if (!connections_.count(id)) return;
  }
}

void ConnectionLoop::Advance(Connection& c) {
  if (c.state != State::Reading) return;
  auto status = c.parser.Feed(c.in);
  if (status == HttpRequestParser::Status::Failed) {
    Refuse(c, c.parser.ErrorStatus());
    return;
  }
  if (!c.large && large_.free && c.parser.BodyBytes() > large_.threshold) {
    if (large_.free->fetch_sub(1) <= 0) {
      large_.free->fetch_add(1);
      Refuse(c, 503);
      return;
    }
    c.large = true;
  }
  if (status == HttpRequestParser::Status::NeedMore) {
    if (c.parser.WantsContinue()) {
      c.parser.ContinueSent();
      c.out += "HTTP/1.1 100 Continue\r\n\r\n";
      Flush(c);
    }
    return;
  }
  HttpRequest request = c.parser.Take();
  if (stopping_) request.keepAlive = false;
  c.closeAfterWrite = !request.keepAlive;
  c.state = State::Working;
  hooks_.request(*this, Ticket{c.id, c.shared, !c.in.empty() || c.readable}, std::move(request), c.peer);
}

void ConnectionLoop::Refuse(Connection& c, int status) {
  c.in.clear();
  c.out += hooks_.refusal(status);
  c.closeAfterWrite = true;
  c.state = State::Writing;
  c.since = Clock::now();
  Flush(c);
}

void ConnectionLoop::Flush(Connection& c) {
  std::uint64_t id = c.id;
  while (c.sent < c.out.size()) {
    ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // EPOLLOUT resumes
      Close(id);
      return;
    }
    c.sent += static_cast<std::size_t>(n);
  }
  c.out.clear();
  c.sent = 0;
  if (c.state != State::Writing) return;
  ReleaseLarge(c);
  c.since = Clock::now();
  if (c.closeAfterWrite || stopping_) {
    // Half-close, then drop whatever else arrives until the client closes too.
    ::shutdown(c.fd, SHUT_WR);
    c.state = State::Lingering;
    c.in.clear();
    Readable(c);
    return;
  }
  c.state = State::Reading;
  c.requestStarted = !c.in.empty();
  Advance(c);
  if (connections_.count(id) && c.state == State::Reading) Readable(c);
}

bool ConnectionLoop::AwaitAnswer(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  for (const auto& answer : answers_) {
    if (answer.id == id) return true;  // came meanwhile, without a wake-up
  }
  wakeFor_.insert(id);
  return false;
}

void ConnectionLoop::TakeAnswers() {
  std::vector<Pending> answers;
  bool stop = false;
  {
    std::lock_guard lock(mutex_);
    answers.swap(answers_);
    woken_ = false;
    for (const auto& answer : answers) wakeFor_.erase(answer.id);
    stop = stopRequested_;
  }
  if (stop && !stopping_) BeginStop(Clock::now());
  for (auto& answer : answers) {
    auto found = connections_.find(answer.id);
    if (found == connections_.end() || found->second->state != State::Working) continue;  // the client left
    Connection& c = *found->second;
    c.out += answer.bytes;
    c.closeAfterWrite = c.closeAfterWrite || answer.close;
    c.state = State::Writing;
    c.since = Clock::now();
    Flush(c);
  }
}

void ConnectionLoop::BeginStop(Clock::time_point now) {
  stopping_ = true;
  stopDeadline_ = now + times_.stopGrace;
  StopListening();
  std::vector<std::uint64_t> idle;
  for (const auto& [id, c] : connections_) {
    if (c->state == State::Reading && !c->requestStarted) idle.push_back(id);
  }
  for (auto id : idle) Close(id);
}

void ConnectionLoop::Sweep(Clock::time_point now) {
  lastSweep_ = now;
  std::vector<std::uint64_t> expired, late;
  for (const auto& [id, c] : connections_) {
    switch (c->state) {
      case State::Reading:
        if (!c->requestStarted) {
          if (stopping_ || now - c->since >= times_.keepAlive) expired.push_back(id);
        } else if (now - c->since >= times_.request) {
          late.push_back(id);
        }
        break;
      case State::Writing:
        if (now - c->since >= times_.write) expired.push_back(id);
        break;
      case State::Lingering:
        if (now - c->since >= kLinger) expired.push_back(id);
        break;
      case State::Working: break;  // the storage's own time-outs bound this
    }
  }
  for (auto id : expired) Close(id);
  // A request that has not arrived whole in time is answered 408, whatever pace it came at.
  for (auto id : late) {
    if (auto found = connections_.find(id); found != connections_.end()) Refuse(*found->second, 408);
  }
}

void ConnectionLoop::ReleaseLarge(Connection& c) {
  if (!c.large) return;
  c.large = false;
  large_.free->fetch_add(1);
}

void ConnectionLoop::Close(std::uint64_t id) {
  if (auto found = connections_.find(id); found != connections_.end()) ReleaseLarge(*found->second);
  connections_.erase(id);
  std::lock_guard lock(mutex_);
  wakeFor_.erase(id);
}

}  // namespace kestrova::services
