/*
 * Answers camera requests without a prompt, from the policy or by probing /dev. Request decides
 * and stores the status at once; only the callback waits for the main thread. Status and policy
 * are atomics, so they can be read and set from different threads.
 */
#include "platform/device/camera_permission.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova {

namespace {

std::atomic<CameraPolicy> policy{CameraPolicy::Auto};
std::atomic<CameraAuthorization> status{CameraAuthorization::NotDetermined};

bool AnyVideoDeviceOpens() {
  std::error_code ec;
  // If /dev can't be listed, the loop has no entries and the answer is no.
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("video", 0) != 0) continue;
    // Opening tests this process's access, which the file's presence alone doesn't show.
    // O_NONBLOCK keeps the probe from waiting on the device.
    int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
  }
  return false;
}

}  // namespace

CameraAuthorization CameraPermission::Status() { return status; }

void CameraPermission::Request(std::function<void(bool granted)> done) {
  bool granted = false;
  switch (policy.load()) {
    case CameraPolicy::AlwaysGranted: granted = true; break;
    case CameraPolicy::AlwaysDenied: granted = false; break;
    case CameraPolicy::Auto: granted = AnyVideoDeviceOpens(); break;
  }
  status = granted ? CameraAuthorization::Granted : CameraAuthorization::Denied;
  if (!granted) Log::Info("Camera permission denied: no readable video device");
  // Posted even when the answer is already known, so the callback never runs inside Request.
  MainThread::Post([done = std::move(done), granted] {
    if (done) done(granted);
  });
}

void CameraPermission::SetPolicy(CameraPolicy newPolicy) { policy = newPolicy; }

CameraPolicy CameraPermission::PolicyFromText(const std::string& text) {
  if (text == "granted") return CameraPolicy::AlwaysGranted;
  if (text == "denied") return CameraPolicy::AlwaysDenied;
  return CameraPolicy::Auto;
}

void CameraPermission::Reset() {
  status = CameraAuthorization::NotDetermined;
  policy = CameraPolicy::Auto;
}

}  // namespace kestrova
