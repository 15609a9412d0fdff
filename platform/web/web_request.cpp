/*
 * Small helpers for web calls: a header lookup that ignores case, JSON parsing that reports
 * failure as text, a builder for JSON posts, and one process-wide client pointer set by Install
 * and read by Current.
 */
#include "platform/web/web_request.h"

#include <algorithm>
#include <cctype>

namespace kestrova {

std::optional<std::string> WebResponse::Header(std::string_view name) const {
  auto same = [name](const std::string& key) {
    return key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
             // The casts matter because tolower is undefined for negative char values.
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (const auto& [key, value] : headers) {
    if (same(key)) return value;
  }
  return std::nullopt;
}

JsonResult ParseJson(const std::string& body) {
  JsonResult result;
  // With exceptions off, bad input yields a discarded value, which is swapped for null so that
  // callers don't receive it.
  result.value = nlohmann::json::parse(body, nullptr, false);
  if (result.value.is_discarded()) {
    result.value = nullptr;
    result.error = "the answer is not JSON";
  }
  return result;
}

WebRequest JsonPost(std::string url, const nlohmann::json& body, WebHeaders headers) {
  WebRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = std::move(headers);
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = body.dump();
  return request;
}

namespace {
WebClient* installedClient = nullptr;
}

void WebClient::Install(WebClient* client) { installedClient = client; }

WebClient* WebClient::Current() { return installedClient; }

}  // namespace kestrova
