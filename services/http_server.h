#pragma once
// The API on HTTP/1.1: event loops hold the connections and keep the limits and deadlines,
// a pool of workers runs the requests; a Date header on every answer and one log line per
// request.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/api.h"
#include "services/event_log.h"
#include "services/http_request_parser.h"
#include "services/server_settings.h"

namespace kestrova {
class WorkerPool;
}  // namespace kestrova

namespace kestrova::services {

class ConnectionLoop;

class HttpServer {
 public:
  HttpServer(const Api& api, const ServerSettings& settings, EventLog& log);
  ~HttpServer();

  // Binds the address and port (port 0 picks a free one). Returns false when it cannot.
  bool Bind();
  int Port() const { return port_; }
  // Serves until Stop. Then no connection is accepted, idle ones close, requests in progress
  // are answered and whatever is still open after the grace period is closed.
  void Serve();
  // Thread-safe; may come before Serve.
  void Stop();

 private:
  std::string Respond(const HttpRequest& request, const std::string& peer) const;
  std::string Refusal(int status) const;

  const Api& api_;
  const ServerSettings& settings_;
  EventLog& log_;
  int port_ = 0;
  int listenSocket_ = -1;
  std::unique_ptr<WorkerPool> workers_;
  std::vector<std::unique_ptr<ConnectionLoop>> loops_;
  std::atomic<bool> serving_{false};
  std::atomic<bool> stopRequested_{false};
};

}  // namespace kestrova::services
