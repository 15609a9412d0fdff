// Load run of the real kestrova-services executable on loopback, with its default options:
// 256 keep-alive clients post scores for 20 s (KESTROVA_LOAD_SECONDS overrides) while a crowd
// of 5 000 idle connections and 100 slow-header connections stays open (the server closes
// them at its deadlines; the crowd opens them again at once). Once per storage backend;
// Redis runs as a private redis-server on a free port. KESTROVA_LOAD_SERVER names another
// server executable to measure instead (an older build, say). A second run has 256 clients
// load a full leaderboard's web page (top 100) for 10 s (KESTROVA_PAGES_SECONDS overrides).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

// Starts the server as a Child, waits until its health page answers, then drives it from kClients
// threads, each with its own Connection and ClientStats. LoadRun first raises the open-file limit
// and, for Redis storage, starts Redis ahead of the server; a Crowd thread then holds the extra
// connections while the clients post. BM_LeaderboardPage fills a board and has the clients read
// it, with no crowd. The client threads share no statistics, so results are merged only after
// every thread is joined.
extern char** environ;

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Also the number of page readers. The client index forms the last part of each source address, so
// a larger count spreads into further 127.0.x.y addresses.
constexpr int kClients = 256;
constexpr int kIdle = 5000;
constexpr int kSlow = 100;
constexpr auto kSlowLineEvery = std::chrono::seconds(3);
constexpr int kAnswerSeconds = 5;  // a post not answered in this long is a time-out

// Owns one spawned process: the constructor starts it and the destructor stops it and waits for
// its end. In LoadRun the server is declared after Redis, so it is destroyed first and Redis
// outlives it.
class Child {
 public:
  // The arguments are taken by value because argv needs writable char pointers, which stay valid
  // until the spawn returns. Both output streams go to the log file, which is emptied first.
  Child(std::vector<std::string> args, const std::string& log) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The p variant searches PATH, so a bare name such as redis-server works as well as a full
    // path. On failure pid_ is set to -1, which Started reports as false.
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    // Needed before kill: a pid of -1 would signal every process this user may signal, and 0 the
    // whole process group.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Blocks until the process has exited, so it leaves no zombie and its port and files are
    // released before the next run.
    waitpid(pid_, nullptr, 0);
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Takes host and port in host byte order and converts both. Port 0 lets the kernel choose a port
// when the address is bound.
sockaddr_in Loopback(int port, std::uint32_t host = INADDR_LOOPBACK) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(host);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

// Binds to port 0, reads back the port the kernel picked and closes the socket so that the child
// process can bind the same number.
int FreePort() {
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
    // Connects lazily, so the first call and any call after a Drop open a new socket; the caller's
    // measured time then includes the connect.
    if (fd_ < 0 && !Open()) return -1;
    if (!SendAll(request)) {
      Drop();
      return -1;
    }
    int status = ReadAnswer(body);
    // A late answer left on the old socket would otherwise be read as the answer to the next
    // request.
    if (status <= 0) Drop();
    return status;
  }

