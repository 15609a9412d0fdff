/*
 * Starts servers as child processes, drives them over loopback HTTP and folds the answer times
 * into benchmark counters. A run picks a free port, spawns a process on it and waits until its
 * health page answers. Then each client thread works on a connection and a stats object of its
 * own, so the clients need no locks. The threads must be joined before their stats are merged.
 */
#pragma once
// What the services benchmarks share: server and Redis processes, a blocking keep-alive HTTP
// client with a loopback address of its own, and the score-posting client of the load runs.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace kestrova::bench {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kAnswerSeconds = 5;  // a post not answered in this long is a time-out

// Owns one spawned process: the destructor asks it to end and blocks until it has, so files it
// writes are finished with when the object is gone.
class Child {
 public:
  Child(std::vector<std::string> args, const std::string& log) {
    std::vector<char*> argv;
    // The pointers lead into `args`, which is taken by value and outlives the spawn call; the null
    // pointer ends the list.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open of descriptor 1, so that stderr joins stdout in the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Searches PATH, so a bare name such as "redis-server" works. A reported failure leaves -1,
    // which Started() shows.
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    // kill with -1 would signal every process this user may signal, so a failed spawn must stop
    // here.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Takes host and port in host byte order; port 0 leaves the choice to the kernel.
inline sockaddr_in Loopback(int port, std::uint32_t host = INADDR_LOOPBACK) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(host);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

// Binds to port 0, reads back the port the kernel chose and closes the socket so that a child can
// bind it.
inline int FreePort() {
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  bind(sock, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size);
  close(sock);
  return ntohs(address.sin_port);
}

// A blocking keep-alive HTTP client on one socket. Each client has a loopback address of its
// own (127.0.x.y), as phones have, so per-address limits see 256 devices.
class Connection {
 public:
  Connection(int port, std::uint32_t source) : port_(port), source_(source) {}
  ~Connection() { Drop(); }

  // The status of the answer, 0 when it did not come in time, -1 when the connection failed.
  int Call(const std::string& request, std::string& body) {
    // Connects on first use and again after a Drop, so a caller just calls again after a failure.
    if (fd_ < 0 && !Open()) return -1;
    if (!SendAll(request)) {
      Drop();
      return -1;
    }
    int status = ReadAnswer(body);
    // After a time-out the answer may still arrive; a new socket keeps it from being taken for the
    // answer to the next request.
    if (status <= 0) Drop();
    return status;
  }

 private:
  bool Open() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from = Loopback(0, source_);
    sockaddr_in to = Loopback(port_);
    int yes = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // These limits turn a stalled recv into EAGAIN, which Receive reports as 0; a stalled send
    // ends as -1 from Call.
    timeval timeout{kAnswerSeconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Binding before connecting sets the address the server sees as the client's.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      Drop();
      return false;
    }
    return true;
  }
  void Drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // Leftover bytes belong to the old connection and would corrupt the next answer.
    buffer_.clear();
  }
  bool SendAll(const std::string& data) {
    for (std::size_t sent = 0; sent < data.size();) {
      // send may take only part of the data, hence the loop; MSG_NOSIGNAL makes a closed peer an
      // error instead of a SIGPIPE that ends the benchmark.
      ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  int ReadAnswer(std::string& body) {
    std::size_t headerEnd;
    while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (int r = Receive(); r <= 0) return r;
    }
    // "HTTP/1.1 " is 9 characters long, so "HTTP/1.1 200 OK" gives 200.
    int status = std::atoi(buffer_.c_str() + 9);
    std::size_t length = 0;
    std::string head = buffer_.substr(0, headerEnd);
    // Header names may come in any case; only this copy is lowered, the body stays as sent.
    for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto at = head.find("content-length:"); at != std::string::npos) length = std::stoul(head.substr(at + 15));
    // With headerEnd 80 and length 20 the answer is complete at 104 bytes, 4 of them the blank
    // line's "\r\n\r\n". Without a Content-Length the body counts as empty.
    while (buffer_.size() < headerEnd + 4 + length) {
      if (int r = Receive(); r <= 0) return r;
    }
    body = buffer_.substr(headerEnd + 4, length);
    buffer_.erase(0, headerEnd + 4 + length);
    // Done after the body is copied, since Drop clears the buffer; the next Call reconnects.
    if (head.find("connection: close") != std::string::npos) Drop();
    return status;
  }
  int Receive() {
    char chunk[4096];
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (n <= 0) return -1;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return 1;
  }

