#pragma once
// The API on HTTP: a thread pool, body and time limits, a Date header on every answer and
// one log line per request.

#include <atomic>
#include <memory>

#include "services/api.h"
#include "services/event_log.h"
#include "services/server_settings.h"

namespace httplib {
class Server;
}

namespace kestrova::services {

class HttpServer {
 public:
  HttpServer(const Api& api, const ServerSettings& settings, EventLog& log);
  ~HttpServer();

  // Binds the address and port (port 0 picks a free one). Returns false when it cannot.
  bool Bind();
  int Port() const { return port_; }
  // Serves until Stop; requests being answered when Stop is called are finished first.
  void Serve();
  void Stop();

 private:
  const Api& api_;
  const ServerSettings& settings_;
  EventLog& log_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  int listenSocket_ = -1;
  std::atomic<bool> serving_{false};
  std::atomic<bool> served_{false};
  std::atomic<bool> stopRequested_{false};
};

}  // namespace kestrova::services
