/*
 * Gives the shared AR tracker an OpenCV backend and a source for the length of a run, lends the
 * installed services a mail composer, and takes both back on destruction.
 */
#include "app/scan_setup.h"

#include "app/command_line.h"
#include "game/scenes/scan/scan_scene.h"
#include "platform/ar.h"
#include "platform/backends/opencv/opencv_ar_backend.h"
#include "platform/log.h"
#include "platform/native_services.h"
#include "platform/settings.h"

namespace kestrova {

ScanSetup::ScanSetup(const RunOptions& options, SceneManager& scenes)
    : backend_(std::make_unique<cvbackend::OpenCvArBackend>()) {
  ArTracker::InstallBackend(backend_.get());
  ArTracker& tracker = ArTracker::Instance();
  // The command line wins over the stored setting.
  std::string source = options.scanSource.empty() ? Settings::GetString("scanSource", "") : options.scanSource;
  tracker.SetSource(source);
  tracker.SetVerticalFov(Settings::GetFloat("scanCameraFov", 45.0f));
  Log::Info("The car scan looks at " + (source.empty() ? std::string("the first camera") : source));
  RegisterScanScene(scenes);
  NativeServices services = NativeServices::Current();
  services.mailComposer = &mail_;
  NativeServices::Install(services);
}

// The tracker is stopped and detached here because backend_ and mail_ are destroyed right after
// this body.
ScanSetup::~ScanSetup() {
  ArTracker::Instance().Stop();
  ArTracker::InstallBackend(nullptr);
  NativeServices services = NativeServices::Current();
  // A composer that someone else installed since is left alone.
  if (services.mailComposer == &mail_) services.mailComposer = nullptr;
  NativeServices::Install(services);
}

}  // namespace kestrova