 private:
  bool Open() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from = Loopback(0, source_);
    sockaddr_in to = Loopback(port_);
    int yes = 1;
    // Sends small requests at once; Nagle's algorithm could hold them back and distort the
    // measured times.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // The limits apply to each socket call, not to a whole exchange. An expired receive becomes
    // status 0, an expired send counts as a failed connection.
    timeval timeout{kAnswerSeconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Binding before connecting fixes the source address the server sees, while port 0 in it
    // leaves the source port to the kernel.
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
    buffer_.clear();
  }
  bool SendAll(const std::string& data) {
    for (std::size_t sent = 0; sent < data.size();) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default
      // SIGPIPE would end the whole benchmark. A short send is continued from the first unsent
      // byte.
      ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Gathers bytes until the blank line, then until the announced body is complete. Bytes beyond
  // this answer stay in buffer_ for the next call.
  int ReadAnswer(std::string& body) {
    std::size_t headerEnd;
    while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (int r = Receive(); r <= 0) return r;
    }
    // "HTTP/1.1 " is nine characters long, so for "HTTP/1.1 200 OK" the number read is 200.
    int status = std::atoi(buffer_.c_str() + 9);
    std::size_t length = 0;
    std::string head = buffer_.substr(0, headerEnd);
    // Header names are case-insensitive, so the search works on a lower-case copy; the body is cut
    // from the untouched buffer.
    for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // 15 is the length of "content-length:", and stoul skips the space after it. Without the
    // header the body is taken as empty.
    if (auto at = head.find("content-length:"); at != std::string::npos) length = std::stoul(head.substr(at + 15));
    while (buffer_.size() < headerEnd + 4 + length) {
      if (int r = Receive(); r <= 0) return r;
    }
    body = buffer_.substr(headerEnd + 4, length);
    buffer_.erase(0, headerEnd + 4 + length);
    // The server is about to close this socket, so it is given up now and the next Call connects
    // afresh. The status still counts as a success.
    if (head.find("connection: close") != std::string::npos) Drop();
    return status;
  }
  // Returns 1 when bytes were added, 0 when the receive timeout ran out and -1 when the peer
  // closed or the socket failed. ReadAnswer passes the last two on to Call.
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

// Builds a complete request; an empty token leaves out the Authorization header, as sign-in needs.
// The length counts the bytes of the body, which must already be serialized JSON.
std::string Post(const std::string& path, const std::string& token, const std::string& body) {
  std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
  return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Keeps kIdle silent connections and kSlow connections that send one header line every
// kSlowLineEvery open on one epoll thread; whatever the server closes is opened again.
class Crowd {
 public:
  // The thread starts in the body, after every member is initialized, since Run uses them at once.
  explicit Crowd(int port) : port_(port), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Crowd() {
    // members_ has no lock because only the thread touches it while it runs. Joining first is what
    // allows the destructor to walk the map and close the sockets.
    stop_ = true;
    thread_.join();
    for (const auto& [fd, slow] : members_) close(fd);
    close(epoll_);
  }
  int Idle() const { return idle_; }
  int Slow() const { return slow_; }
  long Reopened() const { return reopened_; }

 private:
  void Open(bool slow) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in to = Loopback(port_);
    // A non-blocking connect normally reports EINPROGRESS. The socket is counted as open from here
    // on; if the connect fails later, epoll reports it and Run removes it.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
      close(fd);
      return;
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    members_[fd] = slow;
    ++(slow ? slow_ : idle_);
    // The blank line that ends the headers is left out, so the request stays unfinished and the
    // server has to keep waiting for it.
    if (slow) Send(fd, "POST /v1/sign-in HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  static void Send(int fd, const std::string& text) {
    [[maybe_unused]] auto n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  }
  void Run() {
    auto nextLine = Clock::now() + kSlowLineEvery;
    epoll_event events[256];
    long line = 0;
    while (!stop_) {
      // Opened in steps, so the server's backlog is not the thing measured.
      for (int i = 0; i < 200 && idle_ < kIdle; ++i) Open(false);
      // At most 20 attempts a round, so 100 slow connections take at least five rounds, and a
      // failing connect cannot trap the thread in this loop.
      for (int i = 0; i < 20 && slow_ < kSlow; ++i) Open(true);
      // The 20 ms limit lets the loop notice stop_, refill the crowd and send due header lines
      // even when no socket has news.
      int n = epoll_wait(epoll_, events, 256, 20);
      for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        char sink[4096];
        ssize_t got = recv(fd, sink, sizeof sink, 0);
        // Data on a connection that is still up is read and thrown away. Everything else,
        // including an end of stream, is treated as closed.
        if (got > 0 && !(events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))) continue;
        bool slow = members_[fd];
        // Closing also takes the descriptor out of epoll. New sockets are opened only before the
        // next wait, so a reused number cannot be confused with an event left in this batch.
        members_.erase(fd);
        close(fd);
        --(slow ? slow_ : idle_);
        ++reopened_;
      }
      if (Clock::now() >= nextLine) {
        // Advancing by the fixed interval, not from the current time, keeps delays in the loop
        // from adding up.
        nextLine += kSlowLineEvery;
        ++line;
        for (const auto& [fd, slow] : members_) {
          if (slow) Send(fd, "X-Slow-" + std::to_string(line) + ": still coming\r\n");
        }
      }
    }
  }

