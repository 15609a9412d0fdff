// kestrova-ladder: sets every challenge's difficulty from measured runs. It gives each Duel its
// opponent's pace and each challenge its points from where it stands in the garage, races every
// challenge with the computer at the player's wheel on a few seeds, makes the time and speed
// targets from those runs, measures each car on a flat test ground and writes the table of it
// all into the README. Run it again whenever a car, a track or the computer driver changes.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/recorded_race.h"
#include "game/core/records_loader.h"
#include "game/race/race_sequence_manager.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/vehicle/vehicle_tuning.h"
#include "tools/ladder/car_figures.h"
#include "tools/ladder/ladder.h"

namespace {

using namespace kestrova;
using nlohmann::ordered_json;

// Table writes both markers around its text and main replaces everything from the first to the end
// of the second, so the next run finds them again. Changing either text means changing it in the
// README too.
constexpr const char* kTableBegin = "<!-- ladder table: made by kestrova-ladder -->";
constexpr const char* kTableEnd = "<!-- end of the ladder table -->";
constexpr int kDuelTimeLimit = 600;  // s

// A file that cannot be opened gives an empty string; the callers notice it when the JSON does not
// parse or the markers are not found.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteText(const std::string& path, const std::string& text) {
  FileResult written = Files::WriteAllText(path, text);
  if (!written) std::fprintf(stderr, "%s: %s\n", path.c_str(), written.error.c_str());
  return static_cast<bool>(written);
}

// Applies `change` to every challenge of a car's record file, in place.
template <class F>
bool EditCar(const std::string& data, const std::string& code, F change) {
  const std::string path = Files::Join(Files::Join(data, "records/cars"), code + ".json");
  // With exceptions off, broken or empty text gives a discarded value to test for. The ordered
  // type keeps the keys in the order of the file, so a rewrite does not shuffle the record.
  ordered_json car = ordered_json::parse(ReadText(path), nullptr, false);
  if (car.is_discarded() || !car.contains("challenges")) {
    std::fprintf(stderr, "%s does not parse\n", path.c_str());
    return false;
  }
  int card = 0;
  // The card number is the position in the file, from 0; ladder::Points picks its base by it.
  for (ordered_json& challenge : car["challenges"]) change(challenge, card++);
  return WriteText(path, car.dump(2) + "\n");
}

// What one race leaves behind: `time` and `rival` in seconds, `speed` in km/h.
struct Run {
  bool won = false;
  float time = 0, speed = 0, rival = 0;
};

Run Race(const std::string& data, const std::string& challenge, unsigned seed) {
  Run run;
  RecordedRaceOptions options;
  options.challenge = challenge;
  options.seed = seed;
  options.dataDir = data;
  // The race is watched from inside while its manager exists. Each frame overwrites the values, so
  // the ones from the last frame remain when the run returns.
  options.afterFrame = [&run] {
    if (const RaceSequenceManager* race = RaceSequenceManager::instance()) {
      run.speed = race->maxSpeed;
      // An opponent without a time of its own gets an estimate: the race clock plus the size of
      // the gap. At 80 s with a gap of 1.5 s that is 81.5 s.
      run.rival = race->opponentTimer > 0 ? race->opponentTimer : race->raceTimer + std::fabs(race->currentTimeGap);
    }
  };
  RecordedRace raced = RunRecordedRace(options);
  run.time = raced.raceTimer;
  // The error is tested first, so the result of a failed run is not looked into and the run counts
  // as lost.
  run.won = raced.error.empty() && raced.result.value("outcome", "") == "won";
  return run;
}

