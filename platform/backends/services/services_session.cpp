/*
 * Sends JSON requests to one server and turns each response into a ServicesAnswer with an error
 * text, a status and a parsed body. Call adds the bearer token and watches for a 401, SignInCall
 * goes without a token, and both end in Send, which sorts the outcomes and runs the caller's
 * completion. SignInCall does not store a token itself: its caller has to hand one to SetToken
 * before Call can use it.
 */
#include "platform/backends/services/services_session.h"

#include <cctype>

#include "platform/log.h"

namespace kestrova {

ServicesSession::ServicesSession(std::string baseUrl, WebClient& web, TokenStore& tokens, std::string deviceId)
    : baseUrl_(std::move(baseUrl)), web_(web), tokens_(tokens), deviceId_(std::move(deviceId)) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
  // A token kept from an earlier run makes HasToken true at once, without a sign-in call.
  token_ = tokens_.Load();
}

std::string ServicesSession::Escape(const std::string& segment) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 from turning negative, which isalnum and the digit
  // lookup both need. A space (0x20) becomes %20.
  for (unsigned char c : segment) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

void ServicesSession::SetToken(const std::string& token) {
  token_ = token;
  tokens_.Save(token);
}

void ServicesSession::ForgetToken() {
  token_.clear();
  tokens_.Clear();
}

void ServicesSession::SignInCall(Done done) {
  WebRequest request = JsonPost(baseUrl_ + "/v1/sign-in", {{"device", deviceId_}});
  request.timeoutSeconds = timeoutSeconds;
  Send(std::move(request), std::move(done));
}

void ServicesSession::Call(const std::string& method, const std::string& path, const nlohmann::json& body, Done done) {
  // The completion runs before Call returns here, with status 0 and no request sent.
  if (token_.empty()) {
    done({"not signed in", 0, nullptr});
    return;
  }
  WebHeaders auth = {{"Authorization", "Bearer " + token_}};
  WebRequest request;
  if (method == "POST") {
    request = JsonPost(baseUrl_ + path, body, std::move(auth));
  } else {
    request.url = baseUrl_ + path;
    request.headers = std::move(auth);
  }
  request.timeoutSeconds = timeoutSeconds;
  std::weak_ptr<bool> alive = alive_;
  Send(std::move(request), [this, alive, done = std::move(done)](const ServicesAnswer& answer) {
    // The token goes before done runs, so a completion that checks HasToken after a 401 sees
    // false. If the session is gone, done still runs but no member is touched.
    if (!alive.expired() && answer.status == 401) ForgetToken();
    done(answer);
  });
}

void ServicesSession::LogFailure(const std::string& kind, const std::string& line) {
  if (loggedFailures_.insert(kind).second) Log::Warning(line);
}

void ServicesSession::Send(WebRequest request, Done done) {
  // Both callers build the URL as baseUrl_ plus a path, so dropping that many characters leaves
  // the path for the log lines.
  std::string path = request.url.substr(baseUrl_.size());
  std::weak_ptr<bool> alive = alive_;
  web_.Send(std::move(request), [this, alive, path, done = std::move(done)](const WebResponse& response) {
    ServicesAnswer answer;
    answer.status = response.status;
    const bool live = !alive.expired();
    if (!response.Answered()) {
      answer.error = response.error == "timeout" ? "timeout" : "offline";
      if (live) LogFailure(response.error, "Game services " + path + ": " + response.error);
      done(answer);
      return;
    }
    auto json = ParseJson(response.body);
    if (!json.error.empty() || !json.value.is_object()) {
      answer.error = "unreadable answer";
      if (live)
        LogFailure("unreadable",
                   "Game services " + path + ": unreadable answer (status " + std::to_string(response.status) + ")");
      done(answer);
      return;
    }
    // A readable answer below 500, even a 404, shows the server is working again, so the next
    // outage is logged anew.
    if (live && response.status < 500) loggedFailures_.clear();
    if (live && response.status >= 500)
      LogFailure("server error", "Game services " + path + ": server error " + std::to_string(response.status));
    answer.body = std::move(json.value);
    if (!response.Ok()) {
      auto text = answer.body.find("error");
      answer.error = text != answer.body.end() && text->is_string() ? text->get<std::string>()
                                                                    : "error " + std::to_string(response.status);
    }
    done(answer);
  });
}

}  // namespace kestrova
