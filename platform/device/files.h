#pragma once
// File reads and atomic writes. Failures come back as results with a readable error; nothing
// throws. A write goes to a temporary file beside the target, is flushed to disk, renamed over
// the target and the folder is flushed too, so a crash leaves either the old or the new file.

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

struct FileResult {
  bool ok = false;
  std::string error;  // empty when ok
  explicit operator bool() const { return ok; }
};

struct TextFile {
  bool ok = false;
  std::string error;
  std::string text;
  explicit operator bool() const { return ok; }
};

struct ByteFile {
  bool ok = false;
  std::string error;
  std::vector<std::uint8_t> bytes;
  explicit operator bool() const { return ok; }
};

class Files {
 public:
  static FileResult WriteAllText(const std::string& path, const std::string& text);
  static FileResult WriteAllBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
  static TextFile ReadAllText(const std::string& path);
  static ByteFile ReadAllBytes(const std::string& path);
  // Appends and flushes one chunk (logs, journals); not atomic across chunks.
  static FileResult AppendText(const std::string& path, const std::string& text);
  static bool Exists(const std::string& path);
  static FileResult CreateDirectories(const std::string& dir);
  // Joins a folder and a relative name with one slash.
  static std::string Join(const std::string& dir, const std::string& name);
};

}  // namespace kestrova
