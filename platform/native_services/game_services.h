#pragma once
// Game-services sign-in: the local player's account on the game's services and the alias
// shown on leaderboards. Every completion runs on the main thread.

#include <functional>
#include <string>

namespace kestrova {

struct LocalPlayer {
  std::string id;     // stable account identifier; empty until signed in
  std::string alias;  // name shown on leaderboards
};

class GameServices {
 public:
  // error is empty on success, else a short text ("offline", "timeout", ...).
  using Done = std::function<void(const std::string& error)>;

  virtual ~GameServices() = default;

  // Signs the local player in (creating the account on first use). Calling it again while
  // signed in answers success at once.
  virtual void SignIn(Done done) = 0;
  virtual bool IsSignedIn() const = 0;
  // The signed-in player; empty fields while signed out. Valid until the next SignIn/SetAlias.
  virtual const LocalPlayer& GetLocalPlayer() const = 0;
  // Changes the alias (1..32 characters, no control characters); the local copy follows on success.
  virtual void SetAlias(const std::string& alias, Done done) = 0;
};

// "id / alias", for the sign-in log line; never includes a token.
std::string Describe(const LocalPlayer& player);

}  // namespace kestrova
