#pragma once
// The shipped target set: a picture per car of the records, their features, the quality of
// each, and the two database files.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "game/core/game_records.h"
#include "platform/ar/target_database.h"
#include "platform/backends/opencv/orb_features.h"

namespace kestrova::targetgen {

inline constexpr const char* kDatabaseName = "Benelux Scan DB";

struct BuiltTarget {
  std::string id;
  cv::Mat picture;  // BGR
  cvbackend::FeatureQuality quality;
};

struct TargetSet {
  std::vector<BuiltTarget> pictures;
  TargetDatabase database;
};

TargetSet BuildTargetSet(const GameRecords& records);

// Adds a target made from any picture (BGR, printed at the set's size) under the name `id`.
const BuiltTarget& AddTarget(TargetSet& set, const std::string& id, const cv::Mat& picture);

// `given` is CODE=FILE: the picture in FILE becomes the target of car CODE (replacing the
// made one) or, for a code the set lacks, a target of its own. False with `error` set when
// the argument or the picture is unusable.
bool UsePicture(TargetSet& set, const std::string& given, std::string& error);

// Pictures under <dataFolder>/scan/targets/<ID>.png and the database beside them in
// <dataFolder>/scan/; false (with the reason printed) when a file cannot be written.
bool WriteTargetSet(const TargetSet& set, const std::string& dataFolder);

// A camera-like sequence of one target (by car code; the first when empty) moving in front
// of a cluttered background, as "frame_NNN.png" in `folder`.
bool WriteViewSequence(const TargetSet& set, const std::string& id, const std::string& folder);

// The quality bar a printed target must pass.
bool GoodEnough(const cvbackend::FeatureQuality& q);
std::string QualityLine(const BuiltTarget& target);

}  // namespace kestrova::targetgen
