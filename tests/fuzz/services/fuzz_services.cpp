// Feeds arbitrary requests to the services API (the same handlers the HTTP server drives).
// Input: method, path[?query], Authorization, X-Forwarded-For and peer, one per line, then
// the body. "$TOKEN" anywhere is replaced by a valid token, so the signed-in handlers are
// reached too.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "services/api.h"
#include "services/sqlite_storage.h"

using namespace kestrova::services;

namespace {

struct World {
  World() {
    path = (std::filesystem::temp_directory_path() / ("fuzz-services-" + std::to_string(getpid()) + ".db")).string();
    std::filesystem::remove(path);
    settings.leaderboards = {{"Race_BE", ScoreOrder::LowerIsBetter}, {"Speed_BE", ScoreOrder::HigherIsBetter}};
    settings.trustedProxies = {"10.0.0.1"};
    settings.runsDatabase = path + ".runs";
    std::filesystem::remove(settings.runsDatabase);
    storage = std::make_unique<SqliteStorage>(path);
    api = std::make_unique<Api>(*storage, settings, geo);
    ApiRequest signIn{"POST", "/v1/sign-in", {}, "", "", "127.0.0.1", R"({"device":"fuzz"})"};
    auto answer = api->Handle(signIn);
    auto start = answer.body.find("\"token\":\"");
    if (start != std::string::npos) token = answer.body.substr(start + 9, 64);
  }
  std::string path;
  ServerSettings settings;
  GeoLookup geo{"/usr/share/GeoIP/GeoIP.dat", "/usr/share/GeoIP/GeoIPv6.dat"};
  std::unique_ptr<SqliteStorage> storage;
  std::unique_ptr<Api> api;
  std::string token;
};

std::string NextLine(std::string& text) {
  auto end = text.find('\n');
  std::string line = text.substr(0, end);
  text = end == std::string::npos ? "" : text.substr(end + 1);
  return line;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  std::string input(reinterpret_cast<const char*>(data), size);
  ReplaceAll(input, "$TOKEN", world.token);
  ApiRequest request;
  request.method = NextLine(input);
  std::string target = NextLine(input);
  auto question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string::npos) {
    std::string query = target.substr(question + 1);
    while (!query.empty()) {
      auto amp = query.find('&');
      std::string pair = query.substr(0, amp);
      query = amp == std::string::npos ? "" : query.substr(amp + 1);
      auto eq = pair.find('=');
      request.query[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
    }
  }
  request.authorization = NextLine(input);
  request.forwardedFor = NextLine(input);
  request.peer = NextLine(input);
  request.body = input;
  ApiResponse response = world.api->Handle(request);
  // Every answer has a real status and is a JSON object, or a whole page of the web pages.
  const bool page = response.contentType.rfind("text/html", 0) == 0;
  const char* start = page ? "<!DOCTYPE html>" : "{";
  if (response.status < 200 || response.status > 599 || response.body.rfind(start, 0) != 0) __builtin_trap();
  return 0;
}
