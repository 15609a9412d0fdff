/*
 * Keeps the player's progress in memory and in step with the stored profile: owned cars, best
 * scores, completed challenges, points and what those points unlock. Awake sets up the cloud and
 * remote-settings listeners, Start loads the profile, and a cloud store that becomes ready
 * afterwards causes a full reload. A finished run enters through AddChallengeScore, which filters
 * it, updates the best score, counts points for a first victory, saves these in one batch, and may
 * then offer the bonus car and report to the leaderboard. The unlock lists are derived again from
 * the points total whenever it is loaded or counted up.
 */
#include "game/core/player_data.h"

#include <algorithm>
#include <cmath>

#include "game/core/car_custo.h"
#include "game/core/developer_switches.h"
#include "game/core/game_manager.h"
#include "game/core/loc_manager.h"
#include "game/core/math_utils.h"
#include "game/core/profile_keys.h"
#include "game/core/race_outcome.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/native_services.h"

namespace kestrova {

namespace {
constexpr float kShortestCredibleTime = 30;  // seconds; a faster run is a bug or cheating
// Neither a time (seconds, over a day) nor a speed (km/h) of a real run comes near it.
constexpr float kLargestCredibleScore = 100000;
constexpr const char* kBonusCarUnlock = "Bonus_Car";

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

void PlayerData::Awake() {
  // A second instance stops here, so it neither survives scene loads nor listens to the cloud
  // store or remote settings.
  if (!RegisterSingleton(this)) return;
  KeepAcrossScenes(gameObject());
  if (CloudStore* c = cloud()) {
    cloudListenedTo_ = c;
    cloudReadyListener_ = c->AddReadyListener([this](bool success) {
      Log::Info(success ? "Successfully synchronised in-memory keys and values."
                        : "Failed to synchronise in-memory keys and values.");
      if (success && loaded_) ReloadFromCloud();
    });
    // Called after the listener is in place, so a store that becomes ready during this call is
    // still heard.
    c->Initialize();
  }
  remoteUpdated_ = RemoteSettings::updated().Subscribe([this] { HandleRemoteUpdate(); });
}

void PlayerData::Start() {
  Load();
  HandleRemoteUpdate();
}

void PlayerData::OnDestroy() {
  // The pointer is used only while it is still the current store; one that was swapped out may
  // already be destroyed.
  if (cloudListenedTo_ && NativeServices::Current().cloudStore == cloudListenedTo_)
    cloudListenedTo_->RemoveReadyListener(cloudReadyListener_);
  cloudListenedTo_ = nullptr;
}

void PlayerData::Load() {
  std::string language = GetString(profile_keys::kLanguageCode, "");
  if (language.empty()) language = LanguageCodeForSystem();
  Localization::Instance().SetLanguage(language);

  GameManager* gm = GameManager::instance();
  const std::vector<const CarDefinition*> noCars;
  const auto& cars = gm ? gm->validCarDef : noCars;
  if (!gm) Log::Error("No game manager: the profile loads no cars");
  Log::Info("Loading from " + std::to_string(cars.size()) + " definitions");
  unlockedCars.clear();
  for (const CarDefinition* car : cars) {
    if (!car) continue;
    const std::string& id = car->ID;
    const std::vector<std::string> noDefaults;
    const auto& defaults = gParams ? gParams->defaultUnlockedCarIDs : noDefaults;
    auto defaultPos = std::find(defaults.begin(), defaults.end(), id);
    if (HasKey(profile_keys::Car(id))) {
      Log::Info("Adding to unlocked cars " + id);
      unlockedCars.emplace_back(id);
    } else if (defaultPos != defaults.end()) {
      // Written before the record is built, because CarPlayerValues reads colour and position from
      // the profile in its constructor. The position is the index in the default list: the third
      // code gets anchor 2.
      SetString(profile_keys::Car(id), "OWNED");
      SetInt(profile_keys::CarColor(id), 0);
      SetInt(profile_keys::CarPosition(id), static_cast<std::int32_t>(defaultPos - defaults.begin()));
      unlockedCars.emplace_back(id);
    }
    totalChallenges += static_cast<std::int32_t>(car->challenges.size());
    for (const ChallengeDefinition* challenge : car->challenges) {
      float best = GetFloat(profile_keys::ChallengeBest(challenge->name), 0);
      // A challenge listed by several cars is scored and counted as completed once; the name check
      // skips the repeats.
      if (best > 0 && !challengeScores.count(challenge->name)) {
        challengeScores[challenge->name] = best;
        if (GetInt(profile_keys::ChallengeCompleted(challenge->name), 0) == 1) {
          completedChallenges += 1;
          challengeCompletion.push_back(challenge->name);
        }
      }
    }
  }
  totalPoints = GetInt(profile_keys::kPoints, 0);
  PopulateUnlockedItems();
  ApplyControlSettings(GetInt(profile_keys::kControlMode, 1));
  steeringWheelInputMult = GetFloat(profile_keys::kSteeringWheelSensi, 1.5f);
  minSteerAngleForGasDim = GetFloat(profile_keys::kMinSteerAngleForGasDim, 10);
  gasCoeffAtMaxSteerAngle = GetFloat(profile_keys::kGasCoeffAtMaxSteerAngle, 0.5f);
  loaded_ = true;
}

void PlayerData::ReloadFromCloud() {
  Log::Info("Reloading the profile with the cloud values");
  // Load adds to the counters and keeps scores already in the map. Without this clearing the
  // totals would double and the device's scores would hide the cloud's.
  challengeScores.clear();
  challengeCompletion.clear();
  completedChallenges = 0;
  totalChallenges = 0;
  Load();
  // Garage cars placed from the device-only load are rebuilt from the reloaded list.
  if (GameManager* gm = GameManager::instance(); gm && !gm->ownedCars.empty())
    gm->ResetAllCars(Localization::Instance());
}

void PlayerData::PopulateUnlockedItems() {
  unlockedItems.clear();
  unlockedColors.clear();
  if (!gParams) return;
  for (const Unlock& unlock : gParams->unlocks) {
    // Stops at the first threshold above the total, which relies on ascending order. With
    // thresholds 0, 100 and 300 and a total of 100, the first two entries unlock.
    if (unlock.totalPointsToUnlock > totalPoints) break;
    unlockedItems.push_back(unlock.unlockID);
    // Identifiers with an underscore, such as "Bonus_Car", are not paints and stay out of the
    // colour list.
    if (unlock.unlockID.find('_') == std::string::npos) unlockedColors.push_back(unlock.unlockID);
  }
}

bool PlayerData::IsIDUnlocked(const std::string& ID) const { return Contains(unlockedItems, ID); }

bool PlayerData::IsChallengeCompleted(const ChallengeDefinition& challenge) const {
  return Contains(challengeCompletion, challenge.name);
}

// Records a finished run. The best score is kept for a lost run too, but completion and points
// need a victory and are given once per challenge. A rejected score leaves by an early return, so
// nothing is saved or reported for it.
void PlayerData::AddChallengeScore(const ChallengeDefinition& challenge, float score, bool timeValue) {
  const std::string& name = challenge.name;
  Log::Info("Challenge ended, setting score " + FloatText(score) + " to challenge " + name);
  bool completedBefore = IsChallengeCompleted(challenge);
  // Checked first: a NaN passes every comparison below and could then never be beaten.
  if (!std::isfinite(score) || score < 0 || score > kLargestCredibleScore) {
    Log::Error("This score is not a possible result (" + FloatText(score) + "); ignore it.");
    return;
  }
  if (timeValue && score < kShortestCredibleTime) {
    Log::Error("This score is a time of under 30 seconds, it is either a bug or cheating; ignore it.");
    return;
  }
  // The best score, the completion and its points are written together: a crash between
  // them would leave a challenge completed without its points for good.
  PreferenceChanges changes;
  // A first score becomes its own best, so the comparison below, which accepts equality, counts it
  // as better. Equalling an old best counts as well.
  if (!challengeScores.count(name)) {
    Log::Info("Setting as new high score for this challenge");
    challengeScores[name] = score;
  }
  float best = challengeScores[name];
  bool better = challenge.higherScoreIsBetter ? score >= best : score <= best;
  bool won = RaceOutcome::playerVictory();
  if (better) {
    Log::Info("Setting as better score for this challenge");
    // Raised before the next line replaces the old best, so listeners can still read the score
    // being beaten, except on a first run, where the map already holds the new one.
    if (won) onHighScoreEvent.Invoke();
    challengeScores[name] = score;
  }
  changes.emplace_back(profile_keys::ChallengeBest(name), challengeScores[name]);
  const bool newlyCompleted = !completedBefore && won && !Contains(challengeCompletion, name);
  if (newlyCompleted) {
    challengeCompletion.push_back(name);
    Log::Info("Challenge newly completed !");
    // Must come before totalPoints goes into the batch, or the old total would be saved.
    CountPoints(challenge.pointsOnCompletion);
    changes.emplace_back(profile_keys::ChallengeCompleted(name), std::int32_t{1});
    changes.emplace_back(profile_keys::kPoints, totalPoints);
  }
  SetAll(changes);
  if (newlyCompleted) OfferBonusCar();
  if (const DeveloperSwitches* dev = DeveloperSwitches::Current(); dev && dev->AlwaysCreateGhost())
    onGhostRecordEvent.Invoke();
  // A run that did not improve the best is sent as well. Times go out in hundredths: 75.5 s
  // becomes 7550, while a top speed of 212.5 is cut to 212.
  if (GetInt(profile_keys::kLeaderboardPrivacy, 0) != 1)
    ReportScoreToLeaderboard(name + "_BE", timeValue ? score * 100 : score, RaceOutcome::run(name));
}

// Changes memory only; AddChallengeScore and AddPoints save the total themselves. The colour flag
// is set when the paint list grew and is not cleared here.
void PlayerData::CountPoints(std::int32_t amount) {
  std::size_t colorsBefore = unlockedColors.size();
  totalPoints += amount;
  completedChallenges += 1;
  PopulateUnlockedItems();
  if (unlockedColors.size() > colorsBefore) colorJustUnlocked = true;
}

void PlayerData::OfferBonusCar() {
  // Offered until it is placed: a full garage at the threshold must not lose the car.
  if (IsIDUnlocked(kBonusCarUnlock) && gParams && !HasKey(profile_keys::Car(gParams->bonusCarID))) UnlockBonusCar();
}

void PlayerData::AddPoints(std::int32_t amount) {
  CountPoints(amount);
  SetInt(profile_keys::kPoints, totalPoints);
  OfferBonusCar();
}

void PlayerData::UnlockBonusCar() {
  Log::Info("Bonus Car Unlocked");
  GameManager* gm = GameManager::instance();
  if (!gm || !gParams) {
    Log::Error("No game manager to place the bonus car");
    return;
  }
  gm->carScanned = gParams->bonusCarID;
  // Uses the anchor after those of the default cars: with three defaults on 0 to 2, the bonus car
  // takes 3.
  if (gm->ValidateCarScanned(static_cast<int>(gParams->defaultUnlockedCarIDs.size()))) {
    velisaJustUnlocked = true;
  } else {
    Log::Warning("The bonus car could not be placed; it is offered again with the next points");
    gm->carScanned = "";
  }
}

void PlayerData::HandleRemoteUpdate() {
  Log::Info("Remote Settings Updated");
  carUnlockDate.clear();
  // The country lives on the device, where its detection writes it; the account may still
  // hold a default copied up by older versions.
  const std::string suffix = profile_keys::UnlockDateSuffix(PlayerPrefs::GetString(profile_keys::kCountry, "BE"));
  for (const std::string& key : RemoteSettings::GetKeys()) {
    if (key.find(suffix) == std::string::npos) continue;
    // Keys are a car code followed by the country suffix, so cutting the suffix's length off the
    // end leaves the code.
    std::string code = key.substr(0, key.size() - suffix.size());
    std::string value = RemoteSettings::GetString(key);
    std::optional<DateTime> date = ParseUsDateTime(value);
    if (!date) {
      // The dates read so far stay; the rest waits for a corrected update.
      Log::Error("Remote date of " + key + " does not parse: \"" + value + "\"");
      return;
    }
    carUnlockDate[code] = *date;
  }
}

float PlayerData::GetChallengeScore() const {
  GameManager* gm = GameManager::instance();
  const ChallengeDefinition* challenge = gm ? gm->SelectedChallenge() : nullptr;
  if (!challenge) {
    Log::Error("No selected challenge");
    return -1;
  }
  return GetChallengeScore(*challenge, gm->SelectedCar());
}

// The car is only checked for presence; the score is looked up by challenge name and does not
// depend on which car it is. -1 stands for no score as well as for a missing car.
float PlayerData::GetChallengeScore(const ChallengeDefinition& challenge, const CarCusto* car) const {
  if (!car) {
    Log::Error("Null car");
    return -1;
  }
  if (!car->carDefRef) {
    Log::Error("Null car def");
    return -1;
  }
  auto it = challengeScores.find(challenge.name);
  return it == challengeScores.end() ? -1 : it->second;
}

// A race shows its time here, not the "WIN" of the challenge's own texts: 83.5 reads "1:23.50". A
// top speed of 212.46 reads "212.5 km/h".
std::string PlayerData::GetFormattedChallengeScore(const ChallengeDefinition& challenge, const CarCusto* car) const {
  float score = GetChallengeScore(challenge, car);
  switch (challenge.type) {
    case ChallengeType::RACE:
    case ChallengeType::TIME_ATTACK:
    case ChallengeType::DELIVERY: return TimeText(score);
    case ChallengeType::TOP_SPEED: return SpeedText(score, 1);
    case ChallengeType::TEST_DRIVE: return FloatText(score);
  }
  return FloatText(score);
}

void PlayerData::SetBrakeAssist(float newValue) { SetFloat(profile_keys::kBrakeAssist, newValue); }
void PlayerData::SetSteerAssist(float newValue) { SetFloat(profile_keys::kSteerAssist, newValue); }

void PlayerData::ReportScoreToLeaderboard(const std::string& leaderboardID, float score, const std::string& run) {
  Leaderboards* boards = NativeServices::Current().leaderboards;
  if (!boards) {
    Log::Warning("No leaderboards service: score for " + leaderboardID + " not reported");
    return;
  }
  std::int64_t value = TruncateToInteger(score);
  // Captures copies, so the reply can still be logged if it comes after this call has returned.
  boards->ReportScore(leaderboardID, value, run, [leaderboardID, value](const std::string& error) {
    if (error.empty()) {
      Log::Info("Request to report score to leaderboard with GID= " + leaderboardID + " finished successfully.");
      Log::Info("New score= " + std::to_string(value) + ".");
    } else {
      Log::Info("Request to report score to leaderboard with GID= " + leaderboardID + " failed.");
      Log::Info("Error= " + error + ".");
    }
  });
}

}  // namespace kestrova
