// kestrova-ghostgen: the shipped ghost of every time attack. Each ghost is a run of the
// challenge's own car driven by the computer, as `kestrova race --player-ai` drives it, with a
// fixed seed; the tool writes the ghost and, beside it, the run's inputs file. The same build
// and data always give the same bytes.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "app/recorded_race.h"
#include "game/core/records_loader.h"
#include "game/ghost/ghost_file.h"
#include "platform/device.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  using namespace kestrova;
  CLI::App app{"Builds the shipped ghosts of the time attacks from computer-driven runs"};
  std::string data = KESTROVA_SOURCE_DATA_DIR;
  std::string out = KESTROVA_SOURCE_DATA_DIR;
  std::vector<std::string> only;
  unsigned seed = 1;
  app.add_option("--data", data, "packaged data the races run on");
  app.add_option("--out", out, "folder whose ghosts/ receives the files");
  app.add_option("--challenge", only, "only these time attacks (repeatable)");
  app.add_option("--seed", seed, "seed of every run");
  CLI11_PARSE(app, argc, argv);

  Log::SetConsoleLevel(LogLevel::Error);
  Application::SetDataPath(data);
  RecordsResult records = LoadPackagedGameRecords();
  if (!records.ok()) {
    std::fprintf(stderr, "the game records under %s do not load\n", data.c_str());
    return 1;
  }
  const std::string folder = Files::Join(out, "ghosts");
  if (FileResult made = Files::CreateDirectories(folder); !made) {
    std::fprintf(stderr, "%s: %s\n", folder.c_str(), made.error.c_str());
    return 1;
  }
  int made = 0;
  for (const auto& challenge : records.records->challenges) {
    if (challenge->type != ChallengeType::TIME_ATTACK) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), challenge->name) == only.end()) continue;
    const std::string inputs = Files::Join(folder, challenge->name + ".inputs");
    RecordedRace run = RunRecordedRace(
        {.challenge = challenge->name, .seed = seed, .playerAi = true, .inputs = {.record = inputs}, .dataDir = data});
    if (!run.error.empty() || run.positions.empty()) {
      std::fprintf(stderr, "%s: %s\n", challenge->name.c_str(), run.error.empty() ? "no ghost" : run.error.c_str());
      return 1;
    }
    const std::string ghost = Files::Join(folder, challenge->name + ".txt");
    if (FileResult written = Files::WriteAllText(ghost, WriteGhostText(run.positions, run.rotations)); !written) {
      std::fprintf(stderr, "%s: %s\n", ghost.c_str(), written.error.c_str());
      return 1;
    }
    std::printf("%s: %zu steps, %s in %.2f s\n", challenge->name.c_str(), run.positions.size(),
                run.result["outcome"].get<std::string>().c_str(), run.raceTimer);
    ++made;
  }
  if (made == 0) {
    std::fprintf(stderr, "no time attack to make a ghost for\n");
    return 1;
  }
  return 0;
}
