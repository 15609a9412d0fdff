#pragma once
// Score reports that could not reach the server (offline, time-out, server error), kept in a
// file of the data folder until they are posted. Posting them again is harmless — a board
// keeps each player's best — but each is sent until one answer says it arrived, then dropped.
// A report keeps its run, so that a server checking runs can still check it.

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

class ScoreOutbox {
 public:
  struct Report {
    std::string id;
    std::int64_t value = 0;
    std::string run;  // the race's inputs file; empty for none
  };

  // `folder` empty: Application::persistentDataPath().
  explicit ScoreOutbox(std::string folder = "");

  void Add(const std::string& id, std::int64_t value, const std::string& run = "");
  void Remove(const std::string& id, std::int64_t value);
  const std::vector<Report>& pending() const { return pending_; }

 private:
  void Save() const;

  std::string path_;
  std::vector<Report> pending_;
};

}  // namespace kestrova
