/*
 * Derives score and step limits for leaderboards from the game's records. Note collects the
 * highest top speed and the challenges in any order; Ranges and StepLimits then compute from what
 * has been collected, so they belong after the last record. Distance reads a track's chain from
 * disk on each call and returns 0 when it cannot tell, which leaves that board without a range.
 */
#include "services/score_ranges.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace kestrova::services {
namespace {

using nlohmann::json;

// Positions of the chain's interfaces, in order; empty when the file is missing or broken.
std::vector<std::array<double, 3>> ReadChain(const std::string& path) {
  std::vector<std::array<double, 3>> points;
  std::ifstream in(path);
  if (!in) return points;
  json root = json::parse(in, nullptr, false);
  if (!root.is_object() || !root.contains("interfaces") || !root["interfaces"].is_array()) return points;
  for (const auto& node : root["interfaces"]) {
    auto p = node.find("p");
    // One malformed point discards the whole chain: a shortened one would give a wrong distance
    // and so a wrong time bound.
    if (p == node.end() || !p->is_array() || p->size() != 3) return {};
    points.push_back({(*p)[0].get<double>(), (*p)[1].get<double>(), (*p)[2].get<double>()});
  }
  return points;
}

int IntOr(const json& node, const char* key, int fallback) {
  auto found = node.find(key);
  return found != node.end() && found->is_number_integer() ? found->get<int>() : fallback;
}

}  // namespace

void RangeFinder::Note(const json& record) {
  if (auto speed = record.find("displayMaxSpeed"); speed != record.end() && speed->is_number())
    topSpeed_ = std::max(topSpeed_, speed->get<double>());
  auto name = record.find("name");
  auto type = record.find("type");
  if (name == record.end() || !name->is_string() || type == record.end() || !type->is_string()) return;
  Challenge challenge;
  challenge.name = name->get<std::string>();
  challenge.type = type->get<std::string>();
  if (auto track = record.find("trackManager"); track != record.end() && track->is_string())
    challenge.track = track->get<std::string>();
  challenge.spawn = IntOr(record, "playerSpawnInterface", 0);
  // A challenge without an end interface gets -1, for which Distance returns 0.
  challenge.end = IntOr(record, "endChallengeInterface", -1);
  challenge.laps = IntOr(record, "lapNumber", 1);
  if (auto limit = record.find("maxTime"); limit != record.end() && limit->is_number())
    challenge.maxTime = limit->get<double>();
  challenges_.push_back(std::move(challenge));
}

double RangeFinder::Distance(const Challenge& challenge) const {
  if (challenge.track.empty() || challenge.end < 0 || challenge.laps < 1) return 0;
  auto points = ReadChain((std::filesystem::path(tracksDir_) / (challenge.track + ".json")).string());
  int n = static_cast<int>(points.size());
  if (n < 2 || challenge.spawn < 0 || challenge.spawn >= n || challenge.end >= n) return 0;
  auto step = [&](int i) {
    const auto& a = points[i];
    const auto& b = points[(i + 1) % n];
    return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  };
  double loop = 0;
  for (int i = 0; i < n; ++i) loop += step(i);
  double ahead = 0;  // spawn to end going forward; a whole loop when they are the same
  int i = challenge.spawn;
  // Takes a step before testing, so equal spawn and end give a whole loop instead of nothing. With
  // 4 interfaces 100 m apart, spawn 3 and end 1, it goes 3 to 0 to 1, which is 200 m; 3 laps add
  // two loops of 400 m and make 1000 m.
  do {
    ahead += step(i);
    i = (i + 1) % n;
  } while (i != challenge.end);
  return challenge.spawn == challenge.end ? loop * challenge.laps : ahead + loop * (challenge.laps - 1);
}

std::map<std::string, ScoreRange> RangeFinder::Ranges() const {
  std::map<std::string, ScoreRange> ranges;
  if (topSpeed_ <= 0) return ranges;
  for (const auto& challenge : challenges_) {
    std::string board = challenge.name + "_BE";
    if (challenge.type == "TOP_SPEED") {
      // Rounded up so that the fastest car's own speed still fits: 412.3 allows 413.
      ranges[board] = {0, static_cast<std::int64_t>(std::ceil(topSpeed_))};
    } else if (challenge.type == "RACE" || challenge.type == "TIME_ATTACK" || challenge.type == "DELIVERY") {
      double metres = Distance(challenge);
      if (metres <= 0) continue;
      // Dividing by 3.6 gives metres per second: 5000 m at 360 km/h take 50 s, so the minimum is
      // 5000. Rounding down and the floor of 1 keep the bound lenient but above zero.
      double hundredths = metres / (topSpeed_ / 3.6) * 100;
      ranges[board] = {std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(hundredths))), ScoreRange{}.max};
    }
  }
  return ranges;
}

std::map<std::string, std::size_t> RangeFinder::StepLimits() const {
  constexpr double kStepsPerSecond = 50;  // the game's fixed physics step is 0.02 s
  constexpr double kMarginSeconds = 60;   // loading, countdown and results around the drive
  std::map<std::string, std::size_t> limits;
  for (const auto& challenge : challenges_) {
    // A limit of 120 s gives (120 + 60) * 50 = 9000 steps; a challenge without a time limit gets
    // no entry.
    if (challenge.maxTime > 0)
      limits[challenge.name + "_BE"] = static_cast<std::size_t>((challenge.maxTime + kMarginSeconds) * kStepsPerSecond);
  }
  return limits;
}

}  // namespace kestrova::services
