/*
 * Builds the leaderboard screen as a tree of objects and hands its parts to a LeaderboardManager,
 * which does the work from then on. BuildRow makes both the player's own row and, through the
 * prefab, the rows of the list, so SetScore finds the same parts in either. Buttons call the
 * manager through a Ref that is tested first. The close button and the challenges area are
 * returned without behaviour or content, for the caller to fill in.
 */
#include "game/online/leaderboard_panel.h"

#include "game/core/string_extensions.h"
#include "game/garage/ui_kit.h"
#include "game/online/leaderboard_entry.h"

namespace kestrova {

namespace {
using namespace garage_ui;

constexpr float kRowHeight = 46;
constexpr float kListWidth = 720;

std::string T(const char* key) { return StringExtensions::Localize(key); }

// One row: rank badge, alias, the race button (or the own run's state), the verified mark, value.
void BuildRow(GameObject& root) {
  ui::RectTransform& rt = ui::RectOf(root);
  // Anchor and pivot are both the top left corner, so the manager's offset of minus n - 1 row
  // heights measures straight down from the top of the content.
  rt.SetAnchors({0, 1}, {0, 1});
  rt.pivot = {0, 1};
  // Four less than the distance between rows, 42 of 46, which leaves a narrow gap below each row.
  rt.sizeDelta = {kListWidth, kRowHeight - 4};
  auto* entry = root.AddComponent<LeaderboardEntry>();
  entry->background = AddPanel(root, "card", entry->normalBgColor);
  GameObject* badge = Place(&root, "RankBg", {0, 0.5f}, {8, 0}, {64, kRowHeight - 12});
  entry->rankBg = AddPanel(*badge, "panel_light", entry->normalColor);
  entry->Rank = AddLabel(badge, "Rank", "", 20, ui::TextAnchor::MiddleCenter, entry->normalRankColor, 2);
  GameObject* name = Place(&root, "PlayerName", {0, 0.5f}, {88, 0}, {290, kRowHeight - 8});
  entry->PlayerName = AddText(*name, "", 22, ui::TextAnchor::MiddleLeft);
  GameObject* race = Place(&root, "Race", {0, 0.5f}, {386, 0}, {96, kRowHeight - 10});
  entry->raceButton = AddButton(*race, T("Leaderboard.Race"), 18, "button_accent");
  // Off until SetScore is given a verified score; the mark below follows the same rule.
  race->SetActive(false);
  // Placed at the same spot as the race button. ShowRunState hides the button when it shows a
  // state, so the two do not overlap.
  GameObject* state = Place(&root, "RunState", {0, 0.5f}, {386, 0}, {140, kRowHeight - 10});
  entry->runState = AddText(*state, "", 16, ui::TextAnchor::MiddleLeft, kMutedInk);
  state->SetActive(false);
  GameObject* mark = Place(&root, "Verified", {1, 0.5f}, {-196, 0}, {28, 28});
  // The icon is only a picture and must not catch taps.
  AddIcon(*mark, "icon_check", kAccent)->raycastTarget = false;
  entry->verifiedMark = mark;
  mark->SetActive(false);
  GameObject* score = Place(&root, "Score", {1, 0.5f}, {-16, 0}, {200, kRowHeight - 8});
  entry->Score = AddText(*score, "", 22, ui::TextAnchor::MiddleRight, kAccent, ui::FontStyle::Bold);
}

GameObject* Note(GameObject* parent, const char* name, const char* key, Vector2 anchor, Vector2 position) {
  GameObject* object = Place(parent, name, anchor, position, {kListWidth, 40});
  // The text is looked up once, when the note is built; the manager only shows or hides the
  // object.
  AddText(*object, T(key), 20, ui::TextAnchor::MiddleCenter, kMutedInk);
  object->SetActive(false);
  return object;
}

// A confirmation card over the screen with its own buttons.
GameObject* Card(GameObject* parent, const char* name, const char* titleKey, const char* textKey) {
  GameObject* cover = ui::CreateUIObject(name, parent);
  ui::RectOf(*cover).Stretch();
  cover->AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};
  GameObject* card = Place(cover, "Card", {0.5f, 0.5f}, {}, {620, 320});
  AddPanel(*card);
  GameObject* title = Place(card, "Title", {0.5f, 1}, {0, -20}, {560, 44});
  AddText(*title, T(titleKey), 28, ui::TextAnchor::MiddleCenter, kAccent, ui::FontStyle::Bold);
  GameObject* text = Place(card, "Text", {0.5f, 0.5f}, {0, 14}, {560, 150});
  ui::Text* body = AddText(*text, T(textKey), 21, ui::TextAnchor::MiddleCenter);
  // A long translation shrinks from size 21 down to 15 to fit the box.
  body->resizeTextForBestFit = true;
  body->resizeTextMinSize = 15;
  body->resizeTextMaxSize = 21;
  // The cover holds the card, so switching the cover off hides both.
  cover->SetActive(false);
  // Returns the inner card so that buttons can be placed on it. To show or hide the whole popup,
  // the caller goes to its parent, the cover.
  return card;
}

ui::Button* CardButton(GameObject* card, const char* name, const std::string& label, Vector2 anchor, Vector2 position,
                       const char* sprite = "button") {
  GameObject* object = Place(card, name, anchor, position, {250, 56});
  return AddButton(*object, label, 22, sprite);
}
}  // namespace

