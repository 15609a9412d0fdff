/*
 * Builds the challenge selection overlay and keeps its small displays current. Building only
 * creates widgets, hands them to the ChallengeSelectionPanel and attaches click handlers that call
 * the GarageUIManager. The displays work by polling instead: each Update reads the selected car or
 * the chosen challenge index from the GameManager, so a choice made by mouse, keyboard or code
 * shows up without a notification. The overlay is left inactive and stored in the manager as the
 * last step.
 */
#include "game/scenes/garage/garage_cards.h"

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/garage/challenge_selection_panel.h"
#include "game/garage/garage_ui_manager.h"
#include "game/garage/ui_kit.h"
#include "platform/localization.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kestrova {

using namespace garage_ui;

namespace {
constexpr int kCards = 6;
// Three columns with gaps of 18 take 3 * 360 + 36 = 1116 units and two rows take 2 * 236 + 18 =
// 490, which fits the panel of 1180 by 650.
constexpr Vector2 kCardSize{360, 236};

// Track pictures by variant (A, B, C, D, test drive), dimmed to grey for locked cards.
ui::SpritePtr TrackPicture(const std::string& track, int variant, bool locked) {
  static const char* const kVariants[] = {"A", "B", "C", "D", "TestDrive"};
  // The sprite name is put together from track and variant: "Circuit" with 1 gives
  // "Circuit_RaceTrackManagerB", with 4 "Circuit_RaceTrackTestDrive". A track other than "Circuit"
  // gets the coast pictures. The variant must be 0 to 4, since it indexes the table unchecked.
  std::string name = track == "Circuit" ? "Circuit_RaceTrack" : "Coast_RaceTrack";
  name += variant == 4 ? "TestDrive" : std::string("Manager") + kVariants[variant];
  return garage_ui::TrackSprite(name, locked);
}

// The position in the result is the variant number, 0 to 4, so the order must stay that of
// TrackPicture.
std::vector<ui::SpritePtr> Pictures(const std::string& track, bool locked) {
  std::vector<ui::SpritePtr> out;
  for (int v = 0; v < 5; ++v) out.push_back(TrackPicture(track, v, locked));
  return out;
}

ChallengeButton* BuildCard(GameObject* grid, int i, GarageUIManager& screen) {
  // Cards fill the grid row by row: card 4 is in row 1, column 1, and its top left corner is at
  // (378, -254).
  const int row = i / 3, column = i % 3;
  GameObject* card = Place(grid, "Card" + std::to_string(i), {0, 1},
                           {column * (kCardSize.x + 18), -row * (kCardSize.y + 18)}, kCardSize);
  // Locked cards shrink about their middle.
  ui::RectTransform& rect = ui::RectOf(*card);
  rect.pivot = {0.5f, 0.5f};
  // Moving the pivot from the corner to the middle would shift the card, so half its size is added
  // back: card 4 goes from (378, -254) to (558, -372) and covers the same area as before.
  rect.anchoredPosition += Vector2{kCardSize.x / 2, -kCardSize.y / 2};
  AddPanel(*card, "card", Color::white());
  auto* cg = card->AddComponent<ui::CanvasGroup>();
  auto* button = card->AddComponent<ui::Button>();
  auto* c = card->AddComponent<ChallengeButton>();
  c->button = button;
  c->cg = cg;
  GameObject* picture = Place(card, "Track", {0.5f, 1}, {0, -8}, {kCardSize.x - 16, 112});
  c->trackImage = picture->AddComponent<ui::Image>();
  c->trackImage->raycastTarget = false;
  GameObject* icon = Place(card, "Icon", {0, 1}, {14, -14}, {44, 44});
  c->icon = AddIcon(*icon, "icon_race");
  c->icon->raycastTarget = false;
  GameObject* stamp = Place(card, "Stamp", {1, 1}, {-10, -10}, {64, 64});
  AddIcon(*stamp, "icon_stamp", Color::white())->raycastTarget = false;
  c->stamp = stamp;
  GameObject* name = Place(card, "Name", {0, 1}, {14, -124}, {kCardSize.x - 28, 30});
  c->challName = AddText(*name, "", 22, ui::TextAnchor::MiddleLeft, kInk, ui::FontStyle::Bold);
  GameObject* track = Place(card, "TrackName", {0, 1}, {14, -154}, {200, 44});
  c->trackName = AddText(*track, "", 15, ui::TextAnchor::UpperLeft, kMutedInk);
  GameObject* title = Place(card, "ObjectiveTitle", {1, 1}, {-14, -156}, {140, 20});
  c->objectiveTitle = AddText(*title, "", 14, ui::TextAnchor::MiddleRight, kMutedInk);
  GameObject* objective = Place(card, "Objective", {1, 1}, {-14, -178}, {150, 30});
  c->objective = AddText(*objective, "", 22, ui::TextAnchor::MiddleRight, kAccent, ui::FontStyle::Bold);
  // The frame is 10 units larger than the card both ways, so it stands out by 5 on each side.
  GameObject* mark = Place(card, "Chosen", {0.5f, 0.5f}, {}, kCardSize + Vector2{10, 10});
  AddPanel(*mark, "card_frame", kAccent)->raycastTarget = false;
  auto* marker = card->AddComponent<ChallengeCardMarker>();
  // The index has to be set here: its default of -1 would make this marker act as the start
  // button's.
  marker->index = i;
  marker->mark = mark;
  Ref<GarageUIManager> self(&screen);
  // The handler does not touch the frame. The marker shows it once the game manager's chosen index
  // equals this card's.
  button->onClick.AddListener([self, i] {
    if (!self) return;
    self->SelectChallenge(i);
    self->UISoundOK();
  });
  return c;
}
}  // namespace

