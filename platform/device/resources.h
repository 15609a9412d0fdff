#pragma once
// Packaged resources: files under Application::dataPath(), named by a relative path with
// forward slashes ("records/cars.json", "audio/valid.wav"). Names that are absolute or step
// out of the folder ("..") are refused.

#include <string>

#include "platform/device/files.h"

namespace kestrova {

class Resources {
 public:
  static TextFile LoadText(const std::string& relativePath);
  static ByteFile LoadBytes(const std::string& relativePath);
  // Full path of a resource, or empty when the name is refused.
  static std::string PathOf(const std::string& relativePath);
  static bool IsSafeRelativePath(const std::string& relativePath);
};

}  // namespace kestrova