  int port_;
  std::uint32_t source_;
  int fd_ = -1;
  std::string buffer_;
};

inline std::string Post(const std::string& path, const std::string& token, const std::string& body) {
  std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
  return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct ClientStats {
  std::vector<float> answerMicros;
  long timeouts = 0, errors = 0;
};

// Reorders `values`, as nth_element only puts the k-th in place. The rank rounds down: 100 values
// at 0.99 give index 98.
inline double Percentile(std::vector<float>& values, double p) {
  if (values.empty()) return 0;
  auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
  return values[k];
}

// The clients' answers together as counters: "<what>s/s", "<what>_p50_ms", "<what>_p99_ms",
// "timeouts" and "errors".
inline void CountAnswers(benchmark::State& state, const std::vector<ClientStats>& stats, double elapsed,
                         const std::string& what) {
  // Percentiles need all times in one list; averaging the clients' own percentiles would give
  // another figure.
  ClientStats all;
  for (const auto& s : stats) {
    all.answerMicros.insert(all.answerMicros.end(), s.answerMicros.begin(), s.answerMicros.end());
    all.timeouts += s.timeouts;
    all.errors += s.errors;
  }
  state.counters[what + "s/s"] = static_cast<double>(all.answerMicros.size()) / elapsed;
  state.counters[what + "_p50_ms"] = Percentile(all.answerMicros, 0.50) / 1000;
  state.counters[what + "_p99_ms"] = Percentile(all.answerMicros, 0.99) / 1000;
  state.counters["timeouts"] = static_cast<double>(all.timeouts);
  state.counters["errors"] = static_cast<double>(all.errors);
}

// Signs in, then posts scores to the two load boards until `end`, one answer at a time.
inline void RunClient(int port, int index, Clock::time_point end, ClientStats& stats) {
  Connection connection(port, (127u << 24) | static_cast<std::uint32_t>(0x101 + index));
  std::string body;
  if (connection.Call(Post("/v1/sign-in", "", json{{"device", "load-" + std::to_string(index)}}.dump()), body) != 200) {
    ++stats.errors;
    return;
  }
  std::string token = json::parse(body)["token"];
  // Seeded by index, so a client draws the same scores in each run.
  std::mt19937 random(static_cast<unsigned>(index));
  const char* boards[] = {"/v1/leaderboards/Circuit_TimeAttack_BE/scores", "/v1/leaderboards/Coast_TopSpeed_BE/scores"};
  for (long n = 0; Clock::now() < end; ++n) {
    std::string request = Post(boards[n % 2], token, json{{"value", 3000 + random() % 100000}}.dump());
    // Starts after the request is built, so JSON work is left out, but a reconnect inside Call is
    // counted.
    auto start = Clock::now();
    int status = connection.Call(request, body);
    float micros = std::chrono::duration<float, std::micro>(Clock::now() - start).count();
    if (status == 200) {
      stats.answerMicros.push_back(micros);
    } else if (status == 0) {
      ++stats.timeouts;
    } else {
      ++stats.errors;
    }
  }
}

// `field` includes its colon, as in "VmRSS:"; atol skips the blanks and stops at the unit. Gives 0
// when the process or the field is not found.
inline long RssKilobytes(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

inline bool AwaitHealthy(const Child& server, int port) {
  std::string body;
  // Up to 200 tries with 25 ms before each make at least 5 s before giving up; a child that did
  // not spawn fails at once.
  for (int i = 0; i < 200 && server.Started(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    Connection probe(port, INADDR_LOOPBACK);
    if (probe.Call("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", body) == 200) return true;
  }
  return false;
}

// A private redis-server on a free loopback port, its data in `folder`, stopped with the object.
// With `fsyncAlways` it logs every write to its append-only file and syncs it before answering.
struct PrivateRedis {
  PrivateRedis(const std::string& folder, bool fsyncAlways)
      : port(FreePort()),
        child({"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly",
               fsyncAlways ? "yes" : "no", "--appendfsync", "always", "--dir", folder},
              folder + "/redis.log") {
    // Gives Redis time to listen before a server is pointed at it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
  // Must stay declared before `child`: members are initialised in this order, and the child's
  // arguments use the port.
  int port;
  Child child;
};

}  // namespace kestrova::bench
