#pragma once
// The signed-in session with the services server, shared by the online game services,
// leaderboards and cloud store: the address, the token and authenticated JSON calls.
// Main thread only; completions run on the main thread.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/backends/services/token_store.h"
#include "platform/native_services/game_services.h"
#include "platform/web.h"

namespace kestrova {

struct ServicesAnswer {
  std::string error;  // empty on success; "offline", "timeout", the server's error text, ...
  long status = 0;
  nlohmann::json body;
};

class ServicesSession {
 public:
  using Done = std::function<void(const ServicesAnswer&)>;

  // baseUrl like "http://127.0.0.1:8420"; all three must outlive the session.
  ServicesSession(std::string baseUrl, WebClient& web, TokenStore& tokens, std::string deviceId);

  // An authenticated call; a 401 answer ends the session (the token is forgotten).
  void Call(const std::string& method, const std::string& path, const nlohmann::json& body, Done done);
  // The sign-in call itself, without a token.
  void SignInCall(Done done);

  bool HasToken() const { return !token_.empty(); }
  void SetToken(const std::string& token);
  void ForgetToken();
  double timeoutSeconds = 10.0;

  // A path segment with everything but unreserved characters percent-encoded.
  static std::string Escape(const std::string& segment);

 private:
  void Send(WebRequest request, Done done);
  // Logs a failure the first time its kind is seen since the last answer, so an outage
  // writes one line, not one per request.
  void LogFailure(const std::string& kind, const std::string& line);

  std::string baseUrl_;
  WebClient& web_;
  TokenStore& tokens_;
  std::string deviceId_;
  std::string token_;
  std::set<std::string> loggedFailures_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova
