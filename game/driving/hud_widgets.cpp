/*
 * Keeps the race HUD's small displays current by polling: the Update methods read the player's
 * car, the managers or the settings and copy what they find into texts, images and transforms,
 * skipping what is not there. NeedleRotation also moves two HUD objects into its dial in Start and
 * hands them back in OnDestroy, so those two must stay paired.
 */
#include "game/driving/hud_widgets.h"

#include <algorithm>
#include <cmath>

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/race/race_sequence_manager.h"
#include "game/streaming/loading_pictures.h"
#include "game/track/race_track_manager.h"
#include "platform/vehicle.h"

namespace kestrova {

float NeedleRotation::AngleFor(float engineSpeed) const {
  const float span = maxEngineRotation - minEngineRotation;
  // Engine speeds outside the range hold the needle at its end, and an empty range rests it at
  // minAngle. With the default values 6000 gives t = 0.75 and an angle of 120 - 240 * 0.75 = -60.
  const float t = span != 0 ? std::clamp((engineSpeed - minEngineRotation) / span, 0.0f, 1.0f) : 0.0f;
  return minAngle + (maxAngle - minAngle) * t;
}

namespace {
// Moves `object` to the centre of `slot`, noting where it was.
NeedleRotation::Borrowed Borrow(GameObject& object, GameObject& slot) {
  ui::RectTransform& rect = ui::RectOf(object);
  Transform* home = object.transform().parent();
  NeedleRotation::Borrowed b{
      &object, home ? &home->gameObject() : nullptr, rect.anchorMin, rect.anchorMax, rect.pivot, rect.anchoredPosition};
  // The old layout has to be saved before this point, because the lines below overwrite it.
  object.transform().SetParent(&slot.transform(), false);
  rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect.pivot = {0.5f, 0.5f};
  rect.anchoredPosition = {};
  return b;
}

// Does nothing for an empty loan or when the old parent is being destroyed too. Clearing the
// record at the end makes a second call do nothing.
void GiveBack(NeedleRotation::Borrowed& b) {
  if (!b.object || !b.home || b.home->beingDestroyed()) return;
  b.object->transform().SetParent(&b.home->transform(), false);
  ui::RectTransform& rect = ui::RectOf(*b.object);
  rect.SetAnchors(b.anchorMin, b.anchorMax);
  rect.pivot = b.pivot;
  rect.anchoredPosition = b.position;
  b = {};
}
}  // namespace

void NeedleRotation::Start() {
  VehicleSettings& vs = VehicleSettings::Get();
  playerController = vs.activePlayerVehicle;
  if (UIDashboardDisplay* hud = UIDashboardDisplay::Find()) {
    if (!hud->KMHLabel.empty() && hud->KMHLabel[0] && KMHPos) {
      if (Transform* group = hud->KMHLabel[0]->transform().parent()) digits = Borrow(group->gameObject(), *KMHPos);
      for (const Ref<ui::Text>& digit : hud->KMHLabel)
        if (digit) digit->fontSize = speedSize;
    }
    if (hud->GearLabel && GearPos) {
      gear = Borrow(hud->GearLabel->gameObject(), *GearPos);
      hud->GearLabel->fontSize = gearSize;
    }
  }
  if (KMHtext) KMHtext->text = vs.units == VehicleSettings::Units::MPH ? "MPH" : "km/h";
}

void NeedleRotation::Update() {
  CarController* car = playerController.get();
  // With the car gone the whole dial goes, and OnDestroy then returns the borrowed labels. A dial
  // that finds no player car in Start ends the same way on its first Update.
  if (!car) {
    Destroy(&gameObject());
    return;
  }
  if (needle) needle->transform().SetLocalRotation(Quaternion::Euler(0, 0, AngleFor(car->engineRPM())));
  if (rpm) rpm->text = std::to_string(static_cast<int>(std::floor(car->engineRPM()))) + " rpm";
}

void NeedleRotation::OnDestroy() {
  GiveBack(digits);
  GiveBack(gear);
}

void HudEnabler::Update() {
  RaceSequenceManager* race = RaceSequenceManager::instance();
  const bool driving = race && race->current() == RaceSequence::DRIVE;
  for (const Ref<GameObject>& object : toDisable)
    if (object && object->activeSelf() != driving) object->SetActive(driving);
}

void MinimapCamera::Update() {
  RaceTrackManager* track = RaceTrackManager::instance();
  // Tried again every frame until the track and its picture are there, then latched by minimapSet.
  if (!minimapSet && minimapRenderer && track && !track->minimap.empty()) {
    minimapRenderer->sprite = PictureSprite(track->minimap);
    minimapSet = true;
  }
  RaceSequenceManager* race = RaceSequenceManager::instance();
  if (race && race->current() == RaceSequence::LOAD) return;
  if (!playerCar)
    if (CarController* car = VehicleSettings::Get().activePlayerVehicle.get()) playerCar = &car->gameObject();
  if (!playerCar) return;
  const Vector3 car = playerCar->transform().position();
  transform().SetPosition({car.x, transform().position().y, car.z});
  transform().SetRotation(Quaternion::Euler(90, playerCar->transform().eulerAngles().y, 0));
}

// Each bar needs another 19% of the scale: from 0 to 1 the thresholds are 0.19, 0.38, 0.57 and so
// on, so 0.6 lights bars 0, 1 and 2.
bool AssistanceGauge::Lit(int i, float value) const {
  return value >= scaleMin + (scaleMax - scaleMin) * 0.19f * static_cast<float>(i + 1);
}

void AssistanceGauge::Update() {
  if (valueName == "Sensitivity") {
    assistValue = VehicleSettings::Get().touchSensitivity;
  } else {
    PlayerData* profile = PlayerData::instance();
    assistValue = profile ? profile->GetFloat(valueName, 0) : 0;
  }
  const Color yellow{1, 0.85f, 0.1f, 1}, grey{0.45f, 0.45f, 0.45f, 1};
  for (std::size_t i = 0; i < gaugeBars.size(); ++i)
    if (gaugeBars[i]) gaugeBars[i]->color = Lit(static_cast<int>(i), assistValue) ? yellow : grey;
}

void CarBarUI::Update() {
  GameManager* gm = GameManager::instance();
  CarCusto* car = gm ? gm->SelectedCar() : nullptr;
  if (!car || !car->carDefRef) return;
  if (carName) carName->text = "MORLACK " + car->carDefRef->carNameText;
  if (carYear) carYear->text = car->carDefRef->yearText;
}

}  // namespace kestrova
