/*
 * Runs the whole services server on a background thread, from storage to HTTP. The constructor
 * builds the parts, binds the port and starts serving; the destructor stops the server and joins
 * the thread. LogText returns what has been logged so far.
 */
#pragma once
// The services server inside the test process, on a loopback port, with its log in a file.

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "services/http_server.h"
#include "services_fixture.h"

namespace kestrova::services::testing {

class InProcessServer {
 public:
  // settings.port 0 picks a free port.
  explicit InProcessServer(ServerSettings settings)
      : settings_(std::move(settings)),
        storage_(MakeStorage(settings_)),
        api_(*storage_, settings_, geo_),
        logFile_(std::tmpfile()),
        log_(logFile_),
        server_(api_, settings_, log_) {
    // Binding on the caller's thread makes Port valid once the constructor returns. If it fails,
    // no thread starts and Running is false.
    if (server_.Bind()) thread_ = std::thread([this] { server_.Serve(); });
  }
  ~InProcessServer() {
    server_.Stop();
    if (thread_.joinable()) thread_.join();
    std::fclose(logFile_);
  }

  bool Running() const { return thread_.joinable(); }
  int Port() const { return server_.Port(); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port()); }
  Storage& Store() { return *storage_; }

  std::string LogText() {
    // Lines may wait in the log's own buffer and then in the stream's, so both are flushed before
    // reading from the start.
    log_.Flush();
    std::fflush(logFile_);
    std::rewind(logFile_);
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, logFile_)) text.append(buffer, n);
    return text;
  }

 private:
  // Members are built in this order: api_ needs storage_, settings_ and geo_, and server_ needs
  // api_ and log_.
  ServerSettings settings_;
  GeoLookup geo_{"", ""};
  std::unique_ptr<Storage> storage_;
  Api api_;
  std::FILE* logFile_;
  EventLog log_;
  HttpServer server_;
  std::thread thread_;
};

}  // namespace kestrova::services::testing
