#pragma once
// The public web pages: the list of leaderboards ("/") and a leaderboard's top 100
// ("/leaderboards/<id>"), rendered on the server. A board's page is kept for the second it
// was made in, so however busy it is, it costs one storage read a second.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/api.h"
#include "services/server_settings.h"
#include "services/storage.h"

namespace kestrova::services {

class RunVerification;

class WebPages {
 public:
  static constexpr int kTopEntries = 100;

  // Storage and settings must outlive the pages; clock gives unix seconds. Thread-safe.
  // runs, when given, tells which entries are verified runs.
  WebPages(Storage& storage, const ServerSettings& settings, Api::Clock clock, RunVerification* runs = nullptr);
  ~WebPages();

  // path is the decoded segments: {""} for the list, {"leaderboards", id} for a board.
  ApiResponse Handle(const ApiRequest& request, const Api::Segments& path) const;

 private:
  struct Cached;
  ApiResponse Board(const std::string& id) const;
  std::string RenderBoard(const std::string& id, const std::vector<RankedScore>& top,
                          const std::map<std::int64_t, std::int64_t>& verified) const;

  Storage& storage_;
  const ServerSettings& settings_;
  Api::Clock clock_;
  RunVerification* runs_;
  std::string index_;                                      // the list only changes with the settings
  std::map<std::string, std::unique_ptr<Cached>> boards_;  // one per known board, made up front
};

}  // namespace kestrova::services
