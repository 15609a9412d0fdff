#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/device/application.h"
#include "platform/log.h"

extern char** environ;

namespace kestrova {

namespace {

struct Capture {
  std::mutex mutex;
  int active = 0;
  std::vector<std::string> urls;
};

Capture& Captured() {
  static Capture capture;
  return capture;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// The characters an address may hold unescaped, less the quote that a desktop handler
// could still misread.
bool IsUrlCharacter(unsigned char c) {
  if (std::isalnum(c)) return true;
  return std::strchr("-._~:/?#[]@!$&()*+,;=%", c) != nullptr && c != '\0';
}

}  // namespace

bool Application::IsOpenableUrl(const std::string& url) {
  constexpr std::size_t kMaxLength = 2048;
  std::size_t schemeLength;
  if (StartsWithNoCase(url, "https://"))
    schemeLength = 8;
  else if (StartsWithNoCase(url, "http://"))
    schemeLength = 7;
  else
    return false;
  if (url.size() <= schemeLength || url.size() > kMaxLength) return false;
  if (url[schemeLength] == '/' || url[schemeLength] == '?' || url[schemeLength] == '#') return false;  // no host
  for (unsigned char c : url)
    if (!IsUrlCharacter(c)) return false;
  return true;
}

bool Application::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Error("OpenURL refused an address that is not a plain http(s) address: \"" + url + "\"");
    return false;
  }
  {
    auto& capture = Captured();
    std::lock_guard lock(capture.mutex);
    if (capture.active > 0) {
      capture.urls.push_back(url);
      return true;
    }
  }
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (error != 0) {
    Log::Error(std::string("OpenURL could not start xdg-open: ") + std::strerror(error));
    return false;
  }
  // Reap the helper on a thread of its own: some desktops keep xdg-open running as long as
  // the browser, which must not hold up a shared worker. Its status only says whether a
  // browser took the address.
  std::thread([pid, url] {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
      Log::Warning("xdg-open did not open " + url);
  }).detach();
  return true;
}

OpenUrlCapture::OpenUrlCapture() {
  auto& capture = Captured();
  std::lock_guard lock(capture.mutex);
  if (capture.active++ == 0) capture.urls.clear();
}

OpenUrlCapture::~OpenUrlCapture() {
  auto& capture = Captured();
  std::lock_guard lock(capture.mutex);
  --capture.active;
}

std::vector<std::string> OpenUrlCapture::urls() const {
  auto& capture = Captured();
  std::lock_guard lock(capture.mutex);
  return capture.urls;
}

}  // namespace kestrova
