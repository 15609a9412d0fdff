// kestrova-targetgen: the printable scan targets of every car in the records, their quality
// report and the tracker's database files.

#include <CLI/CLI.hpp>
#include <cstdio>

#include <opencv2/core.hpp>

#include "game/core/records_loader.h"
#include "platform/log.h"
#include "tools/targetgen/target_set.h"

// Builds the whole target set in memory, swaps in the given pictures, prints the quality and only
// then writes. The exit code tells a script what happened: 1 when the records do not load or a
// write fails, 2 for a --picture that cannot be used, 3 when everything was written but a target
// scored too low. CLI11_PARSE returns from here by itself on bad arguments or --help.
int main(int argc, char** argv) {
  CLI::App app{"Makes data/scan: a target picture per car, the quality report and the target database"};
  std::string records = KESTROVA_SOURCE_DATA_DIR "/records";
  std::string out = KESTROVA_SOURCE_DATA_DIR;
  app.add_option("--records", records, "records folder to read the cars from")->check(CLI::ExistingDirectory);
  app.add_option("--data", out, "data folder to write scan/ into");
  std::vector<std::string> pictures;
  app.add_option("--picture", pictures,
                 "CODE=FILE: make the target of car CODE from any picture (a photo of a model car); "
                 "a CODE that is no car is added beside them")
      ->type_name("CODE=FILE");
  std::string views, viewTarget;
  app.add_option("--views", views, "also write a short camera-like sequence of one target into this folder");
  app.add_option("--view-target", viewTarget, "the car code of that target (default: the first car)");
  CLI11_PARSE(app, argc, argv);

  cv::setNumThreads(1);  // the same features on every machine
  kestrova::RecordsResult loaded = kestrova::LoadGameRecords(std::filesystem::path(records));
  if (!kestrova::ReportRecordsLoad(loaded)) return 1;
  kestrova::targetgen::TargetSet set = kestrova::targetgen::BuildTargetSet(*loaded.records);
  // Done ahead of the quality loop so that pictures given by hand are graded like the others. The
  // first one that fails ends the run before WriteTargetSet.
  for (const std::string& given : pictures) {
    std::string error;
    if (!kestrova::targetgen::UsePicture(set, given, error)) {
      std::fprintf(stderr, "--picture %s: %s\n", given.c_str(), error.c_str());
      return 2;
    }
  }
  bool allGood = true;
  for (const auto& t : set.pictures) {
    std::printf("%s\n", kestrova::targetgen::QualityLine(t).c_str());
    // A poor target only marks the run: the remaining ones are still printed and written, and the
    // exit code carries the verdict.
    allGood = allGood && kestrova::targetgen::GoodEnough(t.quality);
  }
  if (!kestrova::targetgen::WriteTargetSet(set, out)) return 1;
  std::printf("%zu targets written to %s/scan\n", set.pictures.size(), out.c_str());
  if (!views.empty() && !kestrova::targetgen::WriteViewSequence(set, viewTarget, views)) return 1;
  return allGood ? 0 : 3;
}
