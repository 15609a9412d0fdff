// kestrova-services: sign-in, leaderboards, cloud values and network facts for the game.

#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <fstream>
#include <iostream>
#include <thread>

#include "services/api.h"
#include "services/event_log.h"
#include "services/http_server.h"
#include "services/storage_factory.h"

using namespace kestrova::services;

namespace {

struct Options {
  std::string settingsFile, portFile;
  ServerSettings given;
  std::vector<std::string> leaderboards;
};

// Command-line values win over the settings file, which wins over the defaults.
void Override(const CLI::App& app, const Options& options, ServerSettings& settings) {
  auto set = [&](const char* name, auto& field, const auto& value) {
    if (app.get_option(name)->count() > 0) field = value;
  };
  const auto& g = options.given;
  set("--address", settings.address, g.address);
  set("--port", settings.port, g.port);
  set("--threads", settings.threads, g.threads);
  set("--storage", settings.storage, g.storage);
  set("--database", settings.database, g.database);
  set("--redis", settings.redis, g.redis);
  set("--redis-prefix", settings.redisPrefix, g.redisPrefix);
  set("--geoip", settings.geoipDatabase, g.geoipDatabase);
  set("--geoip6", settings.geoipDatabase6, g.geoipDatabase6);
  set("--trusted-proxy", settings.trustedProxies, g.trustedProxies);
  set("--max-body", settings.maxBodyBytes, g.maxBodyBytes);
  set("--read-timeout", settings.readTimeoutSeconds, g.readTimeoutSeconds);
  set("--write-timeout", settings.writeTimeoutSeconds, g.writeTimeoutSeconds);
  set("--keep-alive", settings.keepAliveSeconds, g.keepAliveSeconds);
  set("--token-days", settings.tokenDays, g.tokenDays);
  set("--records", settings.recordsDir, g.recordsDir);
}

std::string AddLeaderboards(const std::vector<std::string>& entries, ServerSettings& settings) {
  for (const auto& entry : entries) {
    auto eq = entry.rfind('=');
    std::string order = eq == std::string::npos ? "" : entry.substr(eq + 1);
    if (order != "higher" && order != "lower") return "--leaderboard wants ID=higher or ID=lower, not " + entry;
    settings.leaderboards[entry.substr(0, eq)] =
        order == "higher" ? ScoreOrder::HigherIsBetter : ScoreOrder::LowerIsBetter;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"kestrova-services: sign-in, leaderboards, cloud values, network date and country"};
  Options options;
  auto& g = options.given;
  app.add_option("--settings", options.settingsFile,
                 "JSON settings file: the long options' names with '_' for '-' (trusted_proxy a list) and "
                 "\"leaderboards\": {ID: \"higher\"|\"lower\"}; options given here win")
      ->check(CLI::ExistingFile);
  app.add_option("--address", g.address, "address to listen on")->capture_default_str();
  app.add_option("--port", g.port, "port to listen on; 0 picks a free one")->capture_default_str();
  app.add_option("--port-file", options.portFile, "write the port in use to this file once listening");
  app.add_option("--threads", g.threads, "worker threads (each serves one connection at a time)")
      ->capture_default_str();
  app.add_option("--storage", g.storage, "storage backend")
      ->check(CLI::IsMember({"sqlite", "redis"}))
      ->capture_default_str();
  app.add_option("--database", g.database, "SQLite file (sqlite storage)")->capture_default_str();
  app.add_option("--redis", g.redis, "HOST:PORT of the Redis server (redis storage)")->capture_default_str();
  app.add_option("--redis-prefix", g.redisPrefix, "prefix of every Redis key")->capture_default_str();
  app.add_option("--geoip", g.geoipDatabase, "GeoIP country database for IPv4")->capture_default_str();
  app.add_option("--geoip6", g.geoipDatabase6, "GeoIP country database for IPv6")->capture_default_str();
  app.add_option("--trusted-proxy", g.trustedProxies,
                 "address of a proxy whose X-Forwarded-For header is believed (repeatable)");
  app.add_option("--max-body", g.maxBodyBytes, "largest request body in bytes")->capture_default_str();
  app.add_option("--read-timeout", g.readTimeoutSeconds, "seconds to receive a request")->capture_default_str();
  app.add_option("--write-timeout", g.writeTimeoutSeconds, "seconds to send an answer")->capture_default_str();
  app.add_option("--keep-alive", g.keepAliveSeconds, "seconds an idle connection stays open")->capture_default_str();
  app.add_option("--token-days", g.tokenDays, "days a sign-in token stays valid")->capture_default_str();
  app.add_option("--records", g.recordsDir,
                 "folder of the game's records; each challenge becomes leaderboard <name>_BE");
  app.add_option("--leaderboard", options.leaderboards, "extra leaderboard ID=higher|lower (repeatable)");
  CLI11_PARSE(app, argc, argv);

  EventLog log;
  ServerSettings settings;
  std::string error;
  if (!options.settingsFile.empty()) error = LoadSettingsFile(options.settingsFile, settings);
  if (error.empty()) {
    Override(app, options, settings);
    error = AddLeaderboards(options.leaderboards, settings);
  }
  if (error.empty() && !settings.recordsDir.empty()) error = LoadLeaderboardsFromRecords(settings.recordsDir, settings);
  if (error.empty()) error = ValidateSettings(settings);
  if (!error.empty()) {
    log.Write("error", "settings", {{"message", error}});
    return 2;
  }

  // Signals go to one waiting thread, so a stop never runs inside a signal handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Storage> storage;
  try {
    storage = OpenStorage(settings);
  } catch (const StorageError& e) {
    log.Write("error", "storage", {{"message", e.what()}});
    return 1;
  }
  GeoLookup geo(settings.geoipDatabase, settings.geoipDatabase6);
  if (!geo.Available()) log.Write("warning", "geo", {{"message", "no GeoIP database; /geo answers unknown"}});
  Api api(*storage, settings, geo);
  auto server = std::make_unique<HttpServer>(api, settings, log);
  if (!server->Bind()) {
    log.Write("error", "listen", {{"address", settings.address}, {"port", settings.port}});
    return 1;
  }
  if (!options.portFile.empty()) std::ofstream(options.portFile) << server->Port() << "\n";
  log.Write("info", "started",
            {{"address", settings.address},
             {"port", server->Port()},
             {"storage", settings.storage},
             {"leaderboards", settings.leaderboards.size()}});

  std::atomic<bool> stopping{false};
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    stopping = true;
    log.Write("info", "stopping", {{"signal", signal}});
    server->Stop();
  });
  server->Serve();
  if (!stopping) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  // Joins the pool: requests already taken are answered (and their writes committed) first.
  server.reset();
  storage.reset();
  log.Write("info", "stopped");
  return 0;
}
