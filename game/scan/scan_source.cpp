/*
 * Tells cameras from paths by exact, case-sensitive prefixes: "camera:1" matches, "camera.png"
 * does not.
 */
#include "game/scan/scan_source.h"

namespace kestrova {

bool ScanSourceIsCamera(const std::string& spec) {
  return spec.empty() || spec == "camera" || spec.rfind("camera:", 0) == 0 || spec.rfind("/dev/video", 0) == 0;
}

}  // namespace kestrova
