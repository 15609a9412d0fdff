#pragma once
// The camera permission. A desktop has no permission prompt: the camera counts as granted
// when a video device (/dev/video*) can be opened for reading. A policy can decide instead:
// the app sets it at start-up from the setting "cameraPermission" ("auto", "granted",
// "denied") with SetPolicy(PolicyFromText(...)).

#include <functional>
#include <string>

namespace kestrova {

enum class CameraAuthorization { Granted, Denied, NotDetermined };
enum class CameraPolicy { Auto, AlwaysGranted, AlwaysDenied };

class CameraPermission {
 public:
  static CameraAuthorization Status();  // NotDetermined until the first Request
  // Decides and calls `done(granted)` on the main thread at the next frame.
  static void Request(std::function<void(bool granted)> done);
  static void SetPolicy(CameraPolicy policy);
  // "auto", "granted", "denied"; anything else is Auto.
  static CameraPolicy PolicyFromText(const std::string& text);
  // Forgets the answer (tests).
  static void Reset();
};

}  // namespace kestrova
