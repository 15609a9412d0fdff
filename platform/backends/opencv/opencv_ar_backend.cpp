/*
 * Hands out frame sources opened by OpenFrameSource, and a new image-target detector for each
 * database, built with the rules kept since construction.
 */
#include "platform/backends/opencv/opencv_ar_backend.h"

#include "platform/backends/opencv/frame_sources.h"

namespace kestrova::cvbackend {

std::unique_ptr<FrameSource> OpenCvArBackend::OpenSource(const std::string& spec, bool live, std::string& error) {
  return OpenFrameSource(spec, live, error);
}

std::unique_ptr<FrameAnalyzer> OpenCvArBackend::MakeAnalyzer(const TargetDatabase& database) {
  return std::make_unique<ImageTargetDetector>(database, rules_);
}

}  // namespace kestrova::cvbackend