  int port_;
  int epoll_;
  std::unordered_map<int, bool> members_;  // descriptor: slow-header connection
  // Atomic because LoadRun reads the counts from its own thread while Run changes them.
  std::atomic<int> idle_{0}, slow_{0};
  std::atomic<long> reopened_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct ClientStats {
  std::vector<float> answerMicros;
  long timeouts = 0, errors = 0;
};

// Picks the value at the rounded-down rank: for 200 values and p = 0.99, 0.99 * 199 = 197.01 gives
// index 197, the 198th smallest. It reorders the vector, which does not disturb a second call; no
// values give 0.
double Percentile(std::vector<float>& values, double p) {
  if (values.empty()) return 0;
  auto k = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
  return values[k];
}

// Signs in once, then posts one score after another, waiting for each answer, so slower answers
// also mean fewer posts. A failed sign-in counts as one error and ends this client.
void RunClient(int port, int index, Clock::time_point end, ClientStats& stats) {
  Connection connection(port, (127u << 24) | static_cast<std::uint32_t>(0x101 + index));
  std::string body;
  if (connection.Call(Post("/v1/sign-in", "", json{{"device", "load-" + std::to_string(index)}}.dump()), body) != 200) {
    ++stats.errors;
    return;
  }
  std::string token = json::parse(body)["token"];
  // Seeding with the index gives each client the same sequence of scores on every run.
  std::mt19937 random(static_cast<unsigned>(index));
  // Both names must match the --leaderboard options LoadRun passes to the server. Posts alternate
  // between a board where lower wins and one where higher wins.
  const char* boards[] = {"/v1/leaderboards/Circuit_TimeAttack_BE/scores", "/v1/leaderboards/Coast_TopSpeed_BE/scores"};
  for (long n = 0; Clock::now() < end; ++n) {
    std::string request = Post(boards[n % 2], token, json{{"value", 3000 + random() % 100000}}.dump());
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

// Finds the line that starts with the field, colon included, and reads its number: "VmRSS: 2048
// kB" gives 2048. Returns 0 if the process or the field is not there.
long RssKilobytes(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

// Tries up to 200 times with a 25 ms pause before each, so about five seconds when connections are
// refused at once. A child that never started fails immediately.
bool AwaitHealthy(const Child& server, int port) {
  std::string body;
  for (int i = 0; i < 200 && server.Started(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    Connection probe(port, INADDR_LOOPBACK);
    if (probe.Call("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", body) == 200) return true;
  }
  return false;
}

void LoadRun(benchmark::State& state, const std::string& storage) {
  // Two sockets per connection (ours and the server's own process has the other): lift the
  // soft limit to the hard one for this process and the server it starts.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  // 5000 + 100 + 256 + 256 = 5612 descriptors are required, the last 256 being spare. The server
  // inherits the same limit when it is spawned.
  if (files.rlim_cur < kIdle + kSlow + kClients + 256) {
    state.SkipWithError("the open-file limit is too low for the crowd");
    return;
  }
  const char* secondsText = std::getenv("KESTROVA_LOAD_SECONDS");
  // Text that is not a number reads as 0 and is raised to one second.
  const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 20;
  const char* serverExe = std::getenv("KESTROVA_LOAD_SERVER");
  auto folder = std::filesystem::temp_directory_path() / ("kestrova-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::unique_ptr<Child> redis;
  std::string redisAddress = "127.0.0.1:0";
  if (storage == "redis") {
    int port = FreePort();
    redisAddress = "127.0.0.1:" + std::to_string(port);
    redis = std::make_unique<Child>(
        std::vector<std::string>{"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                                 "--appendonly", "no", "--dir", folder.string()},
        (folder / "redis.log").string());
    // Gives Redis time to start listening before the server is launched.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  int port = FreePort();
  std::filesystem::remove(folder / "load.db");
  Child server({serverExe ? serverExe : KESTROVA_SERVICES_EXE, "--port", std::to_string(port), "--storage", storage,
                "--database", (folder / "load.db").string(), "--redis", redisAddress, "--leaderboard",
                "Circuit_TimeAttack_BE=lower", "--leaderboard", "Coast_TopSpeed_BE=higher"},
               (folder / "server.log").string());
  if (!AwaitHealthy(server, port)) {
    state.SkipWithError("the server did not start");
    return;
  }
  for (auto _ : state) {
    Crowd crowd(port);
    // Waits at most ten seconds for the crowd to fill and then measures in any case; the idle_open
    // and slow_open counters show how many were there at the end.
    for (int i = 0; i < 400 && (crowd.Idle() < kIdle || crowd.Slow() < kSlow); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // Sized before the threads start and never resized, because each thread holds a reference to
    // its own element.
    std::vector<ClientStats> stats(kClients);
    std::vector<std::thread> threads;
    auto start = Clock::now();
    auto end = start + std::chrono::seconds(seconds);
    for (int i = 0; i < kClients; ++i) threads.emplace_back(RunClient, port, i, end, std::ref(stats[i]));
    for (auto& thread : threads) thread.join();
    // Measured after the joins, since a request begun just before the end may finish after it. The
    // rate divides by this real duration.
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    ClientStats all;
    for (auto& s : stats) {
      all.answerMicros.insert(all.answerMicros.end(), s.answerMicros.begin(), s.answerMicros.end());
      all.timeouts += s.timeouts;
      all.errors += s.errors;
    }
    state.counters["posts/s"] = static_cast<double>(all.answerMicros.size()) / elapsed;
    state.counters["post_p50_ms"] = Percentile(all.answerMicros, 0.50) / 1000;
    state.counters["post_p99_ms"] = Percentile(all.answerMicros, 0.99) / 1000;
    state.counters["timeouts"] = static_cast<double>(all.timeouts);
    state.counters["errors"] = static_cast<double>(all.errors);
    state.counters["idle_open"] = crowd.Idle();
    state.counters["slow_open"] = crowd.Slow();
    state.counters["crowd_reopened"] = static_cast<double>(crowd.Reopened());
    // Read while the crowd is still connected, so the figure includes the memory the server spends
    // on it.
    state.counters["server_rss_MB"] = static_cast<double>(RssKilobytes(server.Pid(), "VmRSS:")) / 1024;
    state.counters["server_peak_MB"] = static_cast<double>(RssKilobytes(server.Pid(), "VmHWM:")) / 1024;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Each client reads the page over and over on its keep-alive connection.
void RunPageClient(int port, int index, Clock::time_point end, ClientStats& stats) {
  Connection connection(port, (127u << 24) | static_cast<std::uint32_t>(0x101 + index));
  const std::string request = "GET /leaderboards/Circuit_TimeAttack_BE HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::string body;
  while (Clock::now() < end) {
    auto start = Clock::now();
    int status = connection.Call(request, body);
    float micros = std::chrono::duration<float, std::micro>(Clock::now() - start).count();
    // Row 100 must be in the page, so a 200 answer with a shorter board counts as an error and not
    // as a fast page.
    if (status == 200 && body.find("<td class=\"rank\">100</td>") != std::string::npos) {
      stats.answerMicros.push_back(micros);
    } else if (status == 0) {
      ++stats.timeouts;
    } else {
      ++stats.errors;
    }
  }
}

void BM_LeaderboardPage(benchmark::State& state) {
  const char* secondsText = std::getenv("KESTROVA_PAGES_SECONDS");
  const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 10;
  auto folder = std::filesystem::temp_directory_path() / ("kestrova-pages-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  int port = FreePort();
  Child server({KESTROVA_SERVICES_EXE, "--port", std::to_string(port), "--database", (folder / "pages.db").string(),
                "--leaderboard", "Circuit_TimeAttack_BE=lower"},
               (folder / "server.log").string());
  if (!AwaitHealthy(server, port)) {
    state.SkipWithError("the server did not start");
    return;
  }
  // A full page: 120 players, each from an address of its own (sign-ins are limited per address).
  for (int i = 0; i < 120; ++i) {
    Connection player(port, (127u << 24) | static_cast<std::uint32_t>(0x10101 + i));
    std::string body;
    if (player.Call(Post("/v1/sign-in", "", json{{"device", "page-" + std::to_string(i)}}.dump()), body) != 200) {
      state.SkipWithError("sign-in failed while filling the board");
      return;
    }
    std::string token = json::parse(body)["token"];
    // Scores run from 9000 to 13403 in steps of 37, so there are no ties, and on this
    // lower-is-better board the first 100 players fill the page.
    player.Call(Post("/v1/leaderboards/Circuit_TimeAttack_BE/scores", token, json{{"value", 9000 + i * 37}}.dump()),
                body);
  }
  for (auto _ : state) {
    std::vector<ClientStats> stats(kClients);
    std::vector<std::thread> threads;
    auto start = Clock::now();
    auto end = start + std::chrono::seconds(seconds);
    for (int i = 0; i < kClients; ++i) threads.emplace_back(RunPageClient, port, i, end, std::ref(stats[i]));
    for (auto& thread : threads) thread.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    ClientStats all;
    for (auto& s : stats) {
      all.answerMicros.insert(all.answerMicros.end(), s.answerMicros.begin(), s.answerMicros.end());
      all.timeouts += s.timeouts;
      all.errors += s.errors;
    }
    state.counters["pages/s"] = static_cast<double>(all.answerMicros.size()) / elapsed;
    state.counters["page_p50_ms"] = Percentile(all.answerMicros, 0.50) / 1000;
    state.counters["page_p99_ms"] = Percentile(all.answerMicros, 0.99) / 1000;
    state.counters["timeouts"] = static_cast<double>(all.timeouts);
    state.counters["errors"] = static_cast<double>(all.errors);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

void BM_LoadSqlite(benchmark::State& state) { LoadRun(state, "sqlite"); }
void BM_LoadRedis(benchmark::State& state) { LoadRun(state, "redis"); }

// One iteration is already a complete timed run. Manual time takes the duration given to
// SetIterationTime, which leaves out building the crowd and merging the results.
BENCHMARK(BM_LoadSqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LoadRedis)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LeaderboardPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
