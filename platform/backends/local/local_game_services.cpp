/*
 * Provides a player identity from the device alone, with the alias kept in a text file. SignIn
 * fills in the player once and later calls only report success; SetAlias checks and stores a new
 * name. Both use the same validity rule, and both post their callback instead of calling it
 * directly.
 */
#include "platform/backends/local/local_game_services.h"

#include "platform/device.h"
#include "platform/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova {

namespace {
constexpr const char* kAliasFile = "local_player_alias.txt";
// UTF-8 needs at most 4 bytes per character, so 32 characters fit in 128 bytes.
constexpr std::size_t kMaxAliasBytes = 32 * 4;

std::size_t CodePoints(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

bool IsValidAlias(const std::string& alias) {
  if (alias.empty() || alias.size() > kMaxAliasBytes) return false;
  std::size_t n = CodePoints(alias);
  if (n < 1 || n > 32) return false;
  for (unsigned char c : alias)
    if (c < 0x20 || c == 0x7F) return false;
  return alias.find_first_not_of(' ') != std::string::npos;
}

LocalGameServices::LocalGameServices(std::string folder) {
  if (folder.empty()) folder = Application::persistentDataPath();
  aliasPath_ = Files::Join(folder, kAliasFile);
}

void LocalGameServices::SignIn(Done done) {
  if (!signedIn_) {
    player_.id = SystemInfo::deviceUniqueIdentifier();
    TextFile stored = Files::ReadAllText(aliasPath_);
    if (stored && IsValidAlias(stored.text)) {
      player_.alias = stored.text;
    } else {
      if (stored) Log::Warning("The kept player alias is not valid; using the default one");
      player_.alias = "Player " + player_.id.substr(0, 4);
    }
    signedIn_ = true;
  }
  if (done) MainThread::Post([done] { done(""); });
}

void LocalGameServices::SetAlias(const std::string& alias, Done done) {
  std::string error;
  if (!IsValidAlias(alias)) {
    error = "invalid alias";
  } else if (FileResult written = Files::WriteAllText(aliasPath_, alias); !written) {
    Log::Error("The player alias could not be kept: " + written.error);
    error = "not saved";
  } else {
    player_.alias = alias;
  }
  if (done) MainThread::Post([done, error] { done(error); });
}

}  // namespace kestrova
