/*
 * Runs the HTTP front on event loops and a worker pool. Bind opens the one listening socket and
 * Serve hands it to the loops, which pass each request to a worker. There Respond turns it into an
 * ApiRequest, asks the Api, logs the result and formats the answer, which goes back to the loop
 * the request came from. Requests that are turned down get their text from Refusal instead. Bind
 * must succeed before Serve, while Stop may come from another thread before or during it.
 */
#include "services/http_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/threads/worker_pool.h"
#include "services/connection_loop.h"
#include "services/url_coding.h"

namespace kestrova::services {
namespace {

constexpr int kListenBacklog = 4096;
// Loops only move bytes; a few keep up with many workers.
constexpr unsigned kMaxLoops = 4;

// RFC 7231 IMF-fixdate, always in GMT. Formatted once a second per thread.
std::string HttpDate() {
  thread_local std::time_t cachedSecond = 0;
  thread_local std::string cached;
  std::time_t now = std::time(nullptr);
  if (now == cachedSecond) return cached;
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The names come from tables and not from strftime, so the locale cannot change them; tm_wday
  // counts from Sunday as 0 and tm_mon from January as 0.
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday], utc.tm_mday,
                months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  cachedSecond = now;
  cached = text;
  return cached;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

const char* RefusalText(int status) {
  switch (status) {
    case 408: return "request took too long";
    case 413: return "body too large";
    case 431: return "header too large";
    case 501: return "transfer encoding not supported";
    case 503: return "too many large posts at once; post again shortly";
    case 505: return "HTTP version not supported";
    default: return "bad request";
  }
}

// The status line, the headers every answer carries and the body (left out for HEAD).
std::string FormatAnswer(int status, const std::string& body, bool keepAlive, bool head = false,
                         const std::string& contentType = "application/json") {
  std::string out;
  out.reserve(160 + body.size());
  out += "HTTP/1.1 ";
  out += std::to_string(status);
  out += ' ';
  out += Reason(status);
  out += "\r\nContent-Type: ";
  out += contentType;
  out += "\r\nContent-Length: ";
  out += std::to_string(body.size());
  out += "\r\nDate: ";
  out += HttpDate();
  out += keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
  // Content-Length above keeps the size of the body even when HEAD leaves the body out.
  if (!head) out += body;
  return out;
}

}  // namespace

HttpServer::HttpServer(const Api& api, const ServerSettings& settings, EventLog& log)
    : api_(api), settings_(settings), log_(log) {}

HttpServer::~HttpServer() {
  // Workers first: their answers go to loops that must still exist.
  workers_.reset();
  loops_.clear();
  // Once Serve has run, the loops own the socket, and closing it here too could hit a descriptor
  // number reused since.
  if (listenSocket_ >= 0 && !serving_) ::close(listenSocket_);
}

bool HttpServer::Bind() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  addrinfo* found = nullptr;
  std::string service = std::to_string(settings_.port);
  if (getaddrinfo(settings_.address.c_str(), service.c_str(), &hints, &found) != 0) return false;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // Address reuse is what a restart needs; port sharing (SO_REUSEPORT) would let a second
    // process take half our connections.
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, kListenBacklog) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return false;
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  // With port 0 the kernel has chosen one, so the number is read back from the socket. IPv4 and
  // IPv6 keep it in different structures, in network byte order.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  listenSocket_ = fd;
  return true;
}

