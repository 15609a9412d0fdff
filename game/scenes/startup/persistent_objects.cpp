/*
 * Builds the one object that carries the game's managers across scene changes, plus the fader's
 * canvas. The object stays inactive while components are added and wired, and is switched on last,
 * so none starts with half-filled fields. A second call returns the existing object and ignores
 * both arguments. The records must outlive the object, because the player data keeps a pointer
 * into them.
 */
#include "game/scenes/startup/persistent_objects.h"

#include "game/core/audio_manager.h"
#include "game/core/fader_manager.h"
#include "game/core/game_manager.h"
#include "game/core/loc_manager.h"
#include "game/core/player_data.h"
#include "game/online/geo_country.h"
#include "platform/audio.h"
#include "platform/localization.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
AudioClipPtr Clip(const char* name) { return AudioClip::Load(std::string("audio/") + name).clip; }

// Full-screen black below the panels and above everything, a white flash sheet and the
// loading caption, on a canvas of their own.
void BuildFaderOverlay(FaderManager& fader) {
  ui::Canvas* canvas = ui::CreateCanvas("Fader Canvas", kFaderCanvasOrder);
  // The canvas is an object of its own, not a child of the managers, so it has to be kept
  // separately.
  KeepAcrossScenes(canvas->gameObject());
  // Sheets start fully transparent and ignore taps, so the interface underneath stays usable while
  // no fade runs.
  auto sheet = [&](const char* name, Color color) {
    GameObject* object = ui::CreateUIObject(name, &canvas->gameObject());
    ui::RectOf(*object).Stretch();
    auto* image = object->AddComponent<ui::Image>();
    image->color = color;
    image->raycastTarget = false;
    return image;
  };
  // Creation order is drawing order: back, white, front, then the caption on top, readable even
  // over full black.
  fader.fadeImageBack = sheet("Fade Back", {0, 0, 0, 0});
  fader.whiteImage = sheet("White Flash", {1, 1, 1, 0});
  fader.fadeImageFront = sheet("Fade Front", {0, 0, 0, 0});
  GameObject* caption = ui::CreateUIObject("Loading Text", &canvas->gameObject());
  ui::RectOf(*caption).Stretch();
  auto* text = caption->AddComponent<ui::Text>();
  text->fontSize = 28;
  text->alignment = ui::TextAnchor::LowerRight;
  text->raycastTarget = false;
  fader.loadingText = text;
}
}  // namespace

GameObject& BuildPersistentObjects(const GameRecords& records, const std::function<void(GameObject&)>& addShares) {
  if (GameManager* existing = GameManager::instance()) return existing->gameObject();
  // Loaded only when no language is present yet, and before the LocManager is added.
  if (Localization::Instance().languages().empty()) Localization::Instance().LoadResource();
  GameObject* managers = GameObject::Create("Managers");
  managers->SetActive(false);
  auto* gm = managers->AddComponent<GameManager>();
  gm->validCarDef = records.CarList();
  auto* profile = managers->AddComponent<PlayerData>();
  profile->gParams = &records.globalParams;
  managers->AddComponent<LocManager>();

  auto* audio = managers->AddComponent<AudioManager>();
  audio->source = managers->AddComponent<AudioSource>();
  audio->validSound = Clip("ui_valid.wav");
  audio->backSound = Clip("ui_back.wav");
  audio->slideSound = Clip("ui_slide.wav");
  audio->flashSound = Clip("ui_flash.wav");
  audio->countdown = Clip("countdown_beep.wav");
  audio->go = Clip("countdown_go.wav");
  audio->musicAudioGroup = AudioMixer::Game().FindGroup("Music");
  audio->sfxAudioGroup = AudioMixer::Game().FindGroup("Effects");
  // The shared source plays through the effects group, so the effects volume governs it.
  audio->source->outputAudioMixerGroup = audio->sfxAudioGroup;

  auto* fader = managers->AddComponent<FaderManager>();
  BuildFaderOverlay(*fader);
  managers->AddComponent<GeoCountry>();
  // Runs after the built-in managers exist, so a share can find the game manager, and before
  // activation, so its components start with the rest. An empty function is skipped.
  if (addShares) addShares(*managers);
  KeepAcrossScenes(*managers);
  managers->SetActive(true);
  return *managers;
}

}  // namespace kestrova
