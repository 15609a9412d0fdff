#pragma once
// What the scan looks at: the setting "scanSource" ("" is the first camera), which
// `kestrova --scan-source PATH` overrides for a run.

#include <string>

namespace kestrova {

// True for a camera ("", "camera", "camera:N", "/dev/videoN"); false for files and folders.
bool ScanSourceIsCamera(const std::string& spec);

}  // namespace kestrova
