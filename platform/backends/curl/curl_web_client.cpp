/*
 * Runs HTTP requests through libcurl, either in the background or on the calling thread. Send
 * queues a transfer under the mutex and wakes the worker, which alone adds handles to the multi
 * handle and drives them; finished transfers go to the main thread for their callback.
 * SendBlocking shares only the setup and result helpers and uses a handle of its own. Destruction
 * stops the worker, which first completes everything unfinished as cancelled.
 */
#include "platform/backends/curl/curl_web_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>

#include "platform/threads/main_thread.h"

namespace kestrova {

struct CurlWebClient::Transfer {
  WebRequest request;
  Done done;
  WebResponse response;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;

  // The header list is freed after the easy handle, which refers to it until cleanup. A handle
  // must have left the multi handle before its transfer is destroyed.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

namespace {

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<WebResponse*>(user)->body.append(data, size * count);
  // Returning any other count would make curl abort the transfer.
  return size * count;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* response = static_cast<WebResponse*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    response->headers.clear();  // a new response (after a 100 Continue) starts over
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    std::size_t start = line.find_first_not_of(' ', colon + 1);
    response->headers.emplace_back(line.substr(0, colon), start == std::string::npos ? "" : line.substr(start));
  }
  return size * count;
}

void CurlInitOnce() {
  // A function-local static runs the global setup once, even if several threads construct clients
  // at the same time.
  static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)initialised;
}

// The handle keeps pointers to response, to the header list and to the body of request, so all
// three must stay in place until the transfer ends. That is why background transfers live on the
// heap. The caller frees the handle and the list.
CURL* Prepare(const WebRequest& request, WebResponse& response, curl_slist*& headers) {
  CURL* easy = curl_easy_init();
  if (!easy) return nullptr;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for timeouts, which is unsuitable in a process with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // At least 1 ms, because curl reads 0 as no total timeout.
  auto millis = static_cast<long>(std::max(0.001, request.timeoutSeconds) * 1000);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &response);
  if (request.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
  } else if (request.method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // Without this curl would wait a second for "100 Continue" before sending larger bodies.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  return easy;
}

void Finish(CURL* easy, CURLcode code, WebResponse& response) {
  // CURLE_OK means only that a response arrived: a 404 ends here with status 404 and no error
  // text. Status 0 marks a transfer that failed.
  if (code == CURLE_OK) {
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    return;
  }
  response.status = 0;
  response.error = code == CURLE_OPERATION_TIMEDOUT ? "timeout" : curl_easy_strerror(code);
}

}  // namespace

CurlWebClient::CurlWebClient() {
  CurlInitOnce();
  multi_ = curl_multi_init();
  // Started last, since Run uses multi_ at once.
  worker_ = std::thread([this] { Run(); });
}

CurlWebClient::~CurlWebClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Without the wakeup the join could wait out the worker's poll of up to a second.
  curl_multi_wakeup(multi_);
  worker_.join();
  curl_multi_cleanup(multi_);
}

void CurlWebClient::Send(WebRequest request, Done done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(transfer));
  }
  curl_multi_wakeup(multi_);
}

WebResponse CurlWebClient::SendBlocking(const WebRequest& request) {
  WebResponse response;
  curl_slist* headers = nullptr;
  CURL* easy = Prepare(request, response, headers);
  if (!easy) {
    response.error = "out of memory";
  } else {
    Finish(easy, curl_easy_perform(easy), response);
    curl_easy_cleanup(easy);
  }
  curl_slist_free_all(headers);
  return response;
}

void CurlWebClient::Run() {
  std::map<CURL*, std::unique_ptr<Transfer>> running;
  auto complete = [](std::unique_ptr<Transfer> transfer) {
    // A closure holding a unique_ptr could not be copied; a shared_ptr makes it copyable. It holds
    // the transfer and not the client, so it can still run after the client is gone.
    auto shared = std::shared_ptr<Transfer>(std::move(transfer));
    MainThread::Post([shared] { shared->done(shared->response); });
  };
  for (;;) {
    std::deque<std::unique_ptr<Transfer>> arrived;
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      // Swapping keeps the lock short, so Send never waits for network work.
      arrived.swap(incoming_);
      stopping = stopping_;
    }
    if (stopping) {
      for (auto& [easy, transfer] : running) {
        // Detached here because the destructor cleans up the multi handle after the join.
        curl_multi_remove_handle(multi_, easy);
        arrived.push_back(std::move(transfer));
      }
      for (auto& transfer : arrived) {
        // Discards any partly received headers and body, so a cancelled request reports only its
        // error.
        transfer->response = WebResponse{};
        transfer->response.error = "cancelled";
        complete(std::move(transfer));
      }
      return;
    }
    for (auto& transfer : arrived) {
      transfer->easy = Prepare(transfer->request, transfer->response, transfer->headers);
      if (!transfer->easy) {
        transfer->response.error = "out of memory";
        complete(std::move(transfer));
        continue;
      }
      curl_multi_add_handle(multi_, transfer->easy);
      CURL* easy = transfer->easy;
      running.emplace(easy, std::move(transfer));
    }
    int active = 0;
    curl_multi_perform(multi_, &active);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto found = running.find(message->easy_handle);
      if (found == running.end()) continue;
      auto transfer = std::move(found->second);
      running.erase(found);
      curl_multi_remove_handle(multi_, transfer->easy);
      Finish(transfer->easy, message->data.result, transfer->response);
      complete(std::move(transfer));
    }
    // A wakeup sent before the poll begins makes it return at once, so a request queued since the
    // swap is not left waiting.
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
}

}  // namespace kestrova
