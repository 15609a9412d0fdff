#pragma once
// The tracker backend on OpenCV: frame sources and the image-target detector.

#include "platform/ar/scan_pipeline.h"
#include "platform/backends/opencv/image_target_detector.h"

namespace kestrova::cvbackend {

class OpenCvArBackend : public ArBackend {
 public:
  explicit OpenCvArBackend(DetectorRules rules = {}) : rules_(rules) {}
  std::unique_ptr<FrameSource> OpenSource(const std::string& spec, bool live, std::string& error) override;
  std::unique_ptr<FrameAnalyzer> MakeAnalyzer(const TargetDatabase& database) override;

 private:
  DetectorRules rules_;
};

}  // namespace kestrova::cvbackend
