/*
 * Maps relative resource names to paths under the data folder and reads them. Both loaders go
 * through PathOf, whose empty result marks a refused name and becomes a failed result without
 * touching the disk.
 */
#include "platform/device/resources.h"

#include "platform/device/application.h"

namespace kestrova {

bool Resources::IsSafeRelativePath(const std::string& relativePath) {
  if (relativePath.empty() || relativePath.front() == '/') return false;
  if (relativePath.find('\0') != std::string::npos || relativePath.find('\\') != std::string::npos) return false;
  std::size_t start = 0;
  // With <= a trailing slash gets one more pass: for "a/" start reaches 2, the size, and the empty
  // last part is refused.
  while (start <= relativePath.size()) {
    std::size_t end = relativePath.find('/', start);
    if (end == std::string::npos) end = relativePath.size();
    std::string_view part(relativePath.data() + start, end - start);
    // Whole parts are compared, so "a//b" and "a/../b" fail while "..a" passes.
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string Resources::PathOf(const std::string& relativePath) {
  if (!IsSafeRelativePath(relativePath)) return "";
  return Files::Join(Application::dataPath(), relativePath);
}

TextFile Resources::LoadText(const std::string& relativePath) {
  std::string path = PathOf(relativePath);
  if (path.empty()) return TextFile{false, "refused resource name \"" + relativePath + "\"", ""};
  return Files::ReadAllText(path);
}

ByteFile Resources::LoadBytes(const std::string& relativePath) {
  std::string path = PathOf(relativePath);
  if (path.empty()) return ByteFile{false, "refused resource name \"" + relativePath + "\"", {}};
  return Files::ReadAllBytes(path);
}

}  // namespace kestrova
