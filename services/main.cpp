// kestrova-services: sign-in, leaderboards, cloud values and network facts for the game.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "services/api.h"
#include "services/device_key.h"
#include "services/event_log.h"
#include "services/http_server.h"
#include "services/run_verification.h"
#include "services/storage_factory.h"
#include "services/token_purger.h"

using namespace kestrova::services;

namespace {

// Holds what the command line gave, apart from the final ServerSettings. It stays unchanged after
// parsing, because the check before a reload applies it again over a freshly read settings file.
// Leaderboards and score ranges remain raw ID=... text until Configure parses them.
struct Options {
  std::string settingsFile;
  ServerSettings given;
  std::vector<std::string> leaderboards;
  std::vector<std::string> scoreRanges;
};

// Command-line values win over the settings file, which wins over the defaults.
void Override(const CLI::App& app, const Options& options, ServerSettings& settings) {
  // count() tells an option that was typed from one that kept its default, so a typed value equal
  // to the default still beats the settings file. get_option throws for an unknown name, so each
  // name used here must be registered in main, and a new setting needs a line in both places.
  auto set = [&](const char* name, auto& field, const auto& value) {
    if (app.get_option(name)->count() > 0) field = value;
  };
  // A list is replaced and not extended: one --trusted-proxy on the command line drops the proxies
  // the settings file names.
  const auto& g = options.given;
  set("--address", settings.address, g.address);
  set("--port", settings.port, g.port);
  set("--port-file", settings.portFile, g.portFile);
  set("--threads", settings.threads, g.threads);
  set("--storage", settings.storage, g.storage);
  set("--database", settings.database, g.database);
  set("--redis", settings.redis, g.redis);
  set("--redis-prefix", settings.redisPrefix, g.redisPrefix);
  set("--geoip", settings.geoipDatabase, g.geoipDatabase);
  set("--geoip6", settings.geoipDatabase6, g.geoipDatabase6);
  set("--trusted-proxy", settings.trustedProxies, g.trustedProxies);
  set("--max-body", settings.maxBodyBytes, g.maxBodyBytes);
  set("--max-header", settings.maxHeaderBytes, g.maxHeaderBytes);
  set("--max-header-lines", settings.maxHeaderLines, g.maxHeaderLines);
  set("--large-bodies", settings.largeBodies, g.largeBodies);
  set("--read-timeout", settings.readTimeoutSeconds, g.readTimeoutSeconds);
  set("--write-timeout", settings.writeTimeoutSeconds, g.writeTimeoutSeconds);
  set("--keep-alive", settings.keepAliveSeconds, g.keepAliveSeconds);
  set("--stop-grace", settings.stopGraceSeconds, g.stopGraceSeconds);
  set("--token-days", settings.tokenDays, g.tokenDays);
  set("--tokens-per-device", settings.tokensPerDevice, g.tokensPerDevice);
  set("--token-cache-seconds", settings.tokenCacheSeconds, g.tokenCacheSeconds);
  set("--token-purge-seconds", settings.tokenPurgeSeconds, g.tokenPurgeSeconds);
  set("--sign-ins-per-minute", settings.signInsPerMinute, g.signInsPerMinute);
  set("--verify-runs", settings.verifyRuns, g.verifyRuns);
  set("--game", settings.gamePath, g.gamePath);
  set("--runs-database", settings.runsDatabase, g.runsDatabase);
  set("--verifiers", settings.verifiers, g.verifiers);
  set("--verifier-cpu-seconds", settings.verifierCpuSeconds, g.verifierCpuSeconds);
  set("--verifier-memory-mb", settings.verifierMemoryMb, g.verifierMemoryMb);
  set("--verifier-wall-seconds", settings.verifierWallSeconds, g.verifierWallSeconds);
  set("--verifier-stale-seconds", settings.verifierStaleSeconds, g.verifierStaleSeconds);
  set("--verifier-name", settings.verifierName, g.verifierName);
  set("--verifier-scratch", settings.verifierScratch, g.verifierScratch);
  set("--game-version", settings.gameVersion, g.gameVersion);
  set("--run-queue", settings.runQueue, g.runQueue);
  set("--runs-per-player", settings.runsPerPlayer, g.runsPerPlayer);
  set("--max-run-reloads", settings.maxRunReloads, g.maxRunReloads);
  set("--device-key-file", settings.deviceKeyFile, g.deviceKeyFile);
  set("--create-device-key", settings.createDeviceKey, g.createDeviceKey);
  set("--records", settings.recordsDir, g.recordsDir);
  set("--tracks", settings.tracksDir, g.tracksDir);
}

// Returns an empty string on success, else the message for the first bad entry. The last '=' ends
// the ID and the first ':' after it splits the numbers, so an ID may contain both signs:
// a:b=-5:100 gives ID a:b with -5 to 100. Entries before a bad one are already stored, so the
// caller must discard the settings on an error. A later entry for the same ID replaces the earlier
// one.
std::string AddScoreRanges(const std::vector<std::string>& entries, ServerSettings& settings) {
  for (const auto& entry : entries) {
    auto eq = entry.rfind('=');
    auto colon = entry.find(':', eq == std::string::npos ? 0 : eq);
    try {
      if (eq == std::string::npos || colon == std::string::npos) throw std::invalid_argument(entry);
      std::size_t used = 0;
      std::string min = entry.substr(eq + 1, colon - eq - 1), max = entry.substr(colon + 1);
      ScoreRange range{std::stoll(min, &used), 0};
      // stoll stops at the first character that is no digit, so 12x would pass as 12; used is then
      // 2 against a size of 3, and the entry is rejected.
      if (used != min.size()) throw std::invalid_argument(entry);
      range.max = std::stoll(max, &used);
      if (used != max.size()) throw std::invalid_argument(entry);
      settings.scoreRanges[entry.substr(0, eq)] = range;
    } catch (const std::logic_error&) {
      // Both exceptions end up here as logic_errors: invalid_argument, from the checks above or
      // from stoll finding no digits, and out_of_range for a number too big for long long.
      return "--score-range wants ID=MIN:MAX in whole numbers, not " + entry;
    }
  }
  return "";
}

// Splits at the last '=', so a=b=higher names the leaderboard a=b. An entry without '=' gets an
// empty order and fails the same check as a misspelt one. An explicit entry overwrites the order
// the settings file gave for that ID.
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

// The first line `GAME --version` prints, its last word ("Kestrova 0.1.0" gives "0.1.0").
std::string AskGameVersion(const std::string& game) {
  // The path goes through a shell, so it is wrapped in single quotes, and a quote inside it closes
  // the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Spaces and
  // dollar signs then reach the game's path unchanged.
  std::string command = "'";
  for (char c : game) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
  command += "' --version 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  char line[256] = "";
  bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  int status = pclose(pipe);
  // A line alone is not enough: a program that prints something and then exits with an error has
  // not given its version. main treats the empty result as a settings error.
  if (!read || status != 0) return "";
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  auto space = text.rfind(' ');
  return space == std::string::npos ? text : text.substr(space + 1);
}

// The settings file, then the command line over it, then the records' leaderboards, checked.
std::string Configure(const CLI::App& app, const Options& options, ServerSettings& settings) {
  // An empty error means success so far, and each step runs only while it is empty. The order
  // carries the precedence, and validation comes last so that it sees the merged values. The
  // settings passed in should be fresh, since leaderboards and ranges are added to what is there.
  // It runs at start and again for each SIGHUP.
  std::string error;
  if (!options.settingsFile.empty()) error = LoadSettingsFile(options.settingsFile, settings);
  if (error.empty()) {
    Override(app, options, settings);
    error = AddLeaderboards(options.leaderboards, settings);
    if (error.empty()) error = AddScoreRanges(options.scoreRanges, settings);
  }
  if (error.empty() && !settings.recordsDir.empty()) error = LoadLeaderboardsFromRecords(settings.recordsDir, settings);
  if (error.empty()) error = ValidateSettings(settings);
  return error;
}

// `verify`: verifiers on the shared queue until SIGTERM, then their runs go back to it.
int RunVerifiers(Storage& storage, const ServerSettings& settings, EventLog& log, const sigset_t& stopSignals) {
  std::unique_ptr<RunStore> runs;
  try {
    runs = OpenRunStore(settings);
  } catch (const StorageError& e) {
    log.Write("error", "runs", {{"message", e.what()}});
    return 1;
  }
  // The verification works on the run store by reference, so runs is declared first and outlives
  // it on every way out.
  auto verification = std::make_unique<RunVerification>(storage, *runs, settings, UnixNow, settings.verifiers);
  log.Write("info", "verifying", {{"verifiers", settings.verifiers}, {"name", VerifierName(settings)}});
  int signal = 0;
  // The signals are already blocked in main, as sigwait requires. SIGINT and SIGHUP end the
  // verifiers just like SIGTERM; there is no reload in this mode.
  sigwait(&stopSignals, &signal);
  log.Write("info", "stopping", {{"signal", signal}});
  // Destroyed here and not at the end of the scope, so that the line below is logged only after
  // the verifiers are gone.
  verification.reset();
  log.Write("info", "stopped");
  return 0;
}

}  // namespace