LeaderboardPanel BuildLeaderboardPanel(GameObject& parent) {
  LeaderboardPanel built;
  GameObject* screen = ui::CreateUIObject("LeaderBoardPanel", &parent);
  ui::RectOf(*screen).Stretch();
  screen->AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};  // the garage steps back behind it
  // Switched off before the manager is added, whose OnEnable reads the fields that are filled in
  // below.
  screen->SetActive(false);
  GameObject* sheet = Place(screen, "Sheet", {0.5f, 0.5f}, {}, {1200, 660});
  AddPanel(*sheet);
  auto* manager = screen->AddComponent<LeaderboardManager>();
  built.manager = manager;
  // The same constant sizes the rows in BuildRow, so the stacking distance and the row height stay
  // in step.
  manager->rowHeight = kRowHeight;

  GameObject* heading = Place(sheet, "Title", {0.5f, 1}, {0, -18}, {900, 50});
  manager->leaderBoardTitle = AddText(*heading, "", 32, ui::TextAnchor::MiddleCenter, kInk, ui::FontStyle::Bold);
  GameObject* close = Place(sheet, "Close", {1, 1}, {-16, -16}, {56, 56});
  built.closeButton = AddButton(*close, "X", 26);

  built.challenges = Place(sheet, "Challenges", {0, 0.5f}, {24, -20}, {380, 540});

  GameObject* list = Place(sheet, "List", {1, 0.5f}, {-40, -10}, {kListWidth, 560});
  GameObject* own = Place(list, "PlayerScore", {0.5f, 1}, {0, 0}, {kListWidth, kRowHeight});
  BuildRow(*own);
  // BuildRow anchors a row to the top left for the list. The own row stands alone at the top
  // centre, so its anchors and pivot are set again, and this must come after BuildRow.
  ui::RectOf(*own).SetAnchors({0.5f, 1}, {0.5f, 1});
  ui::RectOf(*own).pivot = {0.5f, 1};
  manager->playerScoreEntry = own->GetComponent<LeaderboardEntry>();
  own->SetActive(false);

  // Starts 12 below the space of the own row: -46 - 12 = -58.
  GameObject* view = Place(list, "Viewport", {0.5f, 1}, {0, -kRowHeight - 12}, {kListWidth, 400});
  view->AddComponent<ui::RectMask2D>();
  view->AddComponent<ui::Image>()->color = {0, 0, 0, 0.15f};
  GameObject* rows = ui::CreateUIObject("Entries", view);
  ui::RectTransform& content = ui::RectOf(*rows);
  content.SetAnchors({0, 1}, {0, 1});
  content.pivot = {0, 1};
  // Tall enough for a full list, 46 * 100 = 4600. The rows are placed by position, and nothing
  // here fits the height to the number that arrive.
  content.sizeDelta = {kListWidth, kRowHeight * LeaderboardManager::kTopCount};
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  scroll->content = &content;
  scroll->horizontal = false;
  scroll->movementType = ui::MovementType::Clamped;
  manager->entriesParent = rows;
  // Built by the same function as the own row, so each list row carries a LeaderboardEntry with
  // its parts filled in.
  manager->entryPrefab = Prefab("LeaderboardEntry", BuildRow);

  GameObject* waiting = Place(list, "Loading", {0.5f, 0.5f}, {0, -20}, {kListWidth, 60});
  auto* waitingText = AddText(*waiting, "", 22, ui::TextAnchor::MiddleCenter, kMutedInk);
  auto* localized = waiting->AddComponent<LocalizedText>();
  // Connects the localized text to its label: a new key set by the manager ends up here as words.
  // The Ref guards against a label that is already destroyed.
  localized->setText = [ref = Ref<ui::Text>(waitingText)](const std::string& text) {
    if (ref) ref->text = text;
  };
  manager->loadingText = localized;
  manager->loadingSprite = waiting;
  waiting->SetActive(false);

  // Shares the place of the own row at the top of the list; DisplayCenteredScores shows one or the
  // other.
  manager->noPlayerScore = Note(list, "NoPlayerScore", "Leaderboard.NoScoreYet", {0.5f, 1}, {0, 0});
  manager->playerScoreHidden = Note(list, "PlayerScoreHidden", "Leaderboard.ScoreHidden", {0.5f, 0}, {0, 70});

  GameObject* retry = Place(list, "Reconnect", {0.5f, 0}, {0, 120}, {320, 56});
  AddButton(*retry, T("Leaderboard.Reconnect"), 22, "button_accent");
  retry->SetActive(false);
  // Only this retry button is built. The manager's reconnectAndroid stays empty, which SetShown
  // accepts.
  manager->reconnectiOS = retry;
  Ref<LeaderboardManager> self(manager);
  retry->GetComponent<ui::Button>()->onClick.AddListener([self] {
    if (self) self->ReconnectGameServices();
  });

  GameObject* privacyRow = Place(list, "Privacy", {0, 0}, {0, 0}, {360, 56});
  ui::Button* privacy = AddButton(*privacyRow, T("Leaderboard.PrivacyToggle"), 20);
  privacy->onClick.AddListener([self] {
    // Goes through the version that asks first, so a tap does not reveal the score without the
    // popup.
    if (self) self->TentativeTogglePrivacy();
  });
  GameObject* tick = Place(privacyRow, "Checkmark", {0, 0.5f}, {10, 0}, {36, 36});
  AddIcon(*tick, "icon_check", kAccent);
  manager->checkmark = tick;

  GameObject* share = Place(list, "Share", {1, 0}, {-180, 0}, {170, 56});
  AddButton(*share, T("Leaderboard.Share"), 20)->onClick.AddListener([self] {
    if (self) self->ScreenshotAndShare();
  });
  GameObject* notice = Place(list, "PrivacyNotice", {1, 0}, {0, 0}, {170, 56});
  AddButton(*notice, T("Leaderboard.PrivacyNotice"), 18)->onClick.AddListener([self] {
    if (self) self->OpenPrivacyPolicy();
  });

  GameObject* confirm = Card(screen, "PrivacyPopup", "Leaderboard.Privacy.Title", "Leaderboard.Privacy.Text");
  // Card returns the inner card; the manager must switch its parent, the cover that darkens the
  // screen.
  manager->privacyPopup = &confirm->transform().parent()->gameObject();
  Ref<GameObject> confirmCover = manager->privacyPopup;
  // The one button of this popup that changes the setting: it closes the cover, then has the
  // manager store the choice and reload the list.
  CardButton(confirm, "Show", T("Leaderboard.Privacy.Show"), {1, 0}, {-24, 22}, "button_accent")
      ->onClick.AddListener([self, confirmCover] {
        if (confirmCover) confirmCover->SetActive(false);
        if (self) self->SetPrivacy(false);
      });
  // Closing is enough here, because TentativeTogglePrivacy opens this popup only while the score
  // is already hidden.
  CardButton(confirm, "Hide", T("Leaderboard.Privacy.Hide"), {0, 0}, {24, 22})->onClick.AddListener([confirmCover] {
    if (confirmCover) confirmCover->SetActive(false);
  });

  GameObject* first = Card(screen, "FirstTimePopup", "Leaderboard.FirstTime.Title", "Leaderboard.FirstTime.Text");
  manager->firstTimePopup = &first->transform().parent()->gameObject();
  Ref<GameObject> firstCover = manager->firstTimePopup;
  // Only closes the card; the hidden state that OnEnable chose stays in force.
  CardButton(first, "Ok", "OK", {0.5f, 0}, {0, 22}, "button_accent")->onClick.AddListener([firstCover] {
    if (firstCover) firstCover->SetActive(false);
  });
  return built;
}

}  // namespace kestrova
