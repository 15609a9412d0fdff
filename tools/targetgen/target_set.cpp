/*
 * Turns pictures into image targets, judges their quality and writes them out with their database.
 * AddTarget is the shared step: it scales a picture, extracts features from a grey copy and
 * measures them, and both the set built from the records and a picture given by hand go through
 * it. A TargetSet holds two lists, the pictures and the database targets, which match index by
 * index, so whatever changes one must change the other. The writers only read a finished set, so
 * replacements have to come before them.
 */
#include "tools/targetgen/target_set.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "game/scenes/scan/scan_car_style.h"
#include "platform/backends/opencv/picture_reader.h"
#include "platform/device/files.h"
#include "tools/targetgen/synthetic_views.h"
#include "tools/targetgen/target_picture.h"

namespace kestrova::targetgen {

TargetSet BuildTargetSet(const GameRecords& records) {
  TargetSet set;
  set.database.name = kDatabaseName;
  for (const auto& car : records.cars)
    AddTarget(set, car->ID, MakeTargetPicture({car->ID, car->carNameText, ScanCarStyle(*car)}));
  return set;
}

// The returned reference points into `set.pictures`, so adding another target may leave it
// dangling. An id already in the set is not looked for here; UsePicture does that before it calls.
const BuiltTarget& AddTarget(TargetSet& set, const std::string& id, const cv::Mat& picture) {
  BuiltTarget built;
  built.id = id;
  // Any picture becomes a target of the printed targets' size, its longer side 840 pixels.
  double scale = static_cast<double>(kTargetWidth) / std::max(picture.cols, picture.rows);
  // At the right size no resampling is needed, but the clone still gives the target pixels of its
  // own. Otherwise a 1680x1000 picture gets scale 0.5 and becomes 840x500 by area averaging, while
  // a smaller one is enlarged with cubic interpolation.
  if (scale == 1)
    built.picture = picture.clone();
  else
    cv::resize(picture, built.picture, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
  if (built.picture.channels() == 1) cv::cvtColor(built.picture, built.picture, cv::COLOR_GRAY2BGR);
  cv::Mat grey;
  cv::cvtColor(built.picture, grey, cv::COLOR_BGR2GRAY);
  ImageTarget target = cvbackend::ExtractTargetFeatures(grey, id);
  target.printedWidth = kPrintedWidth;
  // At the standard pixel height the exact printed height is used, free of rounding; any other
  // shape gets a height in proportion to its pixels.
  target.printedHeight = built.picture.rows == kTargetHeight
                             ? kPrintedHeight
                             : kPrintedWidth * static_cast<float>(built.picture.rows) / built.picture.cols;
  built.quality = cvbackend::MeasureQuality(target);
  set.database.targets.push_back(std::move(target));
  set.pictures.push_back(std::move(built));
  return set.pictures.back();
}

bool UsePicture(TargetSet& set, const std::string& given, std::string& error) {
  auto equals = given.find('=');
  // Both sides of the first '=' must be non-empty. Later ones belong to the file name: "A=b=c"
  // gives id "A" and file "b=c".
  if (equals == std::string::npos || equals == 0 || equals + 1 == given.size()) {
    error = "expected CODE=FILE";
    return false;
  }
  std::string id = given.substr(0, equals), file = given.substr(equals + 1);
  cvbackend::Picture picture = cvbackend::ReadPicture(file, kTargetWidth, kTargetHeight, error);
  if (picture.bgr.empty()) return false;
  auto at = std::find_if(set.pictures.begin(), set.pictures.end(), [&](const BuiltTarget& t) { return t.id == id; });
  if (at == set.pictures.end()) {
    AddTarget(set, id, picture.bgr);
    return true;
  }
  // The replacement is built in a scratch set and moved over the old entry, so the order and count
  // of targets stay as they were and `at` remains valid.
  TargetSet made;
  AddTarget(made, id, picture.bgr);
  set.database.targets[static_cast<std::size_t>(at - set.pictures.begin())] = std::move(made.database.targets[0]);
  *at = std::move(made.pictures[0]);
  return true;
}

namespace {
constexpr int kMinFeatures = 400;
constexpr float kMinCoverage = 0.85f, kMinSpread = 0.20f;
}  // namespace

// All three bars must be met, and a value exactly on a bar passes. QualityLine tests the same
// constants to explain a POOR result.
bool GoodEnough(const cvbackend::FeatureQuality& q) {
  return q.features >= kMinFeatures && q.coverage >= kMinCoverage && q.spread >= kMinSpread;
}

std::string QualityLine(const BuiltTarget& t) {
  char line[160];
  // The buffer cuts a very long id short instead of overflowing; the reasons below are added to a
  // string, which has no such limit.
  std::snprintf(line, sizeof line, "%-6s %4d features, %3.0f%% of the picture's cells, spread %.2f  %s", t.id.c_str(),
                t.quality.features, t.quality.coverage * 100, t.quality.spread,
                GoodEnough(t.quality) ? "good" : "POOR");
  std::string text = line;
  // What a weak picture lacks, in terms of what to change about it.
  if (t.quality.features < kMinFeatures)
    text += "\n       too few corners to find it from afar: the picture is plain, soft or small";
  if (t.quality.coverage < kMinCoverage)
    text += "\n       large plain areas: a hand or a reflection there leaves too little to see";
  if (t.quality.spread < kMinSpread)
    text += "\n       its detail is bunched in one place: the corners far from it come out loose";
  return text;
}

// Stops at the first failure, leaving the files already written in place.
bool WriteTargetSet(const TargetSet& set, const std::string& dataFolder) {
  std::string scan = dataFolder + "/scan", targets = scan + "/targets";
  std::error_code ec;
  std::filesystem::create_directories(targets, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", targets.c_str(), ec.message().c_str());
    return false;
  }
  for (const BuiltTarget& t : set.pictures) {
    std::vector<uchar> png;
    cv::imencode(".png", t.picture, png, {cv::IMWRITE_PNG_COMPRESSION, 9});
    if (FileResult r = Files::WriteAllBytes(targets + "/" + t.id + ".png", png); !r) {
      std::fprintf(stderr, "%s\n", r.error.c_str());
      return false;
    }
  }
  std::string base = scan + "/" + set.database.name;
  if (FileResult r = Files::WriteAllText(base + ".xml", TargetDatabaseXml(set.database)); !r) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return false;
  }
  if (FileResult r = Files::WriteAllBytes(base + ".dat", TargetDatabaseDat(set.database)); !r) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return false;
  }
  return true;
}

