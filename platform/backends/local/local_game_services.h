#pragma once
// Game services without a server: the device's own player, always signed in, with the alias
// kept in a file of the data folder. Completions run on the main thread at the next drain,
// as a server's would.

#include <string>

#include "platform/native_services/game_services.h"

namespace kestrova {

class LocalGameServices final : public GameServices {
 public:
  // `folder` empty: Application::persistentDataPath().
  explicit LocalGameServices(std::string folder = "");

  void SignIn(Done done) override;
  bool IsSignedIn() const override { return signedIn_; }
  const LocalPlayer& GetLocalPlayer() const override { return player_; }
  void SetAlias(const std::string& alias, Done done) override;

 private:
  std::string aliasPath_;
  bool signedIn_ = false;
  LocalPlayer player_;
};

// 1..32 characters of printable text (UTF-8 allowed), no control characters.
bool IsValidAlias(const std::string& alias);

}  // namespace kestrova
