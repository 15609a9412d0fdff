/*
 * Reads, writes, appends and tidies files through POSIX calls, turning failures into result values
 * with a message. Both whole-file writers go through WriteAtomically and both readers through
 * ReadFully, so text and bytes follow the same rules. The names WriteAtomically gives its
 * temporaries are a contract with RemoveStaleTemporaries, which reads the writer's pid back out of
 * them.
 */
#include "platform/device/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace kestrova {

namespace {

// Reads errno, so it must run before any close or unlink that could overwrite it.
std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// write may take only part of the data: if 60 of 100 bytes go, the next round starts at byte 60
// with 40 left. A call interrupted by a signal is simply repeated.
bool WriteFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string ParentOf(const std::string& path) {
  auto parent = std::filesystem::path(path).parent_path().string();
  // A bare name such as "save.json" has no folder part; its folder is the current one.
  return parent.empty() ? "." : parent;
}

FileResult Fail(std::string error) { return FileResult{false, std::move(error)}; }

FileResult WriteAtomically(const std::string& path, const char* data, std::size_t size) {
  static std::atomic<unsigned> counter{0};
  // The pid keeps processes apart and the counter keeps writes within one process apart. The
  // temporary sits beside the target because rename cannot cross file systems.
  std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(ErrorText("cannot create", temp));
  // The content must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  bool written = WriteFully(fd, data, size) && ::fsync(fd) == 0;
  std::string error = written ? "" : ErrorText("cannot write", temp);
  // A failed close is reported only when nothing failed before it, so the first error is the one
  // kept.
  if (::close(fd) != 0 && written) {
    written = false;
    error = ErrorText("cannot close", temp);
  }
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) {
    written = false;
    error = ErrorText("cannot rename over", path);
  }
  if (!written) {
    ::unlink(temp.c_str());
    return Fail(error);
  }
  // The rename is only durable once the folder's entry is on disk too.
  std::string dir = ParentOf(path);
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // From here on the new content already stands under `path`: a failure means it may not survive a
  // crash, not that the old file is still there.
  if (dirFd < 0) return Fail(ErrorText("cannot open folder", dir));
  bool synced = ::fsync(dirFd) == 0;
  std::string syncError = synced ? "" : ErrorText("cannot flush folder", dir);
  ::close(dirFd);
  return synced ? FileResult{true, ""} : Fail(syncError);
}

// Out is a string or a byte vector; the loop needs only size() and insert() at the end. A failure
// midway leaves partial data in `out`, which both callers clear.
template <class Out>
bool ReadFully(const std::string& path, Out& out, std::size_t maxBytes, std::string& error) {
  // Non-blocking, so that a FIFO in the file's place is refused instead of waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = ErrorText("cannot open", path);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = "cannot read " + path + (S_ISDIR(info.st_mode) ? ": it is a folder" : ": it is not a regular file");
    return false;
  }
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    ::close(fd);
    error = "cannot read " + path + ": " + std::to_string(info.st_size) + " bytes is more than the " +
            std::to_string(maxBytes) + " such a file may hold";
    return false;
  }
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrorText("cannot read", path);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // The size from fstat can be out of date when the file is still being written, so the limit is
    // checked again on the bytes really read.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      error = "cannot read " + path + ": it grew past the " + std::to_string(maxBytes) + " bytes such a file may hold";
      return false;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return true;
}

}  // namespace

FileResult Files::WriteAllText(const std::string& path, const std::string& text) {
  return WriteAtomically(path, text.data(), text.size());
}

FileResult Files::WriteAllBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return WriteAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TextFile Files::ReadAllText(const std::string& path, std::size_t maxBytes) {
  TextFile file;
  file.ok = ReadFully(path, file.text, maxBytes, file.error);
  if (!file.ok) file.text.clear();
  return file;
}

ByteFile Files::ReadAllBytes(const std::string& path, std::size_t maxBytes) {
  ByteFile file;
  file.ok = ReadFully(path, file.bytes, maxBytes, file.error);
  if (!file.ok) file.bytes.clear();
  return file;
}

// O_APPEND puts each write at the file's current end. A failure can leave part of the text behind,
// as nothing is rolled back.
FileResult Files::AppendText(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(ErrorText("cannot open", path));
  bool written = WriteFully(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  std::string error = written ? "" : ErrorText("cannot append to", path);
  ::close(fd);
  return written ? FileResult{true, ""} : Fail(error);
}

std::string Files::SetAside(const std::string& path) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  std::string target = path + ".corrupt-" + stamp;
  // rename would silently replace an existing target. A second file set aside within the same
  // second therefore ends in "-2", a third in "-3".
  for (int n = 2; Exists(target); ++n) target = path + ".corrupt-" + stamp + "-" + std::to_string(n);
  return ::rename(path.c_str(), target.c_str()) == 0 ? target : std::string();
}

int Files::RemoveStaleTemporaries(const std::string& folder) {
  int removed = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The last mark counts, since the target's own name may contain ".tmp-" as well.
    const std::size_t mark = name.rfind(".tmp-");
    if (mark == std::string::npos || !it->is_regular_file(ec)) continue;
    // The writer's pid and counter, as WriteAtomically names them.
    const std::string tail = name.substr(mark + 5);
    const std::size_t dash = tail.find('-');
    // "1234-7" passes; "1234", "-7", "1234-" and "12a-7" are not names of ours and stay.
    if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size() ||
        tail.find_first_not_of("0123456789-") != std::string::npos)
      continue;
    const long pid = std::strtol(tail.c_str(), nullptr, 10);
    // Signal 0 delivers nothing and only asks whether the pid exists. Only ESRCH proves the writer
    // gone: EPERM means a live process of another user, and its file must stay. strtol stops at
    // the dash, so "1234-7" gives 1234.
    if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (std::filesystem::remove(it->path(), ec)) ++removed;
  }
  return removed;
}

bool Files::Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

FileResult Files::CreateDirectories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Fail("cannot create " + dir + ": " + ec.message());
  if (!std::filesystem::is_directory(dir, ec)) return Fail("cannot create " + dir + ": not a folder");
  return FileResult{true, ""};
}

std::string Files::Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace kestrova
