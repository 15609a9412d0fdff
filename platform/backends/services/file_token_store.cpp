/*
 * Keeps one token in a file and hands it back as a string, with "" standing for no usable token.
 * The methods share only the path fixed by the constructor. Load deletes through Clear whatever it
 * rejects, so the next Load finds nothing, and Save fills a sibling file before renaming it over
 * the real one.
 */
#include "platform/backends/services/file_token_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/device.h"
#include "platform/log.h"

namespace kestrova {

namespace {
constexpr const char* kFileName = "services_token";
constexpr std::size_t kMaxTokenBytes = 4096;
}  // namespace

FileTokenStore::FileTokenStore(std::string folder) {
  if (folder.empty()) folder = Application::persistentDataPath();
  path_ = Files::Join(folder, kFileName);
}

std::string FileTokenStore::Load() {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) return "";
  // The mask covers the group and other bits: 0600 & 077 is 0 and passes, 0644 & 077 is 044 and is
  // dropped.
  if ((info.st_mode & 077) != 0) {
    // Someone else could have read it: it no longer proves who we are.
    Log::Warning("The services token file was readable by others; signing in anew");
    Clear();
    return "";
  }
  TextFile file = Files::ReadAllText(path_);
  if (!file || file.text.size() > kMaxTokenBytes || file.text.find_first_of("\r\n\t ") != std::string::npos) {
    Log::Warning("The services token file is unreadable; signing in anew");
    Clear();
    return "";
  }
  return file.text;
}

void FileTokenStore::Save(const std::string& token) {
  std::string temp = path_ + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The mode given to open counts only for a new file, so a leftover temporary file is narrowed
  // here before the token goes in.
  bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0;
  for (std::size_t done = 0; ok && done < token.size();) {
    ssize_t n = ::write(fd, token.data() + done, token.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  ok = ok && std::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok) {
    Log::Error(std::string("The services token could not be kept: ") + std::strerror(errno));
    std::remove(temp.c_str());
  }
}

void FileTokenStore::Clear() { std::remove(path_.c_str()); }

}  // namespace kestrova