std::string Fixed(float v, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// A share of 0.052 gives "+5.2 %"; a negative number brings its own sign.
std::string Percent(float share) { return (share >= 0 ? "+" : "") + Fixed(share * 100, 1) + " %"; }

// The braking and cornering a car of its year should have on its tyres.
const char* EraBand(int year) { return year < 1970 ? "0.65–0.85 g" : year < 1980 ? "0.75–0.9 g" : "0.8–0.95 g"; }

// Builds the README section, markers included: a row per car, then a row per measured challenge.
// The cars are driven on the test ground from here, so the call runs simulations and does not just
// format text.
std::string Table(const GameRecords& records, const std::vector<ladder::Measured>& measured, const std::string& data) {
  std::ostringstream t;
  t << kTableBegin << "\n\n";
  t << "| car | 0–100 km/h (record) | top speed (record) | peak power (record) | 100–0 km/h | peak lateral "
       "| era's grip |\n|---|---|---|---|---|---|---|\n";
  for (const CarDefinition* car : records.CarList()) {
    const ladder::CarFigures record = ladder::RecordFigures(car->carInfoText);
    VehicleTuningResult tuning = LoadVehicleTuning(Files::Join(Files::Join(data, "vehicles"), car->ID + ".json"));
    // A car whose tuning does not load is left out of the table; the others still get their rows.
    if (!tuning.tuning) continue;
    const ladder::CarFigures got = ladder::MeasureCar(*tuning.tuning);
    // The figure in g after the stopping distance is the mean braking, v² / (2 · 9.81 · d), with
    // 100 km/h turned into m/s by 3.6. A stop in 40 m gives 0.98 g.
    t << "| " << car->ID << " (" << car->yearText << ") | " << Fixed(got.zeroTo100, 1) << " s ("
      << Fixed(record.zeroTo100, 1) << ") | " << Fixed(got.topSpeed, 0) << " km/h (" << Fixed(record.topSpeed, 0)
      << ") | " << Fixed(got.peakPower, 0) << " hp (" << Fixed(record.peakPower, 0) << ") | "
      << Fixed(got.stopFrom100, 1) << " m (" << Fixed(100 * 100 / (3.6f * 3.6f * 2 * 9.81f * got.stopFrom100), 2)
      << " g) | " << Fixed(got.lateralG, 2) << " g | " << EraBand(std::atoi(car->yearText.c_str())) << " |\n";
  }
  // With --cars nothing has been raced, so only the headings of this second table appear.
  t << "\n| challenge | computer driver | target | margin |\n|---|---|---|---|\n";
  for (const ladder::Measured& m : measured) {
    const bool speed = m.type == ChallengeType::TOP_SPEED;
    const bool duel = m.type == ChallengeType::RACE;
    const std::string result = speed ? Fixed(m.result, 1) + " km/h" : Fixed(m.result, 1) + " s";
    // A Duel has no target number; the cell shows the opponent's time in the closest run.
    const std::string target = duel    ? "beat the opponent (" + Fixed(m.rival, 1) + " s)"
                               : speed ? Fixed(m.target, 0) + " km/h"
                                       : Fixed(m.target, 0) + " s";
    t << "| " << m.challenge << " | " << result << (m.won ? "" : " (lost)") << " | " << target << " | "
      << Percent(m.margin) << " |\n";
  }
  // No line break follows the marker, because the text after the old one stays in the README.
  t << "\n" << kTableEnd;
  return t.str();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Sets the challenges' paces, points and targets from computer-driven runs"};
  std::string data = KESTROVA_SOURCE_DATA_DIR;
  // This default does not follow --data: a run on another data folder still rewrites this README
  // unless --readme is given too.
  std::string readme = std::string(KESTROVA_SOURCE_DATA_DIR) + "/../README.md";
  std::vector<unsigned> seeds{1, 2, 3};
  bool write = false, carsOnly = false;
  app.add_option("--data", data, "data folder whose records are raced and rewritten");
  app.add_option("--readme", readme, "README whose ladder table is rewritten");
  app.add_option("--seeds", seeds, "seeds every challenge is raced on");
  app.add_flag("--write", write, "write the records and the README (otherwise only print)");
  app.add_flag("--cars", carsOnly, "only measure the cars and print their table");
  CLI11_PARSE(app, argc, argv);

  Log::SetConsoleLevel(LogLevel::Error);
  // The path has to be set before the records are loaded, as the loader takes no folder of its
  // own.
  Application::SetDataPath(data);
  RecordsResult loaded = LoadPackagedGameRecords();
  if (!loaded.ok()) {
    std::fprintf(stderr, "the game records under %s do not load\n", data.c_str());
    return 1;
  }
  // These pointers lead into `loaded`, which must live as long as they are used. The definitions
  // were read before the edits below, so the code uses only fields that the edits leave alone,
  // such as names, types and IDs.
  const std::vector<const CarDefinition*> cars = loaded.records->CarList();
  const int carCount = static_cast<int>(cars.size());

  // Paces and points come from the ladder alone; the races below run with them.
  for (int c = 0; c < carCount && write && !carsOnly; ++c) {
    // This pass has to be complete before the first race, since the races read the data folder.
    // Without --write they run on the records as they stand.
    const float difficulty = ladder::GarageDifficulty(c, carCount);
    if (!EditCar(data, cars[static_cast<size_t>(c)]->ID, [&](ordered_json& challenge, int card) {
          // A Duel is over when the opponent finishes; its clock only stops a race nobody drives.
          if (challenge["type"] == "RACE") challenge["maxTime"] = kDuelTimeLimit;
          // Rounded again as a double: 0.83 held as a float would be written to the JSON with a
          // long tail of digits.
          if (challenge["type"] == "RACE")
            challenge["opponentPace"] = std::round(ladder::OpponentPace(difficulty) * 100.0) / 100;
          if (challenge["type"] != "TEST_DRIVE") challenge["pointsOnCompletion"] = ladder::Points(card, c);
        }))
      return 1;
  }

  std::vector<ladder::Measured> measured;
  for (int c = 0; c < carCount && !carsOnly; ++c) {
    const float difficulty = ladder::GarageDifficulty(c, carCount);
    for (const ChallengeDefinition* challenge : cars[static_cast<size_t>(c)]->challenges) {
      if (challenge->type == ChallengeType::TEST_DRIVE) continue;
      ladder::Measured m{challenge->name, cars[static_cast<size_t>(c)]->ID, challenge->type};
      const bool speed = challenge->type == ChallengeType::TOP_SPEED;
      // Starts far above any real margin, so the first seed of a Duel replaces it.
      m.margin = 1e9f;
      for (unsigned seed : seeds) {
        const Run run = Race(data, challenge->name, seed);
        // Top speed runs and Duels have to be won on every seed. Time attacks and deliveries are
        // not held to it, because their target is about to be made from these runs.
        m.won = m.won && (speed || challenge->type == ChallengeType::RACE ? run.won : true);
        const float result = speed ? run.speed : run.time;
        if (challenge->type == ChallengeType::RACE) {
          const float margin = (run.rival - run.time) / run.time;
          // Keeps the seed with the smallest lead, with both times from that same run. 80 s
          // against 84 s is a margin of 0.05; a negative one means the opponent was faster.
          if (margin < m.margin) m.margin = margin, m.result = run.time, m.rival = run.rival;
        } else if (m.result == 0 || (speed ? result < m.result : result > m.result)) {
          // A result of 0 stands for no seed yet. After that the lowest speed or the longest time
          // stays, so the target is made from the weakest run.
          m.result = result;
        }
        std::printf("%s seed %u: %s %.2f%s\n", challenge->name.c_str(), seed, run.won ? "won" : "lost", result,
                    speed ? " km/h" : " s");
        std::fflush(stdout);
      }
      if (speed) {
        // A lowest speed of 203 km/h gives 196.91, so a target of 196 and a margin of 3.6 %.
        m.target = ladder::SpeedTarget(m.result);
        m.margin = (m.result - m.target) / m.target;
      } else if (challenge->type != ChallengeType::RACE) {
        m.target = ladder::TimeTarget(challenge->type, m.result, difficulty);
        // Rounding the target up to whole seconds makes this a little larger than the margin asked
        // for.
        m.margin = (m.target - m.result) / m.result;
        m.won = true;  // the target is made to be beaten by this run
      }
      measured.push_back(m);
    }
  }

  // Made in every mode, since the printed table is the whole output of a run without --write.
  const std::string table = Table(*loaded.records, measured, data);
  std::printf("%s\n", table.c_str());
  // --cars wins over --write: with it neither the records nor the README change.
  if (!write || carsOnly) return 0;
  // A second pass over the records, because the targets are known only after the races. Challenges
  // are matched by name, and Duels are passed over as they have no target.
  for (const CarDefinition* car : cars)
    if (!EditCar(data, car->ID, [&](ordered_json& challenge, int) {
          for (const ladder::Measured& m : measured)
            if (m.challenge == challenge["name"] && m.type != ChallengeType::RACE)
              challenge["targetScore"] = static_cast<int>(m.target);
        }))
      return 1;
  std::string text = ReadText(readme);
  const size_t begin = text.find(kTableBegin), end = text.find(kTableEnd);
  // The records are already written at this point; a README without both markers in order stays as
  // it is and the exit code is 1.
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    std::fprintf(stderr, "%s has no ladder table markers\n", readme.c_str());
    return 1;
  }
  // The length takes in the end marker, because the new table brings its own.
  text.replace(begin, end + std::string(kTableEnd).size() - begin, table);
  return WriteText(readme, text) ? 0 : 1;
}
