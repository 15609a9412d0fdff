#pragma once
// Game-services sign-in against the services server. A kept token is tried first; without
// one (or when the server refuses it) the device signs in again. Transport failures and
// server errors are retried with doubling delays; refusals (4xx) are not.

#include <memory>
#include <set>
#include <vector>

#include "platform/backends/services/services_session.h"
#include "platform/native_services/game_services.h"

namespace kestrova {

struct SignInRetry {
  int attempts = 4;                // tries in all
  double firstDelaySeconds = 0.5;  // doubled after each failed try
};

class OnlineGameServices final : public GameServices {
 public:
  OnlineGameServices(ServicesSession& session, SignInRetry retry = {});

  void SignIn(Done done) override;
  bool IsSignedIn() const override { return signedIn_ && session_.HasToken(); }
  const LocalPlayer& GetLocalPlayer() const override { return player_; }
  void SetAlias(const std::string& alias, Done done) override;

  // The leaderboards the server offers, known once signed in.
  const std::set<std::string>& Leaderboards() const { return leaderboards_; }
  ServicesSession& Session() { return session_; }

 private:
  void Attempt(int attempt);
  void FetchPlayer(int attempt);
  void FetchLeaderboards(int attempt);
  void Fail(int attempt, const ServicesAnswer& answer);
  void Finish(const std::string& error);
  void ReadPlayer(const nlohmann::json& body);

  ServicesSession& session_;
  SignInRetry retry_;
  bool signedIn_ = false;
  LocalPlayer player_;
  std::set<std::string> leaderboards_;
  std::vector<Done> waiting_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova
