#pragma once
// Web requests: GET/POST with headers, answered with status, headers and body. Completions
// run on the main thread; a request that does not finish within its time-out fails with
// error "timeout".

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrova {

using WebHeaders = std::vector<std::pair<std::string, std::string>>;

struct WebRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  WebHeaders headers;
  std::string body;
  double timeoutSeconds = 10.0;  // whole request, connection included
};

struct WebResponse {
  std::string error;  // transport failure ("timeout", "cannot connect", ...); empty when answered
  long status = 0;    // HTTP status; 0 when there was no answer
  WebHeaders headers;
  std::string body;

  bool Answered() const { return error.empty(); }
  bool Ok() const { return error.empty() && status >= 200 && status < 300; }
  // First header with that name, compared without case ("date" finds "Date").
  std::optional<std::string> Header(std::string_view name) const;
};

// The body read as JSON: either a value or a parse error text.
struct JsonResult {
  nlohmann::json value;
  std::string error;  // empty when the body parsed
};
JsonResult ParseJson(const std::string& body);

// A JSON POST body with its content-type header set.
WebRequest JsonPost(std::string url, const nlohmann::json& body, WebHeaders headers = {});

class WebClient {
 public:
  using Done = std::function<void(const WebResponse&)>;
  virtual ~WebClient() = default;
  // Sends in the background; `done` runs on the main thread at a later drain.
  virtual void Send(WebRequest request, Done done) = 0;
  // Sends and waits on the calling thread (for short synchronous reads such as the network date).
  virtual WebResponse SendBlocking(const WebRequest& request) = 0;

  // The app's client, installed once at start-up before any game object asks for it (not
  // owned); null in runs that have no network access, where callers take their offline path.
  static void Install(WebClient* client);
  static WebClient* Current();
};

}  // namespace kestrova