void HttpServer::Serve() {
  if (listenSocket_ < 0) return;
  HttpLimits limits{settings_.maxHeaderBytes, settings_.maxHeaderLines, BodyLimit(settings_)};
  LoopTimes times{std::chrono::seconds(settings_.readTimeoutSeconds),
                  std::chrono::seconds(settings_.writeTimeoutSeconds), std::chrono::seconds(settings_.keepAliveSeconds),
                  std::chrono::seconds(settings_.stopGraceSeconds)};
  workers_ = std::make_unique<WorkerPool>(static_cast<std::size_t>(std::max(1, settings_.threads)));
  ConnectionLoop::Hooks hooks;
  hooks.request = [this](ConnectionLoop& loop, ConnectionLoop::Ticket ticket, HttpRequest request,
                         const std::string& peer) {
    // The job holds the loop by reference, so loops_ must outlive workers_. The request is moved
    // in and the peer copied, because the job may run after the hook has returned.
    workers_->Submit([this, &loop, ticket = std::move(ticket), request = std::move(request), peer] {
      loop.Answer(ticket, Respond(request, peer), !request.keepAlive);
    });
  };
  hooks.refusal = [this](int status) { return Refusal(status); };
  // A quarter of the hardware threads, kept within 1 and kMaxLoops: 8 give 2 loops, 64 give 4, and
  // 2, or an unknown count reported as 0, give 1.
  unsigned count = std::clamp(std::thread::hardware_concurrency() / 4, 1u, kMaxLoops);
  auto listeners = std::make_shared<std::atomic<int>>(static_cast<int>(count));
  // Copies of this share one counter through the pointer, so largeBodies is a figure for the whole
  // server and not for each loop.
  LargeBodies large{settings_.maxBodyBytes, std::make_shared<std::atomic<int>>(settings_.largeBodies)};
  for (unsigned i = 0; i < count; ++i) {
    loops_.push_back(std::make_unique<ConnectionLoop>(listenSocket_, listeners, limits, times, hooks, large));
  }
  serving_ = true;  // the loops own the listening socket from here
  // Stop sets stopRequested_ before it reads serving_, and here serving_ is set before
  // stopRequested_ is read, so however the threads interleave at least one of them stops the
  // loops. Both may, so a loop can get Stop twice. loops_ must be complete before serving_ is set,
  // as Stop walks it without a lock.
  if (stopRequested_) {
    for (auto& loop : loops_) loop->Stop();
  }
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < loops_.size(); ++i) threads.emplace_back([loop = loops_[i].get()] { loop->Run(); });
  loops_[0]->Run();
  for (auto& thread : threads) thread.join();
  // Requests still running finish here; their answers have no connection left to go to.
  workers_.reset();
}

void HttpServer::Stop() {
  stopRequested_ = true;
  if (!serving_) return;
  for (auto& loop : loops_) loop->Stop();
}

std::string HttpServer::Respond(const HttpRequest& http, const std::string& peer) const {
  auto start = std::chrono::steady_clock::now();
  ApiRequest request;
  request.method = http.method;
  // For /scores?board=a this gives the path /scores and the query text board=a; without a question
  // mark, npos makes the whole target the path.
  auto question = http.target.find('?');
  request.path = http.target.substr(0, question);
  if (question != std::string::npos) request.query = ParseQuery(std::string_view(http.target).substr(question + 1));
  request.authorization = http.Header("authorization");
  request.forwardedFor = http.JoinedHeader("x-forwarded-for");
  request.peer = peer;
  request.body = http.body;
  ApiResponse answer;
  try {
    answer = api_.Handle(request);
  } catch (const std::exception&) {
    // An exception leaving Respond would skip loop.Answer, so the client would get no reply to
    // this request.
    answer = {500, nlohmann::json{{"error", "internal error"}}.dump()};
    log_.Write("error", "exception", {{"method", http.method}, {"path", request.path}});
  }
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  nlohmann::json fields = {
      {"method", http.method}, {"path", request.path}, {"status", answer.status}, {"us", micros.count()}};
  if (answer.playerId != 0) fields["player"] = answer.playerId;
  log_.Write(answer.status >= 500 ? "error" : "info", "request", std::move(fields));
  return FormatAnswer(answer.status, answer.body, http.keepAlive, http.method == "HEAD", answer.contentType);
}

std::string HttpServer::Refusal(int status) const {
  log_.Write("info", "request", {{"status", status}});
  // A refused request may be only partly read, so where the next one starts is unknown; the answer
  // therefore announces Connection: close.
  return FormatAnswer(status, nlohmann::json{{"error", RefusalText(status)}}.dump(), false);
}

}  // namespace kestrova::services
