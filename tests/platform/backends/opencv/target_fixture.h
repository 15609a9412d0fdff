#pragma once
// The shipped target set made in memory by the project's own tool, shared by the tracker
// tests (building it takes a moment, so once per test program).

#include <opencv2/core.hpp>

#include "game/core/records_loader.h"
#include "tools/targetgen/synthetic_views.h"
#include "tools/targetgen/target_set.h"

namespace kestrova::testing {

inline const targetgen::TargetSet& ShippedTargets() {
  static const targetgen::TargetSet set = [] {
    cv::setNumThreads(1);
    RecordsResult records = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR "/records"));
    return targetgen::BuildTargetSet(*records.records);
  }();
  return set;
}

}  // namespace kestrova::testing
