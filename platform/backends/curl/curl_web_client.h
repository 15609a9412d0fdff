#pragma once
// Web requests over libcurl. One worker thread drives every background request through a
// curl multi handle; completions are handed to the main thread.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/web.h"

namespace kestrova {

class CurlWebClient final : public WebClient {
 public:
  CurlWebClient();
  // Requests still running are abandoned; their completions run with error "cancelled".
  ~CurlWebClient() override;
  CurlWebClient(const CurlWebClient&) = delete;
  CurlWebClient& operator=(const CurlWebClient&) = delete;

  void Send(WebRequest request, Done done) override;
  WebResponse SendBlocking(const WebRequest& request) override;

 private:
  struct Transfer;
  void Run();

  void* multi_ = nullptr;  // CURLM*
  std::mutex mutex_;
  std::deque<std::unique_ptr<Transfer>> incoming_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace kestrova