// Parses the options, blocks the signals, settles the settings, opens the storage and then either
// runs verifiers or serves HTTP until a signal comes. Exit status 2 means the settings were
// refused, 1 that something could not be opened or started, and 0 an orderly stop. Parse errors
// and --help leave earlier with the option parser's own status.
int main(int argc, char** argv) {
  CLI::App app{"kestrova-services: sign-in, leaderboards, cloud values, network date and country"};
  Options options;
  // Options write straight into a default-constructed ServerSettings, so capture_default_str shows
  // the struct's own defaults in the help and no default is repeated here.
  auto& g = options.given;
  app.add_option("--settings", options.settingsFile,
                 "JSON settings file: the long options' names with '_' for '-' (trusted_proxy a list) and "
                 "\"leaderboards\": {ID: \"higher\"|\"lower\"}; options given here win")
      ->check(CLI::ExistingFile);
  app.add_option("--address", g.address, "address to listen on")->capture_default_str();
  app.add_option("--port", g.port, "port to listen on; 0 picks a free one")->capture_default_str();
  app.add_option("--port-file", g.portFile, "write the port in use to this file once listening");
  app.add_option("--threads", g.threads, "worker threads running requests (connections do not hold threads)")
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
  app.add_option("--max-header", g.maxHeaderBytes, "largest request line and header block in bytes (else 431)")
      ->capture_default_str();
  app.add_option("--max-header-lines", g.maxHeaderLines, "most header lines of a request (else 431)")
      ->capture_default_str();
  app.add_option("--large-bodies", g.largeBodies,
                 "requests with bodies above --max-body (score posts with runs) read at once (else 503)")
      ->capture_default_str();
  app.add_option("--read-timeout", g.readTimeoutSeconds,
                 "seconds to receive a whole request, header and body, from its first byte (else 408)")
      ->capture_default_str();
  app.add_option("--write-timeout", g.writeTimeoutSeconds, "seconds to send an answer")->capture_default_str();
  app.add_option("--keep-alive", g.keepAliveSeconds, "seconds an idle connection stays open")->capture_default_str();
  app.add_option("--stop-grace", g.stopGraceSeconds,
                 "seconds after SIGTERM for requests in progress before the rest are closed")
      ->capture_default_str();
  app.add_option("--token-days", g.tokenDays, "days a sign-in token stays valid")->capture_default_str();
  app.add_option("--tokens-per-device", g.tokensPerDevice, "live tokens an account keeps (the newest)")
      ->capture_default_str();
  app.add_option("--token-cache-seconds", g.tokenCacheSeconds, "seconds a checked token is believed without storage")
      ->capture_default_str();
  app.add_option("--token-purge-seconds", g.tokenPurgeSeconds, "seconds between deletions of expired tokens")
      ->capture_default_str();
  app.add_option("--sign-ins-per-minute", g.signInsPerMinute, "sign-ins per client address per minute (else 429)")
      ->capture_default_str();
  app.add_option("--device-key-file,--secret", g.deviceKeyFile,
                 "owner-only file of the key for device hashes (default on sqlite: beside the database, made when "
                 "missing); on redis every server needs the same one");
  app.add_flag("--create-device-key", g.createDeviceKey,
               "on redis, make --device-key-file when it is missing (the first machine; copy it to the others)");
  app.add_option("--records", g.recordsDir,
                 "folder of the game's records; each challenge becomes leaderboard <name>_BE");
  app.add_option("--verify-runs", g.verifyRuns, "runs posted with scores: off, optional or required")
      ->check(CLI::IsMember({"off", "optional", "required"}))
      ->capture_default_str();
  app.add_option("--game", g.gamePath, "the game executable that re-simulates posted runs");
  app.add_option("--runs-database", g.runsDatabase,
                 "SQLite file of the runs (default: kestrova-runs.db beside the database)");
  app.add_option("--verifiers", g.verifiers, "runs simulated at once")->capture_default_str();
  app.add_option("--verifier-cpu-seconds", g.verifierCpuSeconds, "CPU time of one simulation")->capture_default_str();
  app.add_option("--verifier-memory-mb", g.verifierMemoryMb, "address space of one simulation; 0 for none")
      ->capture_default_str();
  app.add_option("--verifier-wall-seconds", g.verifierWallSeconds, "wall-clock time of one simulation")
      ->capture_default_str();
  app.add_option("--verifier-stale-seconds", g.verifierStaleSeconds,
                 "seconds after which a run its verifier stopped renewing goes to another verifier")
      ->capture_default_str();
  app.add_option("--verifier-name", g.verifierName, "this verifier's name in the shared queue (default: host:pid)");
  app.add_option("--verifier-scratch", g.verifierScratch, "folder of the simulations' scratch folders (default: /tmp)");
  app.add_option("--game-version", g.gameVersion,
                 "the game version whose runs are queued, for a server whose verifiers run elsewhere "
                 "(default: asked of --game)");
  app.add_option("--run-queue", g.runQueue, "runs waiting for verification, all players (else 503)")
      ->capture_default_str();
  app.add_option("--runs-per-player", g.runsPerPlayer, "boards with a run waiting, per player (else 429)")
      ->capture_default_str();
  app.add_option("--max-run-reloads", g.maxRunReloads, "race restarts one run may hold (else 422)")
      ->capture_default_str();
  app.add_option("--tracks", g.tracksDir, "folder of the track chains, for score ranges (default: records/../tracks)");
  app.add_option("--leaderboard", options.leaderboards, "extra leaderboard ID=higher|lower (repeatable)");
  app.add_option("--score-range", options.scoreRanges,
                 "scores leaderboard ID takes, ID=MIN:MAX (repeatable; wins over the records' ranges)");
  auto* verify = app.add_subcommand(
      "verify", "run only verifiers (--verifiers of them) on the shared store's queue, without the HTTP front");
  // Lets options that follow the subcommand reach the main app, so verify --game PATH works as
  // well as --game PATH verify.
  verify->fallthrough();
  // This macro returns from main by itself on a parse error or --help, so nothing below runs then.
  CLI11_PARSE(app, argc, argv);
  const bool verifierOnly = verify->parsed();

  // Signals go to one waiting thread, so a stop never runs inside a signal handler. Blocked
  // before any thread starts (the log's among them), as threads inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed would otherwise kill the process; with the signal
  // ignored, the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);

  EventLog log;
  ServerSettings settings;
  std::string error = Configure(app, options, settings);
  if (error.empty() && verifierOnly && (settings.gamePath.empty() || settings.verifiers < 1))
    error = "verify needs --game and at least one of --verifiers";
  if (error.empty() && settings.verifyRuns != "off") {
    // Three cases: a version without a game leaves the runs to verifiers elsewhere, neither of the
    // two leaves them unverifiable, and a game is asked for its version.
    if (settings.gamePath.empty() && !settings.gameVersion.empty()) {
      log.Write("info", "runs",
                {{"message", "runs of version " + settings.gameVersion + " wait for verifiers elsewhere"}});
    } else if (settings.gamePath.empty()) {
      log.Write("warning", "runs", {{"message", "no --game: posted runs are kept but marked unverifiable"}});
    } else {
      // What the game reports replaces a value from --game-version, so the version in use matches
      // the executable that simulates the runs.
      settings.gameVersion = AskGameVersion(settings.gamePath);
      if (settings.gameVersion.empty()) error = "the game " + settings.gamePath + " does not tell its --version";
    }
  }
  if (!error.empty()) {
    log.Write("error", "settings", {{"message", error}});
    return 2;
  }

  // Idle connections cost a descriptor each, not a thread: allow as many as the system lets us.
  rlimit files{};
  // A process may raise its soft limit up to the hard one without privileges: 1024 of 524288
  // becomes 524288. A failure is ignored, and the server runs on with the limit it has.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  std::unique_ptr<Storage> storage;
  try {
    storage = OpenStorage(settings);
  } catch (const StorageError& e) {
    log.Write("error", "storage", {{"message", e.what()}});
    return 1;
  }
  // Leaves before the device key, the GeoIP data and the listening socket are touched, so a
  // verifier machine needs none of them.
  if (verifierOnly) return RunVerifiers(*storage, settings, log, stopSignals);
  std::string deviceKey;
  try {
    deviceKey = SettleDeviceKey(settings, *storage, log);
  } catch (const std::runtime_error& e) {
    log.Write("error", "key", {{"message", e.what()}});
    return 1;
  }
  GeoLookup geo(settings.geoipDatabase, settings.geoipDatabase6);
  // Missing GeoIP data is no reason to stop, unlike the storage or the key: the other requests do
  // not depend on it.
  if (!geo.Available()) log.Write("warning", "geo", {{"message", "no GeoIP database; /geo answers unknown"}});
  std::unique_ptr<Api> api;
  try {
    api = std::make_unique<Api>(*storage, settings, geo, Api::Clock{}, deviceKey);
  } catch (const StorageError& e) {
    log.Write("error", "runs", {{"message", e.what()}});
    return 1;
  }
  auto purger = std::make_unique<TokenPurger>(*storage, std::chrono::seconds(settings.tokenPurgeSeconds), log);
  // The server keeps references to the Api, the settings and the log, so all three must outlive
  // it.
  auto server = std::make_unique<HttpServer>(*api, settings, log);
  if (!server->Bind()) {
    log.Write("error", "listen", {{"address", settings.address}, {"port", settings.port}});
    return 1;
  }
  // Written only after Bind, so whoever waits for the file can connect at once: the socket is
  // listening, and the kernel queues connections until Serve runs. With --port 0 this is the port
  // really chosen, not the 0 in the settings.
  if (!settings.portFile.empty()) std::ofstream(settings.portFile) << server->Port() << "\n";
  log.Write("info", "started",
            {{"address", settings.address},
             {"port", server->Port()},
             {"storage", settings.storage},
             {"leaderboards", settings.leaderboards.size()}});

  std::atomic<bool> stopping{false}, reloading{false};
  // This thread turns signals into an ordinary call to Stop. It leaves the loop on SIGTERM, SIGINT
  // or a SIGHUP whose settings load, and it uses main's locals by reference, so main must join it
  // before destroying any of them.
  std::thread stopper([&] {
    int signal = 0;
    for (;;) {
      sigwait(&stopSignals, &signal);
      if (signal != SIGHUP) break;
      // A reload with settings that do not load keeps the server running as it is.
      ServerSettings next;
      // next is only a trial and is thrown away; the restarted process loads the settings again
      // for itself. It is new on each pass, so a failed attempt leaves nothing behind for the
      // following one.
      if (std::string bad = Configure(app, options, next); !bad.empty()) {
        log.Write("error", "reload", {{"message", bad}, {"kept", "the running settings"}});
        continue;
      }
      reloading = true;
      break;
    }
    // Set before Stop, so that when Serve returns because of it, main already sees true and sends
    // no extra signal.
    stopping = true;
    log.Write("info", reloading ? "reloading" : "stopping", {{"signal", signal}});
    server->Stop();
  });
  server->Serve();
  // Serve came back without being stopped, so the stopper still sits in sigwait and join would
  // hang. A SIGTERM aimed at that thread wakes it; its call to Stop is harmless then, as the
  // server is destroyed only after the join.
  if (!stopping) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  // Serve has answered what was in progress and joined the workers; the writes are committed.
  // The Api goes before the storage: its verifiers hand their runs back through it.
  server.reset();
  // The purger works on the storage as well, so it too must go before it.
  purger.reset();
  api.reset();
  storage.reset();
  log.Write("info", "stopped");
  if (reloading) {
    // The requests in progress were answered; the same process starts again on the new
    // settings, so systemd keeps its main PID.
    log.Flush();
    // execv runs no destructors, which is why the log is flushed first. The same arguments lead to
    // the same settings file, now read anew. Blocked signals stay blocked and pending across the
    // call, so a SIGTERM arriving in between waits for the new instance. execv returns only when
    // it fails, and by then the server is gone, so the process can only report it and exit.
    execv("/proc/self/exe", argv);
    log.Write("error", "reload", {{"message", std::string("cannot start again: ") + std::strerror(errno)}});
    return 1;
  }
  return 0;
}
