#pragma once
// File reads and atomic writes. Failures come back as results with a readable error; nothing
// throws. A write goes to a temporary file beside the target, is flushed to disk, renamed over
// the target and the folder is flushed too, so a crash leaves either the old or the new file.

#include <cstddef>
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
  // Reads only regular files (a folder, a device or a FIFO is refused, never waited on) of up
  // to `maxBytes`: no file the game takes comes near the default.
  static constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;
  static TextFile ReadAllText(const std::string& path, std::size_t maxBytes = kMaxReadBytes);
  static ByteFile ReadAllBytes(const std::string& path, std::size_t maxBytes = kMaxReadBytes);
  // Appends and flushes one chunk (logs, journals); not atomic across chunks.
  static FileResult AppendText(const std::string& path, const std::string& text);
  static bool Exists(const std::string& path);
  // Renames a damaged file to "<path>.corrupt-<UTC time>" (never over another), so that it is
  // kept for a look instead of being read again or overwritten. The new path; empty on failure.
  static std::string SetAside(const std::string& path);
  // Removes the temporaries ("<name>.tmp-<pid>-<n>") that writes of processes no longer running
  // left under `folder` when they were killed. Answers how many went.
  static int RemoveStaleTemporaries(const std::string& folder);
  static FileResult CreateDirectories(const std::string& dir);
  // Joins a folder and a relative name with one slash.
  static std::string Join(const std::string& dir, const std::string& name);
};

}  // namespace kestrova