bool WriteViewSequence(const TargetSet& set, const std::string& id, const std::string& folder) {
  const BuiltTarget* target = set.pictures.empty() ? nullptr : &set.pictures.front();
  for (const BuiltTarget& t : set.pictures)
    if (t.id == id) target = &t;
  // The search starts from the first target as the default for an empty id, so an unknown id is
  // still pointing at that one here and must be caught by comparing ids.
  if (!target || (!id.empty() && target->id != id)) {
    std::fprintf(stderr, "no target %s\n", id.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  constexpr int kFrames = 45;
  for (int i = 0; i < kFrames; ++i) {
    // Runs from 0 to exactly 1 over the frames. Frame 22 gives 0.5: tilt 22.5, roll 2.5 and
    // centreX 0.5.
    float s = static_cast<float>(i) / (kFrames - 1);
    // The picture comes into view, turns and tilts a little as a hand would hold it.
    ViewSpec v{.tiltDegrees = 15 + 15 * s,
               .tiltAxisDegrees = 30,
               .rollDegrees = -10 + 25 * s,
               .heightFraction = 0.45f + 0.15f * s,
               .centreX = 0.42f + 0.16f * s,
               .centreY = 0.52f,
               .blurSigma = 0.6f,
               .noiseSigma = 2,
               .clutterSeed = 77};
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%03d.png", i);
    // Frames 0 to 2 are rendered with an empty picture, so the target first appears in frame 3,
    // with the motion already under way.
    if (!cv::imwrite(folder + name, RenderView(i < 3 ? cv::Mat() : target->picture, v).bgr)) {
      std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name);
      return false;
    }
  }
  std::printf("%d frames of %s written to %s\n", kFrames, target->id.c_str(), folder.c_str());
  return true;
}

}  // namespace kestrova::targetgen
