#pragma once
// The services a game run stands on, chosen once from the settings: with "servicesUrl" the
// game signs in to kestrova-services (token in the data folder, owner-only) and uses its
// leaderboards and cloud store; without it the device's own account, local leaderboards and
// local cloud store serve. A server that is down never blocks the game: the sign-in is
// retried in the background, and the scores it could not post are posted once it answers.
// Installs the web client, the native services and the share sheet for the run.

#include <memory>

#include "game/core/game_records.h"

namespace kestrova {

class ServicesSetup {
 public:
  explicit ServicesSetup(const GameRecords& records);
  ~ServicesSetup();
  ServicesSetup(const ServicesSetup&) = delete;
  ServicesSetup& operator=(const ServicesSetup&) = delete;

  bool online() const;

  // Seconds between sign-in attempts while the server does not answer, and between posts of
  // the kept reports while it does.
  static constexpr double kRetrySeconds = 20;

 private:
  struct Parts;
  void RetrySignIn();

  std::unique_ptr<Parts> parts_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova
