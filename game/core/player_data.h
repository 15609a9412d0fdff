#pragma once
// The player profile: owned cars, best scores and completions, points and what they unlock,
// control settings and announced car dates. It is also the gateway for remembered values:
// its accessors keep the device's preference store and the account's cloud store in step.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/core/car_player_values.h"
#include "game/core/challenge_definition.h"
#include "game/core/global_game_params.h"
#include "game/core/us_date_time.h"
#include "platform/device/preference_store.h"
#include "platform/objects.h"
#include "platform/vehicle.h"

namespace kestrova {

class CarCusto;
class CloudStore;

class PlayerData : public Component, public Singleton<PlayerData> {
 public:
  const GlobalGameParams* gParams = nullptr;  // authored; set by the scene before Start
  std::vector<CarPlayerValues> unlockedCars;
  std::map<std::string, float> challengeScores;
  std::vector<std::string> challengeCompletion;
  std::int32_t totalPoints = 0;
  std::vector<std::string> unlockedItems;
  std::vector<std::string> unlockedColors;  // the items without an underscore: paints
  std::int32_t completedChallenges = 0;
  std::int32_t totalChallenges = 0;
  float steeringWheelInputMult = 1;
  float minSteerAngleForGasDim = 10;
  float gasCoeffAtMaxSteerAngle = 0.5f;
  Event<> onHighScoreEvent;    // a won run set a new best score
  Event<> onGhostRecordEvent;  // save the ghost whatever the score (developer switch)
  std::map<std::string, DateTime> carUnlockDate;
  bool colorJustUnlocked = false;
  bool velisaJustUnlocked = false;
  bool leaderboardLoading = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Cloud-aware value accessors.
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) const;
  float GetFloat(const std::string& key, float defaultValue) const;
  std::string GetString(const std::string& key, const std::string& defaultValue) const;
  void SetInt(const std::string& key, std::int32_t val) const;
  void SetFloat(const std::string& key, float val) const;
  void SetString(const std::string& key, const std::string& val) const;
  // Values that belong together (a result, its completion and its points): each store gets
  // all of them or, after a crash, none.
  void SetAll(const PreferenceChanges& changes) const;
  // True when GetString(key, "") is not empty: only string-valued keys answer true.
  bool HasKey(const std::string& key) const;

  void Load();
  void HandleRemoteUpdate();
  bool IsIDUnlocked(const std::string& ID) const;
  void PopulateUnlockedItems();
  bool IsChallengeCompleted(const ChallengeDefinition& challenge) const;
  void AddChallengeScore(const ChallengeDefinition& challenge, float score, bool timeValue);
  void AddPoints(std::int32_t amount);
  void UnlockBonusCar();
  float GetChallengeScore() const;
  float GetChallengeScore(const ChallengeDefinition& challenge, const CarCusto* car) const;
  std::string GetFormattedChallengeScore(const ChallengeDefinition& challenge, const CarCusto* car) const;
  void ResetData();
  void SetBrakeAssist(float newValue);
  void SetSteerAssist(float newValue);
  void SetControlMode(int controlID);
  void SetControlMode(VehicleSettings::MobileController controllerType);

  // Hands the truncated score to the game services' leaderboard `leaderboardID`.
  // `run`: the race's inputs file, posted with the score (empty: the score alone).
  void ReportScoreToLeaderboard(const std::string& leaderboardID, float score, const std::string& run = "");

 private:
  // The cloud became ready after Load ran on the device store alone: load again so that the
  // account's values count, instead of device defaults overwriting them later.
  void ReloadFromCloud();

  static CloudStore* cloud();
  static bool CloudReady();
  // Counts the points in memory (and notes a paint they unlock).
  void CountPoints(std::int32_t amount);
  void OfferBonusCar();
  // The vehicle simulation's controller settings: mobile controls with this mode.
  static void ApplyControlSettings(int mobileController);

  bool loaded_ = false;
  int cloudReadyListener_ = 0;
  CloudStore* cloudListenedTo_ = nullptr;
  Subscription remoteUpdated_;
};

}  // namespace kestrova
