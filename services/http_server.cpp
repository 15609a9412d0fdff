#include "services/http_server.h"

#include <httplib.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace kestrova::services {
namespace {

constexpr int kListenBacklog = 4096;

// RFC 7231 IMF-fixdate, always in GMT.
std::string HttpDate() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[utc.tm_wday], utc.tm_mday,
                months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

}  // namespace

HttpServer::HttpServer(const Api& api, const ServerSettings& settings, EventLog& log)
    : api_(api), settings_(settings), log_(log), server_(std::make_unique<httplib::Server>()) {
  auto threads = static_cast<std::size_t>(settings.threads);
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server_->set_payload_max_length(settings.maxBodyBytes);
  server_->set_read_timeout(settings.readTimeoutSeconds, 0);
  server_->set_write_timeout(settings.writeTimeoutSeconds, 0);
  server_->set_keep_alive_timeout(settings.keepAliveSeconds);
  server_->set_keep_alive_max_count(1000);
  server_->set_tcp_nodelay(true);
  // The library's own default also sets SO_REUSEPORT, which would let a second process share
  // our port; address reuse alone is what a restart needs. The listening socket is kept so
  // Bind can widen its backlog beyond the library's 5.
  server_->set_socket_options([this](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket_ = sock;
  });

  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    auto start = std::chrono::steady_clock::now();
    ApiRequest request;
    request.method = req.method;
    request.path = req.path;
    for (const auto& [key, value] : req.params) request.query.emplace(key, value);
    request.authorization = req.get_header_value("Authorization");
    request.forwardedFor = req.get_header_value("X-Forwarded-For");
    request.peer = req.remote_addr;
    request.body = req.body;
    ApiResponse answer = api_.Handle(request);
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    nlohmann::json fields = {
        {"method", req.method}, {"path", req.path}, {"status", answer.status}, {"us", micros.count()}};
    if (answer.playerId != 0) fields["player"] = answer.playerId;
    log_.Write(answer.status >= 500 ? "error" : "info", "request", std::move(fields));
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  server_->Put(".*", handle);
  server_->Delete(".*", handle);
  server_->Patch(".*", handle);
  // Called for every 4xx/5xx; answers that never reached a handler (413 for an oversize body,
  // 400 for a broken request line) get their JSON error and log line here.
  server_->set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Date", HttpDate());
    if (res.body.empty()) {
      log_.Write("info", "request", {{"method", req.method}, {"path", req.path}, {"status", res.status}});
      const char* text = res.status == 413 ? "body too large" : res.status == 404 ? "not found" : "bad request";
      res.set_content(nlohmann::json{{"error", text}}.dump(), "application/json");
    }
  });
  server_->set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(nlohmann::json{{"error", "internal error"}}.dump(), "application/json");
    log_.Write("error", "exception", {{"method", req.method}, {"path", req.path}});
  });
  server_->set_post_routing_handler(
      [](const httplib::Request&, httplib::Response& res) { res.set_header("Date", HttpDate()); });
}

HttpServer::~HttpServer() {
  // A socket bound but never served would otherwise keep accepting connections into its queue.
  if (!serving_ && listenSocket_ >= 0) ::close(listenSocket_);
}

bool HttpServer::Bind() {
  bool bound = false;
  if (settings_.port == 0) {
    port_ = server_->bind_to_any_port(settings_.address);
    bound = port_ > 0;
  } else {
    port_ = settings_.port;
    bound = server_->bind_to_port(settings_.address, settings_.port);
  }
  // Many clients connecting at once would otherwise overflow the queue and wait for SYN retries.
  if (bound && listenSocket_ >= 0) ::listen(listenSocket_, kListenBacklog);
  return bound;
}

void HttpServer::Serve() {
  serving_ = true;
  if (!stopRequested_) {
    server_->listen_after_bind();  // its stop closes the listening socket
  } else if (listenSocket_ >= 0) {
    ::close(listenSocket_);
  }
  served_ = true;
}

void HttpServer::Stop() {
  stopRequested_ = true;
  // The library ignores a stop that comes before its loop runs, so wait for the loop (or for
  // Serve to have returned on its own) before stopping it.
  if (!serving_) return;
  while (!server_->is_running() && !served_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
}

}  // namespace kestrova::services
