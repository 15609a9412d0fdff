#pragma once
// The car scan of a game run: the tracker's OpenCV backend, what it looks at (the
// "scanSource" setting or --scan-source) and its field of view ("scanCameraFov"), the scan
// scene, and the desktop's mail composer for the support mail. Make it after the run's
// services (it adds the mail composer to them) and keep it for the whole run.

#include <memory>

#include "platform/native_services/desktop_mail_composer.h"

namespace kestrova {

struct RunOptions;
class SceneManager;

namespace cvbackend {
class OpenCvArBackend;
}

class ScanSetup {
 public:
  ScanSetup(const RunOptions& options, SceneManager& scenes);
  ~ScanSetup();
  ScanSetup(const ScanSetup&) = delete;
  ScanSetup& operator=(const ScanSetup&) = delete;

 private:
  std::unique_ptr<cvbackend::OpenCvArBackend> backend_;
  DesktopMailComposer mail_;
};

}  // namespace kestrova
