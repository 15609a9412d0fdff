/*
 * Assembles the leaderboard and settings screens on one canvas and wires the buttons that open and
 * close them. The cards made here are registered twice, with the leaderboard's manager (their
 * borders) and with the ChallengeSelectionPanel on its column (the cards themselves), so a click
 * on a card reaches the manager with an index and a border. Click handlers hold Refs and test them
 * before use. Both screens are also stored in the GarageUIManager, so code that reads those two
 * fields has to run after this build.
 */
#include "game/scenes/garage/garage_boards.h"

#include <functional>

#include "game/core/game_manager.h"
#include "game/garage/challenge_selection_panel.h"
#include "game/garage/garage_ui_manager.h"
#include "game/garage/ui_kit.h"
#include "game/online/leaderboard_panel.h"
#include "game/startup/settings_panel.h"
#include "platform/ui.h"

namespace kestrova {

using namespace garage_ui;

namespace {
constexpr int kCards = 5;
constexpr Vector2 kCardSize{380, 98};

// A short card: type icon, name, track and section, completion stamp, and the border the
// leaderboard lights on the chosen one.
ChallengeButton* BoardCard(GameObject* column, int i, LeaderboardManager& board) {
  // Cards hang from the top of the column at a pitch of 108, the height of 98 plus a gap of 10:
  // card 0 is at y 0, card 4 at -432.
  GameObject* card = Place(column, "Card" + std::to_string(i), {0.5f, 1}, {0, -i * (kCardSize.y + 10)}, kCardSize);
  AddPanel(*card, "card", Color::white());
  auto* c = card->AddComponent<ChallengeButton>();
  c->cg = card->AddComponent<ui::CanvasGroup>();
  c->button = card->AddComponent<ui::Button>();
  GameObject* icon = Place(card, "Icon", {0, 0.5f}, {14, 0}, {48, 48});
  c->icon = AddIcon(*icon, "icon_race");
  c->icon->raycastTarget = false;
  GameObject* name = Place(card, "Name", {0, 1}, {76, -12}, {240, 30});
  c->challName = AddText(*name, "", 21, ui::TextAnchor::MiddleLeft, kInk, ui::FontStyle::Bold);
  GameObject* track = Place(card, "TrackName", {0, 1}, {76, -44}, {240, 44});
  c->trackName = AddText(*track, "", 14, ui::TextAnchor::UpperLeft, kMutedInk);
  GameObject* stamp = Place(card, "Stamp", {1, 0.5f}, {-12, 0}, {52, 52});
  AddIcon(*stamp, "icon_stamp", Color::white())->raycastTarget = false;
  c->stamp = stamp;
  GameObject* frame = Place(card, "Border", {0.5f, 0.5f}, {}, kCardSize + Vector2{8, 8});
  ui::Image* border = AddPanel(*frame, "card_frame", kAccent);
  border->raycastTarget = false;
  border->SetEnabled(false);
  // Appended as the cards are built, so the borders come in the same order as the card indices.
  board.challengeBorders.emplace_back(border);
  Ref<LeaderboardManager> boardRef(&board);
  Ref<ui::Image> borderRef(border);
  // The manager needs both calls: the index names the challenge, the border is the one belonging
  // to this card.
  c->button->onClick.AddListener([boardRef, borderRef, i] {
    if (!boardRef) return;
    boardRef->SelectChallenge(i);
    boardRef->SelectChall(borderRef.get());
  });
  return c;
}

// A round button with an icon in the side column.
void SideButton(GameObject* buttons, const std::string& name, float y, const std::string& icon,
                std::function<void()> onClick) {
  GameObject* object = Place(buttons, name, {1, 1}, {-16, y}, {60, 60});
  AddButton(*object, "", 20, "button_round")->onClick.AddListener(std::move(onClick));
  GameObject* glyph = Place(object, "Icon", {0.5f, 0.5f}, {}, {34, 34});
  AddIcon(*glyph, icon)->raycastTarget = false;
}
}  // namespace

void BuildLeaderboardAndSettings(GarageUIManager& screen, GameObject* canvas, GameObject* buttons, float top) {
  LeaderboardPanel board = BuildLeaderboardPanel(*canvas);
  GameObject* boardScreen = &board.manager->gameObject();
  auto* cards = board.challenges->AddComponent<ChallengeSelectionPanel>();
  // BoardCard adds a border to the manager on each pass, so this loop fills two lists in step.
  for (int i = 0; i < kCards; ++i) cards->challengeButtons.emplace_back(BoardCard(board.challenges, i, *board.manager));
  cards->versusSprite = Sprite("icon_race");
  cards->timeAttackSprite = Sprite("icon_time");
  cards->speedTrapSprite = Sprite("icon_speed");
  cards->transportSprite = Sprite("icon_delivery");
  screen.LeaderBoardPanel = boardScreen;
  AddMenu(*boardScreen, board.closeButton);
  Ref<GameObject> boardRef(boardScreen);
  board.closeButton->onClick.AddListener([boardRef] {
    if (boardRef) boardRef->SetActive(false);
  });

  SettingsPanel settings = BuildSettingsPanel(*canvas);
  screen.settingsCanvas = settings.root;
  AddMenu(*settings.root, settings.closeButton);
  Ref<GameObject> settingsRef(settings.root);
  settings.closeButton->onClick.AddListener([settingsRef] {
    if (settingsRef) settingsRef->SetActive(false);
  });

  Ref<GarageUIManager> self(&screen);
  SideButton(buttons, "LeaderboardButton", top, "icon_trophy", [self, boardRef] {
    // If either object is gone the click does nothing. Without a selected car the sound still
    // plays, but this handler does not activate the panel.
    if (!self || !boardRef) return;
    self->OpenLeaderBoard();
    // Only with a car: the board is that car's.
    if (self->LeaderBoardPanel && GameManager::instance() && GameManager::instance()->SelectedCar())
      boardRef->SetActive(true);
    self->UISoundOK();
  });
  // The step of 68 is a 60-unit button plus a gap of 8. With the garage's top of -526 this button
  // starts at -594 and ends at -654, inside the canvas's minimum height of 680.
  SideButton(buttons, "SettingsButton", top - 68, "icon_settings", [self, settingsRef] {
    if (settingsRef) settingsRef->SetActive(true);
    if (self) self->UISoundOK();
  });
}

}  // namespace kestrova
