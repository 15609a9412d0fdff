/*
 * Builds the loading screen and hands its parts to one Loading component, which drives them. The
 * background, the faint track picture and the minimap come first, then the challenge card with its
 * texts, and last the progress label, the start prompt and the picture lists. The canvas stays
 * inactive meanwhile, so Loading wakes with its fields set. Most texts are created empty; the
 * fixed captions are looked up once during the build.
 */
#include "game/scenes/loading/loading_scene.h"

#include <string>

#include "game/core/scene_names.h"
#include "game/garage/ui_kit.h"
#include "game/streaming/loading.h"
#include "game/streaming/loading_pictures.h"
#include "platform/localization.h"
#include "platform/scenes.h"

namespace kestrova {

namespace {
using garage_ui::AddText;
using garage_ui::Place;
using ui::TextAnchor;

// Per variant index (A, B, C, D, test drive) of one track; C reversed shares C's slot.
void VariantPictures(const std::string& prefix, std::vector<ui::SpritePtr>& backgrounds,
                     std::vector<ui::SpritePtr>& minimaps) {
  // Each variant adds one entry to both lists, so an index picks the same variant in either: index
  // 2 with prefix "Coast" is Coast_RaceTrackManagerC.png. The entries are appended, so the lists
  // have to come in empty and the order here must stay as it is.
  for (const char* variant :
       {"RaceTrackManagerA", "RaceTrackManagerB", "RaceTrackManagerC", "RaceTrackManagerD", "RaceTrackTestDrive"}) {
    const std::string name = prefix + "_" + variant + ".png";
    backgrounds.push_back(PictureSprite("tracks/pictures/" + name));
    minimaps.push_back(PictureSprite("ui/minimaps/" + name));
  }
}

void Build() {
  ui::Canvas* canvas = ui::CreateCanvas("LoadingCanvas", 30);
  GameObject* root = &canvas->gameObject();
  root->SetActive(false);
  auto* loading = root->AddComponent<Loading>();

  GameObject* back = ui::CreateUIObject("Background", root);
  ui::RectOf(*back).Stretch();
  back->AddComponent<ui::Image>()->color = {0.07f, 0.08f, 0.1f, 1};
  GameObject* picture = Place(root, "BGSprite", {0.72f, 0.5f}, {}, {640, 640});
  loading->BGSprite = picture->AddComponent<ui::Image>();
  loading->BGSprite->preserveAspect = true;
  // The picture is faint because the minimap shares its centre and is drawn over it.
  loading->BGSprite->color = {1, 1, 1, 0.35f};
  GameObject* map = Place(root, "Minimap", {0.72f, 0.5f}, {}, {420, 420});
  loading->minimap = map->AddComponent<ui::Image>();
  loading->minimap->preserveAspect = true;

  GameObject* card = Place(root, "ChallengeCard", {0, 0.5f}, {60, 20}, {560, 520});
  ui::RectOf(*card).pivot = {0, 0.5f};
  garage_ui::AddPanel(*card);
  GameObject* icon = Place(card, "ChallengeIcon", {0, 1}, {70, -70}, {80, 80});
  loading->challengeIcon = garage_ui::AddIcon(*icon, "icon_race");
  loading->versusSprite = garage_ui::Sprite("icon_race");
  loading->timeAttackSprite = garage_ui::Sprite("icon_time");
  loading->speedTrapSprite = garage_ui::Sprite("icon_speed");
  loading->transportSprite = garage_ui::Sprite("icon_delivery");
  auto text = [&](const char* name, Vector2 at, Vector2 size, int fontSize, TextAnchor align, Color colour,
                  ui::FontStyle style = ui::FontStyle::Normal) {
    GameObject* object = Place(card, name, {0, 1}, at, size);
    // With the pivot at the top left, the position is the text's own top left corner and right
    // edges are easy to check: 130 + 400 and 290 + 240 both end at 530 in a card 560 wide.
    ui::RectOf(*object).pivot = {0, 1};
    return AddText(*object, "", fontSize, align, colour, style);
  };
  loading->challengeName =
      text("ChallengeName", {130, -36}, {400, 44}, 30, TextAnchor::MiddleLeft, garage_ui::kInk, ui::FontStyle::Bold);
  loading->trackName = text("TrackName", {130, -82}, {400, 60}, 20, TextAnchor::UpperLeft, garage_ui::kMutedInk);
  loading->challengeDescription =
      text("ChallengeDescription", {30, -160}, {500, 120}, 22, TextAnchor::UpperLeft, garage_ui::kInk);
  GameObject* objective = Place(card, "Objective", {0, 1}, {30, -300}, {500, 40});
  ui::RectOf(*objective).pivot = {0, 1};
  // The caption and the target score are children of this row, so hiding the row removes both. The
  // best score lies outside it and is not affected.
  loading->toHideInTestDrive.emplace_back(objective);
  GameObject* targetTitle = Place(objective, "Title", {0, 0.5f}, {0, 0}, {240, 40});
  ui::RectOf(*targetTitle).pivot = {0, 0.5f};
  AddText(*targetTitle, Localization::Instance().Get("RacingHUD.TopLeft.Objective"), 22, TextAnchor::MiddleLeft,
          garage_ui::kMutedInk);
  GameObject* target = Place(objective, "TargetScore", {1, 0.5f}, {0, 0}, {240, 40});
  ui::RectOf(*target).pivot = {1, 0.5f};
  loading->targetScore = AddText(*target, "", 26, TextAnchor::MiddleRight, garage_ui::kAccent, ui::FontStyle::Bold);
  loading->bestScoreTitle =
      text("BestScoreTitle", {30, -350}, {240, 40}, 22, TextAnchor::MiddleLeft, garage_ui::kMutedInk);
  loading->bestScore =
      text("BestScore", {290, -350}, {240, 40}, 26, TextAnchor::MiddleRight, garage_ui::kInk, ui::FontStyle::Bold);

  GameObject* progress = Place(root, "Progress", {0.5f, 0}, {0, 70}, {600, 50});
  loading->progressLabel = AddText(*progress, "0 %", 30, TextAnchor::MiddleCenter, garage_ui::kInk);
  // The prompt takes the same place as the percentage, so the two would overlap if both were
  // shown.
  GameObject* prompt = Place(root, "PressToStart", {0.5f, 0}, {0, 70}, {800, 60});
  loading->pressToStart = AddText(*prompt, Localization::Instance().Get("Loading.TapToStart"), 34,
                                  TextAnchor::MiddleCenter, garage_ui::kAccent, ui::FontStyle::Bold);
  prompt->SetActive(false);  // shown once the load is done, never for the first frame

  VariantPictures("Circuit", loading->circuitSprites, loading->circuitMinimaps);
  VariantPictures("Coast", loading->coastSprites, loading->coastMinimaps);
  // Comes after the picture lists are filled, since this is the moment Loading wakes.
  root->SetActive(true);
}
}  // namespace

void RegisterLoadingScene(SceneManager& scenes) {
  // The builder is the second member of the definition; the first is left null.
  scenes.RegisterScene(std::string(scene_names::kLoading), SceneDefinition{nullptr, [](SceneBuild&) { Build(); }});
}

}  // namespace kestrova