void SelectedCarName::Update() {
  GameManager* gm = GameManager::instance();
  CarCusto* car = gm ? gm->SelectedCar() : nullptr;
  // With no manager, car or definition the last text stays as it was. Otherwise it is rebuilt on
  // each call, with two spaces between name and year.
  if (text && car && car->carDefRef) text->text = car->carDefRef->carNameText + "  " + car->carDefRef->yearText;
}

void ChallengeCardMarker::Update() {
  GameManager* gm = GameManager::instance();
  // -1 stands for no choice and also for no game manager. It equals no card's index, so the frames
  // go off and Start is disabled.
  const int chosen = gm ? gm->challengeSelectedIndex : -1;
  if (index < 0) {
    if (auto* button = gameObject().GetComponent<ui::Button>()) button->interactable = chosen >= 0;
    return;
  }
  // SetActive is called only when the state differs, so an unchanged choice costs one comparison a
  // frame.
  if (mark && mark->activeSelf() != (chosen == index)) mark->SetActive(chosen == index);
}

void BuildChallengeCards(GarageUIManager& screen, GameObject* canvas) {
  GameObject* overlay = ui::CreateUIObject("ChallengeSelection", canvas);
  ui::RectOf(*overlay).Stretch();
  overlay->AddComponent<ui::Image>()->color = {0.02f, 0.02f, 0.03f, 0.86f};
  GameObject* panel = Place(overlay, "Panel", {0.5f, 0.5f}, {}, {1180, 650});
  AddPanel(*panel);
  auto* selection = panel->AddComponent<ChallengeSelectionPanel>();
  GameObject* heading = Place(panel, "Heading", {0.5f, 1}, {0, -16}, {1000, 46});
  selection->carName = AddText(*heading, "", 28, ui::TextAnchor::MiddleCenter, kInk, ui::FontStyle::Bold);
  // The grid ends 74 + 490 = 564 units below the panel's top. Start begins at 650 - 16 - 60 = 574,
  // so a taller card or a larger gap would soon run into it.
  GameObject* grid = Place(panel, "Cards", {0.5f, 1}, {0, -74}, {3 * kCardSize.x + 36, 2 * kCardSize.y + 18});
  for (int i = 0; i < kCards; ++i) selection->challengeButtons.emplace_back(BuildCard(grid, i, screen));
  selection->unlockedSize = 1;
  selection->lockedSize = 0.94f;
  // The pictures are not loaded while building: the panel gets a function that fills its four
  // lists, five sprites for each track in its open and locked look. The parameter hides the outer
  // `panel`, which is the GameObject.
  selection->loadPictures = [](ChallengeSelectionPanel& panel) {
    panel.circuitBg = Pictures("Circuit", false);
    panel.coastBg = Pictures("Coast", false);
    panel.circuitBgLocked = Pictures("Circuit", true);
    panel.coastBgLocked = Pictures("Coast", true);
  };
  selection->versusSprite = Sprite("icon_race");
  selection->timeAttackSprite = Sprite("icon_time");
  selection->speedTrapSprite = Sprite("icon_speed");
  selection->transportSprite = Sprite("icon_delivery");

  Ref<GarageUIManager> self(&screen);
  GameObject* start = Place(panel, "Start", {0.5f, 0}, {0, 16}, {300, 60});
  ui::Button* startButton = AddButton(*start, "", 26, "button_accent");
  // The button gets an empty caption and this separate text, so that LocalizedText can set it from
  // a key.
  AddLabel(start, "Text", "", 26)->gameObject().AddComponent<LocalizedText>()->SetKey("ChallengeSelection.Start");
  startButton->onClick.AddListener([self] {
    if (self) self->StartTestDrive();
  });
  start->AddComponent<ChallengeCardMarker>()->index = -1;
  GameObject* close = Place(panel, "Close", {1, 1}, {-14, -14}, {54, 54});
  AddButton(*close, "", 20, "button_round")->onClick.AddListener([self] {
    if (!self) return;
    self->UISoundCancel();
    self->CloseChallengeSelection();
  });
  GameObject* cross = Place(close, "Icon", {0.5f, 0.5f}, {}, {30, 30});
  AddIcon(*cross, "icon_close")->raycastTarget = false;
  // Left and Right walk the cards (GarageKeys); Start is the default action once a card is
  // chosen, the first open card before. Choosing a card from the keyboard moves on to Start.
  ui::FocusGroup* menu = AddMenu(*overlay, startButton, false);
  for (const Ref<ChallengeButton>& card : selection->challengeButtons) {
    if (!card || !card->button) continue;
    menu->defaults.emplace_back(card->button.get());
    // This is a second listener beside the one from BuildCard. It moves the focus only while the
    // focus is shown, so a plain mouse click leaves it where it is.
    card->button->onClick.AddListener([startRef = Ref<GameObject>(start)] {
      ui::EventSystem* events = ui::EventSystem::current();
      if (events && startRef && events->focusShown()) events->SetSelectedGameObject(startRef.get());
    });
  }
  overlay->SetActive(false);
  screen.challengeSelecPanel = overlay;
}

}  // namespace kestrova
