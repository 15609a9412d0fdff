/*
 * Builds either an online or a local set of game services, depending on whether "servicesUrl" is
 * empty, and installs plain pointers to them for the whole process. The leaderboards of both sets
 * are built on the account object, so that one is made first. The local cloud store is initialized
 * at once, the online one after a successful sign-in. When online, a chain of timed calls runs as
 * long as this object lives, signing in or posting kept reports.
 */
#include "app/services_setup.h"

#include "platform/backends/curl/curl_web_client.h"
#include "platform/backends/local/local_game_services.h"
#include "platform/backends/local/local_leaderboards.h"
#include "platform/backends/services/file_token_store.h"
#include "platform/backends/services/main_thread_timer.h"
#include "platform/backends/services/online_cloud_store.h"
#include "platform/backends/services/online_game_services.h"
#include "platform/backends/services/online_leaderboards.h"
#include "platform/backends/services/score_outbox.h"
#include "platform/backends/services/services_session.h"
#include "platform/backends/sqlite/local_cloud_store.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/native_services.h"
#include "platform/native_services/desktop_share_sheet.h"
#include "platform/settings.h"

namespace kestrova {

// The order of the members matters. They are destroyed in reverse, so the leaderboards and cloud
// store go before the account they were given, the account before its session, and the session
// before the tokens and the web client.
struct ServicesSetup::Parts {
  CurlWebClient web;
  DesktopShareSheet share;
  // Online.
  std::unique_ptr<FileTokenStore> tokens;
  std::unique_ptr<ServicesSession> session;
  std::unique_ptr<OnlineGameServices> onlineGames;
  std::unique_ptr<ScoreOutbox> outbox;
  std::unique_ptr<OnlineLeaderboards> onlineBoards;
  std::unique_ptr<OnlineCloudStore> onlineCloud;
  // On this device alone.
  std::unique_ptr<LocalGameServices> localGames;
  std::unique_ptr<LocalLeaderboards> localBoards;
  std::unique_ptr<LocalCloudStore> localCloud;
};

ServicesSetup::ServicesSetup(const GameRecords& records) : parts_(std::make_unique<Parts>()) {
  WebClient::Install(&parts_->web);
  NativeServices services;
  services.shareSheet = &parts_->share;
  std::string url = Settings::GetString("servicesUrl");
  if (!url.empty()) {
    Log::Info("Game services: " + url);
    parts_->tokens = std::make_unique<FileTokenStore>();
    parts_->session =
        std::make_unique<ServicesSession>(url, parts_->web, *parts_->tokens, SystemInfo::deviceUniqueIdentifier());
    parts_->onlineGames = std::make_unique<OnlineGameServices>(*parts_->session);
    parts_->outbox = std::make_unique<ScoreOutbox>();
    parts_->onlineBoards = std::make_unique<OnlineLeaderboards>(*parts_->onlineGames, parts_->outbox.get());
    parts_->onlineCloud = std::make_unique<OnlineCloudStore>(*parts_->onlineGames);
    services.gameServices = parts_->onlineGames.get();
    services.leaderboards = parts_->onlineBoards.get();
    services.cloudStore = parts_->onlineCloud.get();
  } else {
    Log::Info("Game services: this device only (no \"servicesUrl\" set)");
    parts_->localGames = std::make_unique<LocalGameServices>();
    // The lookup below holds on to this pointer, so the caller's records must outlive this object.
    const GameRecords* shared = &records;
    // A board's id is the challenge's name plus "_BE": "Sprint_BE" finds the challenge "Sprint". A
    // top speed challenge ranks higher scores first, the other types lower ones, and an unknown id
    // has no order.
    parts_->localBoards = std::make_unique<LocalLeaderboards>(
        *parts_->localGames, [shared](const std::string& id) -> std::optional<ScoreOrder> {
          for (const auto& challenge : shared->challenges)
            if (challenge->name + "_BE" == id)
              return challenge->type == ChallengeType::TOP_SPEED ? ScoreOrder::HigherIsBetter
                                                                 : ScoreOrder::LowerIsBetter;
          return std::nullopt;
        });
    parts_->localCloud = std::make_unique<LocalCloudStore>(SystemInfo::deviceUniqueIdentifier());
    services.gameServices = parts_->localGames.get();
    services.leaderboards = parts_->localBoards.get();
    services.cloudStore = parts_->localCloud.get();
    parts_->localCloud->Initialize();
  }
  NativeServices::Install(services);
  if (parts_->onlineGames) RetrySignIn();
}

// Uninstalls the pointers before the objects behind them go. Then alive_, declared after parts_,
// is released first, so a callback that comes during the teardown already finds it expired.
ServicesSetup::~ServicesSetup() {
  NativeServices::Install({});
  WebClient::Install(nullptr);
}

// False for the local set, which has no online account object.
bool ServicesSetup::online() const { return parts_->onlineGames && parts_->onlineGames->IsSignedIn(); }

// Needs the online set, as it uses onlineGames unchecked. The callbacks hold a weak pointer, which
// does not prolong alive_ and tells them whether `this` still exists.
void ServicesSetup::RetrySignIn() {
  std::weak_ptr<bool> alive = alive_;
  // Schedules one further pass. The signed-in path calls it at once and the other path when the
  // sign-in answers, so an attempt still waiting for its answer is not overtaken by a new one.
  auto again = [this, alive] {
    PostAfter(kRetrySeconds, [this, alive] {
      if (!alive.expired()) RetrySignIn();
    });
  };
  if (parts_->onlineGames->IsSignedIn()) {
    // Kept reports go out as soon as the server answers again, even mid-session.
    parts_->onlineBoards->PostPending();
    again();
    return;
  }
  // An error is not reported here, it just leads to the next attempt. A session that is lost later
  // comes through here again, since every pass checks IsSignedIn anew.
  parts_->onlineGames->SignIn([this, alive, again](const std::string& error) {
    if (alive.expired()) return;
    if (error.empty()) {
      parts_->onlineCloud->Initialize();
      parts_->onlineBoards->PostPending();
    }
    again();
  });
}

}  // namespace kestrova
