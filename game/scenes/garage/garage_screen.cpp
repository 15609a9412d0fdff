/*
 * Builds the whole garage interface in code and connects it to one GarageUIManager, which it
 * returns. The helpers at the top make labelled and icon buttons; the Build functions each make
 * one region, store its widgets in the manager's fields and attach handlers that call back into
 * the manager through a Ref. The root canvas stays inactive until the end, so the manager wakes
 * with its fields filled. Order matters: help and history exist before the buttons that open them,
 * and the key handler is given its pages after they are built.
 */
#include "game/scenes/garage/garage_screen.h"

#include <functional>

#include "game/core/game_manager.h"
#include "game/core/string_extensions.h"
#include "game/garage/challenge_selection_panel.h"
#include "game/garage/color_picker.h"
#include "game/garage/garage_keys.h"
#include "game/garage/garage_pages.h"
#include "game/garage/garage_ui_manager.h"
#include "game/garage/sliding_panel.h"
#include "game/garage/touch_only.h"
#include "game/garage/ui_kit.h"
#include "game/scenes/garage/garage_boards.h"
#include "game/scenes/garage/garage_cards.h"
#include "platform/localization.h"
#include "platform/ui.h"

namespace kestrova {

using namespace garage_ui;

namespace {
constexpr int kPaintButtons = 15;
// Both canvases, the garage's and photo mode's, take this as their minimum size, so layout numbers
// in this code can be checked against 1200 by 680.
constexpr Vector2 kGarageLayoutSize{1200, 680};

// A text whose key follows the language.
ui::Text* Localized(GameObject* parent, const std::string& name, const std::string& key, int size,
                    ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter, Color color = kInk, float margin = 6) {
  // The label starts empty because its text comes from the key set on the LocalizedText beside it.
  ui::Text* text = AddLabel(parent, name, "", size, alignment, color, margin);
  text->gameObject().AddComponent<LocalizedText>()->SetKey(key);
  return text;
}

ui::Button* Action(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                   const std::string& labelKey, std::function<void()> onClick, const std::string& sprite = "button",
                   int fontSize = 22) {
  GameObject* object = Place(parent, name, anchor, position, size);
  ui::Button* button = AddButton(*object, "", fontSize, sprite);
  // An empty key means that the caller adds the label itself, either because it needs a pointer to
  // the text (the challenges button) or because the text is fixed (the "OK" buttons).
  if (!labelKey.empty()) Localized(object, "Text", labelKey, fontSize, ui::TextAnchor::MiddleCenter, kInk, 4);
  button->onClick.AddListener(std::move(onClick));
  return button;
}

// A round button with an icon (its tooltip-free label is the icon itself).
ui::Button* IconAction(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 position,
                       const std::string& icon, std::function<void()> onClick) {
  GameObject* object = Place(parent, name, anchor, position, {60, 60});
  ui::Button* button = AddButton(*object, "", 20, "button_round");
  GameObject* glyph = Place(object, "Icon", {0.5f, 0.5f}, {}, {34, 34});
  AddIcon(*glyph, icon)->raycastTarget = false;
  button->onClick.AddListener(std::move(onClick));
  return button;
}

// A counter: caption, value "12" and total "/30" side by side, a gauge under them.
struct Counter {
  // Pointers to widgets that belong to the strip. The struct only carries them from AddCounter to
  // the manager's fields.
  ui::Text* value;
  ui::Text* total;
  // The coloured fill, not the track behind it.
  ui::Image* gauge;
};
Counter AddCounter(GameObject* strip, const std::string& name, float x, const std::string& captionKey) {
  GameObject* block = Place(strip, name, {0, 0.5f}, {x, 0}, {150, 70});
  ui::Text* caption = Localized(block, "Caption", captionKey, 15, ui::TextAnchor::UpperLeft, kMutedInk, 2);
  caption->rectTransform().sizeDelta = {-4, -4};
  GameObject* valueObject = Place(block, "Value", {0, 0.5f}, {2, 2}, {80, 30});
  ui::Text* value = AddText(*valueObject, "0", 24, ui::TextAnchor::MiddleLeft, kInk, ui::FontStyle::Bold);
  GameObject* totalObject = Place(block, "Total", {0, 0.5f}, {84, 0}, {64, 26});
  ui::Text* total = AddText(*totalObject, "", 18, ui::TextAnchor::MiddleLeft, kMutedInk);
  GameObject* track = Place(block, "Gauge", {0, 0}, {2, 4}, {100, 8});
  AddPanel(*track, "gauge", Color::white())->raycastTarget = false;
  // The fill starts with width 0 on a track 100 units wide, so the gauge reads empty until its
  // width is set. It is anchored at the left end and grows to the right.
  GameObject* fill = Place(track, "Fill", {0, 0}, {}, {0, 8});
  ui::Image* gauge = AddPanel(*fill, "gauge_fill", Color::white());
  gauge->raycastTarget = false;
  return {value, total, gauge};
}

void BuildTopBar(GarageUIManager& m, GameObject* carUI) {
  // The player's name.
  GameObject* nameBlock = Place(carUI, "NameBlock", {0, 1}, {16, -16}, {330, 84});
  AddPanel(*nameBlock);
  Localized(nameBlock, "Caption", "GarageUI.PlayerName", 15, ui::TextAnchor::UpperLeft, kMutedInk, 10);
  GameObject* field = Place(nameBlock, "PlayerName", {0.5f, 0}, {0, 10}, {306, 40});
  AddPanel(*field, "field", Color::white());
  auto* input = field->AddComponent<ui::InputField>();
  input->contentType = ui::ContentType::Standard;
  input->textComponent = AddLabel(field, "Text", "", 20, ui::TextAnchor::MiddleLeft, kInk, 10);
  m.playerNameField = input;
  // The name block has no separate button: the input field's own object serves as the one for
  // changing the name.
  m.nameChangeButton = field;
  GameObject* message = Place(carUI, "NameMessage", {0, 1}, {20, -104}, {420, 24});
  // Empty and reddish: a line under the name block for messages about the name.
  m.nameMessage = AddText(*message, "", 15, ui::TextAnchor::MiddleLeft, {1, 0.45f, 0.4f, 1});

  // Progress: cars, paints, challenges.
  GameObject* strip = Place(carUI, "Progress", {0.5f, 1}, {20, -16}, {500, 84});
  AddPanel(*strip);
  // Blocks are 150 wide and placed every 160 units, so the third one, at 338, ends at 488 inside
  // the strip of 500.
  Counter cars = AddCounter(strip, "Cars", 18, "GarageUI.Garage");
  Counter paints = AddCounter(strip, "Paints", 178, "GarageUI.Colors");
  Counter challenges = AddCounter(strip, "Challenges", 338, "GarageUI.Challenges");
  m.carOwned = cars.value;
  // This value carries a word as well as the number, so it gets 140 units where the other counters
  // have 80.
  m.carOwned->rectTransform().sizeDelta = {140, 30};
  m.totalAnchors = cars.total;
  m.totalAnchors->rectTransform().anchoredPosition = {112, 0};
  m.carOwnedGauge = cars.gauge;
  m.colorsUnlocked = paints.value;
  m.totalColors = paints.total;
  m.colorsProgressGauge = paints.gauge;
  m.challengesUnlocked = challenges.value;
  m.totalChallenges = challenges.total;
  m.challengesProgressGauge = challenges.gauge;
  // The car counter reads "Garage: 3", so its caption would say the same twice.
  cars.value->rectTransform().anchoredPosition = {2, 10};
  cars.value->fontSize = 20;
  cars.total->rectTransform().anchoredPosition = {112, 10};
  // The path repeats the names given in AddCounter and in the call for the cars. Renaming either
  // one means changing it here too.
  strip->transform().Find("Cars/Caption")->gameObject().SetActive(false);

  GameObject* points = Place(carUI, "Points", {1, 1}, {-16, -16}, {190, 84});
  AddPanel(*points);
  Localized(points, "Caption", "GarageUI.Points", 15, ui::TextAnchor::UpperLeft, kMutedInk, 10);
  GameObject* value = Place(points, "Value", {0.5f, 0}, {0, 8}, {170, 44});
  m.pointsTotal = AddText(*value, "0", 32, ui::TextAnchor::MiddleRight, kAccent, ui::FontStyle::Bold);
}

void BuildSideButtons(GarageUIManager& m, GameObject* carUI, GameObject* help) {
  Ref<GarageUIManager> self(&m);
  // Turns a manager method without arguments into a click handler. The handler keeps a Ref and the
  // method pointer, and does nothing once the manager is gone.
  auto call = [self](void (GarageUIManager::*op)()) {
    return [self, op] {
      if (self) ((*self).*op)();
    };
  };
  // The points block above ends at 16 + 84 = 100, so the column starts 18 units below it.
  float y = -118;
  // Six buttons follow at steps of 68, from -118 to -458. BuildGarageScreen counts them when it
  // places the next two at -118 - 6 * 68 = -526, so adding or removing one here means changing
  // that 6.
  IconAction(carUI, "ScanButton", {1, 1}, {-16, y}, "icon_scan", call(&GarageUIManager::LaunchScan));
  // Help is opened directly and not through a manager method, so the handler plays the confirming
  // sound itself.
  IconAction(carUI, "HelpButton", {1, 1}, {-16, y - 68}, "icon_help", [self, help = Ref<GameObject>(help)] {
    if (help) help->SetActive(true);
    if (self) self->UISoundOK();
  });
  IconAction(carUI, "PhotoButton", {1, 1}, {-16, y - 136}, "icon_camera", call(&GarageUIManager::PhotoMode));
  IconAction(carUI, "ShareButton", {1, 1}, {-16, y - 204}, "icon_share", call(&GarageUIManager::ScreenshotAndShare));
  IconAction(carUI, "SponsorButton", {1, 1}, {-16, y - 272}, "icon_web", call(&GarageUIManager::OpenWebPage));
  IconAction(carUI, "RecentreButton", {1, 1}, {-16, y - 340}, "icon_target", call(&GarageUIManager::ResetCameraTarget));
}

GameObject* BuildCarInfo(GarageUIManager& m, GameObject* carUI, GameObject* history) {
  GameObject* panel = Place(carUI, "CarInfoPanel", {0, 0.5f}, {16, 10}, {330, 210});
  AddPanel(*panel);
  GameObject* name = Place(panel, "CarName", {0.5f, 1}, {0, -14}, {300, 40});
  m.carInfoNameText = AddText(*name, "", 28, ui::TextAnchor::MiddleLeft, kInk, ui::FontStyle::Bold);
  GameObject* info = Place(panel, "CarInfo", {0.5f, 1}, {0, -60}, {300, 86});
  m.carInfoPanelText = AddText(*info, "", 17, ui::TextAnchor::UpperLeft, kMutedInk);
  Ref<GameObject> historyRef(history);
  // The page is built before this panel and passed in. The button only shows it; CarHistoryPanel
  // takes care of the content.
  Action(panel, "HistoryButton", {0.5f, 0}, {0, 14}, {300, 46}, "GarageUI.History", [historyRef] {
    if (historyRef) historyRef->SetActive(true);
  });
  m.carInfoPanel = panel;
  return panel;
}

void BuildColours(GarageUIManager& m, GameObject* carUI) {
  // The panel slides in from the right edge; its tab stays on screen.
  GameObject* holder = Place(carUI, "ColorsPanel", {1, 0.5f}, {0, -40}, {360, 250});
  GameObject* sliding = Place(holder, "Slide", {1, 0.5f}, {0, 0}, {360, 250});
  auto* slide = sliding->AddComponent<SlidingPanel>();
  // Taken as offsets from the right edge, 296 leaves 360 - 296 = 64 units in view, enough for the
  // tab of 56. The open position of -90 keeps clear of the side column, which reaches 16 + 60 = 76
  // units in.
  slide->closedXpos = 296;
  slide->openXpos = -90;
  slide->openTime = 0.3f;
  GameObject* body = Place(sliding, "Body", {1, 0.5f}, {0, 0}, {300, 250});
  AddPanel(*body);
  // When closed, the body's left edge would still be 4 units inside the screen (300 - 296), so the
  // body is hidden as well as moved.
  slide->toHideWhenClosed = {body};
  Localized(body, "Title", "GarageUI.Colors", 20, ui::TextAnchor::UpperLeft, kInk, 12);
  for (int i = 0; i < kPaintButtons; ++i) {
    // Fifteen swatches make three rows of five. Swatch 7 is in row 1, column 2, at x = 16 + 2 * 54
    // = 124 and y = -48 - 64 = -112.
    int row = i / 5, column = i % 5;
    GameObject* swatch =
        Place(body, "Paint" + std::to_string(i), {0, 1}, {16 + column * 54.0f, -48 - row * 64.0f}, {48, 48});
    AddButton(*swatch, "", 14, "swatch_ring");
    GameObject* colour = Place(swatch, "Colour", {0.5f, 0.5f}, {}, {36, 36});
    // The chip is white so that a paint colour can be applied to it as a tint; the sheen is a
    // separate layer above it.
    ui::Image* chip = AddIcon(*colour, "swatch", Color::white());
    chip->raycastTarget = false;
    GameObject* sheen = Place(swatch, "Sheen", {0.5f, 0.5f}, {}, {36, 36});
    AddIcon(*sheen, "swatch_sheen", {1, 1, 1, 0.6f})->raycastTarget = false;
    GameObject* highlight = Place(swatch, "Highlight", {0.5f, 0.5f}, {}, {54, 54});
    ui::Image* glow = AddIcon(*highlight, "swatch_glow", kAccent);
    glow->raycastTarget = false;
    // The glow stays active but fully transparent. Its accent colour is kept, so raising the alpha
    // is enough to show it.
    glow->color.a = 0;
    GameObject* lock = Place(swatch, "Lock", {0.5f, 0.5f}, {}, {36, 36});
    AddIcon(*lock, "icon_lock", Color::white())->raycastTarget = false;
    // The price hangs 14 units below the swatch, in the 16 units that the row step of 64 leaves
    // under a height of 48.
    GameObject* priceObject = Place(swatch, "Price", {0.5f, 0}, {0, -14}, {60, 16});
    ui::Text* price = AddText(*priceObject, "", 12, ui::TextAnchor::MiddleCenter, kMutedInk);
    auto* picker = swatch->AddComponent<ColorPicker>();
    // The index ties the swatch to a paint. The fields after it hand over the layers made above,
    // so the picker can change them without searching by name.
    picker->colorIndex = i;
    picker->color = chip;
    picker->effect = sheen;
    picker->locked = lock;
    picker->price = price;
    picker->highlight = glow;
  }
  // The tab toggles the panel.
  GameObject* tab = Place(sliding, "Tab", {0, 0.5f}, {0, 0}, {56, 120});
  // The tab is a child of the sliding object and not of the body, so it moves with the panel but
  // is still there to click when the body is hidden.
  ui::Button* toggle = AddButton(*tab, "", 14, "tab");
  GameObject* arrow = Place(tab, "Arrow", {0.5f, 0.5f}, {}, {28, 28});
  AddIcon(*arrow, "icon_arrow")->raycastTarget = false;
  slide->arrow = arrow;
  Ref<SlidingPanel> slideRef(slide);
  Ref<GarageUIManager> self(&m);
  toggle->onClick.AddListener([slideRef, self] {
    if (slideRef) slideRef->TogglePanel();
    if (self) self->UISoundSlide();
  });
  // The manager gets the outer holder, so showing or hiding the panel does not disturb the slide
  // position of the object inside it.
  m.colorsPanel = holder;
}

void BuildBottom(GarageUIManager& m, GameObject* carUI) {
  Ref<GarageUIManager> self(&m);
  GameObject* bar = Place(carUI, "CarBar", {0.5f, 0}, {0, 18}, {440, 60});
  AddPanel(*bar);
  GameObject* carName = Place(bar, "CarName", {0.5f, 0.5f}, {}, {420, 50});
  auto* barName = AddText(*carName, "", 26, ui::TextAnchor::MiddleCenter, kInk, ui::FontStyle::Bold);
  // The bar's text is not set from here: SelectedCarName refreshes it in its own Update.
  bar->AddComponent<SelectedCarName>()->text = barName;
  m.carBar = bar;
  // The bar reaches 220 units to each side of the middle. The arrows, 60 wide and centred at 270,
  // start at 240, which leaves a gap of 20.
  IconAction(carUI, "LeftButton", {0.5f, 0}, {-270, 18}, "icon_left", [self] {
    if (self) self->GoToLeftCar();
  });
  IconAction(carUI, "RightButton", {0.5f, 0}, {270, 18}, "icon_right", [self] {
    if (self) self->GoToRightCar();
  });
  // No key is passed because the label is made below, where its pointer can be given to the
  // ChallengeSelectButton.
  ui::Button* open = Action(
      carUI, "ChallengesButton", {0.5f, 0}, {0, 92}, {320, 62}, "",
      [self] {
        if (self) self->OpenChallengeSelection();
      },
      "button_accent", 26);
  auto* opener = open->gameObject().AddComponent<ChallengeSelectButton>();
  opener->challengeText = Localized(&open->gameObject(), "Text", "GarageUI.Challenges", 26);
  GameObject* hint = Place(carUI, "SelectCarHint", {0.5f, 0}, {0, 100}, {520, 40});
  Localized(hint, "Text", "GarageUI.SelectCar", 22, ui::TextAnchor::MiddleCenter, kMutedInk);
  // The hint stands almost where the button does (y 100 against 92), and the same component gets
  // both texts.
  opener->carSelectText = hint;
  m.challengeSelecButton = &open->gameObject();
  // Left and Right walk the carousel here (GarageKeys); Enter opens the challenges.
  AddMenu(*carUI, open, false);
}

// A dimmed layer over the whole canvas to hold a page. It is returned active; the callers fill it
// and then hide it.
GameObject* Overlay(GameObject* canvas, const std::string& name) {
  GameObject* overlay = ui::CreateUIObject(name, canvas);
  ui::RectOf(*overlay).Stretch();
  overlay->AddComponent<ui::Image>()->color = {0, 0, 0, 0.5f};
  return overlay;
}

void BuildInfoPopups(GarageUIManager& m, GameObject* canvas) {
  GameObject* info = Overlay(canvas, "InfoPopup");
  GameObject* card = Place(info, "Card", {0.5f, 0.5f}, {}, {600, 300});
  AddPanel(*card);
  GameObject* title = Place(card, "Title", {0.5f, 1}, {0, -18}, {560, 44});
  AddText(*title, "", 28, ui::TextAnchor::MiddleCenter, kAccent, ui::FontStyle::Bold);
  // The manager gets the LocalizedText and not the plain text, so title and message are chosen by
  // key and follow the language.
  m.infoPopupTitle = title->AddComponent<LocalizedText>();
  GameObject* body = Place(card, "Text", {0.5f, 0.5f}, {0, 6}, {540, 140});
  AddText(*body, "", 20, ui::TextAnchor::MiddleCenter);
  m.infoPopupText = body->AddComponent<LocalizedText>();
  Ref<GameObject> infoRef(info);
  ui::Button* ok = Action(
      card, "OK", {0.5f, 0}, {0, 18}, {200, 54}, "",
      [infoRef] {
        if (infoRef) infoRef->SetActive(false);
      },
      "button_accent");
  AddLabel(&ok->gameObject(), "Text", "OK", 22);
  AddMenu(*info, ok);
  info->SetActive(false);
  m.infoPopup = info;

  // This pop-up is placed straight on the canvas without an overlay, so the garage behind it is
  // not dimmed. At 120 units down it clears the top bar, which ends at 100.
  GameObject* unlocked = Place(canvas, "ColorsUnlockedPopup", {0.5f, 1}, {0, -120}, {600, 150});
  AddPanel(*unlocked, "panel_light");
  GameObject* text = Place(unlocked, "Text", {0.5f, 1}, {0, -12}, {560, 74});
  // A plain text, unlike the pop-up above: whoever fills it supplies the finished wording and not
  // a key.
  m.colorsUnlockedText = AddText(*text, "", 20, ui::TextAnchor::MiddleCenter);
  Ref<GameObject> unlockedRef(unlocked);
  ui::Button* close = Action(
      unlocked, "OK", {0.5f, 0}, {0, 12}, {180, 48}, "",
      [unlockedRef] {
        if (unlockedRef) unlockedRef->SetActive(false);
      },
      "button_accent");
  AddLabel(&close->gameObject(), "Text", "OK", 22);
  AddMenu(*unlocked, close);
  unlocked->SetActive(false);
  m.colorsUnlockedPopup = unlocked;
}

GameObject* BuildHelp(GameObject* canvas) {
  GameObject* help = Overlay(canvas, "HelpCanvas");
  GameObject* card = Place(help, "Card", {0.5f, 0.5f}, {}, {780, 470});
  AddPanel(*card);
  auto* pages = card->AddComponent<HelpPanel>();
  GameObject* title = Place(card, "Title", {0.5f, 1}, {0, -20}, {700, 48});
  pages->title = AddText(*title, "", 30, ui::TextAnchor::MiddleCenter, kAccent, ui::FontStyle::Bold);
  GameObject* text = Place(card, "Text", {0.5f, 0.5f}, {0, 10}, {700, 300});
  pages->mainText = AddText(*text, "", 21, ui::TextAnchor::UpperLeft);
  Ref<HelpPanel> pagesRef(pages);
  Ref<GameObject> helpRef(help);
  IconAction(card, "Previous", {0, 0}, {20, 18}, "icon_left", [pagesRef] {
    if (pagesRef) pagesRef->PreviousPage();
  });
  // Next is kept because it becomes the menu's default button below, so confirming turns the page
  // and does not close the help.
  ui::Button* next = IconAction(card, "Next", {1, 0}, {-20, 18}, "icon_right", [pagesRef] {
    if (pagesRef) pagesRef->NextPage();
  });
  IconAction(card, "Close", {1, 1}, {-14, -14}, "icon_close", [helpRef] {
    if (helpRef) helpRef->SetActive(false);
  });
  AddMenu(*help, next);
  help->SetActive(false);
  return help;
}

GameObject* BuildHistory(GarageUIManager& m, GameObject* canvas) {
  GameObject* history = Overlay(canvas, "HistoryCanvas");
  GameObject* card = Place(history, "Card", {0.5f, 0.5f}, {}, {940, 520});
  AddPanel(*card);
  auto* page = card->AddComponent<CarHistoryPanel>();
  // The page is given the manager directly, as the help page needs none.
  page->uiManager = &m;
  GameObject* name = Place(card, "CarName", {0.5f, 1}, {0, -20}, {860, 48});
  page->carName = AddText(*name, "", 30, ui::TextAnchor::MiddleCenter, kAccent, ui::FontStyle::Bold);
  // The left column runs from 40 to 420. The text on the right is 440 wide and starts at 940 - 40
  // - 440 = 460, so 40 units separate them.
  GameObject* side = Place(card, "CarSide", {0, 1}, {40, -84}, {380, 170});
  page->carSide = AddIcon(*side, "car_side", Color::white());
  GameObject* perfs = Place(card, "CarPerfs", {0, 1}, {40, -270}, {380, 140});
  page->carPerfs = AddText(*perfs, "", 19, ui::TextAnchor::UpperLeft, kMutedInk);
  GameObject* text = Place(card, "CarHistory", {1, 1}, {-40, -84}, {440, 340});
  page->carHistory = AddText(*text, "", 19, ui::TextAnchor::UpperLeft);
  Ref<CarHistoryPanel> pageRef(page);
  Ref<GameObject> historyRef(history);
  IconAction(card, "Previous", {0, 0}, {20, 18}, "icon_left", [pageRef] {
    if (pageRef) pageRef->PreviousCar();
  });
  IconAction(card, "Next", {1, 0}, {-20, 18}, "icon_right", [pageRef] {
    if (pageRef) pageRef->NextCar();
  });
  // Close is this menu's default, unlike in the help, where it is Next.
  ui::Button* close = IconAction(card, "Close", {1, 1}, {-14, -14}, "icon_close", [historyRef] {
    if (historyRef) historyRef->SetActive(false);
  });
  AddMenu(*history, close);
  history->SetActive(false);
  return history;
}

GameObject* BuildPhotoMode(GarageUIManager& m) {
  // A canvas of its own, not a child of the garage's, so it can stay in view while that one is
  // switched off. Its order of 20 against 10 puts it in front.
  ui::Canvas* canvas = ui::CreateCanvas("PhotoModeCanvas", 20);
  canvas->matchWidthOrHeight = 0.5f;
  canvas->minimumSize = kGarageLayoutSize;
  Ref<GarageUIManager> self(&m);
  GameObject* bar = Place(&canvas->gameObject(), "Bar", {0.5f, 0}, {0, 20}, {300, 76});
  AddPanel(*bar);
  // Despite its name this refers to the whole photo canvas, so hiding it removes the panel and
  // both buttons.
  Ref<GameObject> barRef(&canvas->gameObject());
  IconAction(bar, "Share", {0, 0.5f}, {30, 0}, "icon_share", [self, barRef] {
    // The picture shows the car alone; the share's end brings the garage screen back.
    if (barRef) barRef->SetActive(false);
    // The canvas is hidden before the share starts, because the buttons would otherwise still be
    // active when the picture is requested.
    if (self) self->ScreenshotAndShare();
  });
  ui::Button* back = IconAction(bar, "Back", {1, 0.5f}, {-30, 0}, "icon_close", [self] {
    if (!self) return;
    // The field is filled only after this function returns, so it is read at the click and not
    // captured here.
    if (self->photoModeCanvas) self->photoModeCanvas->SetActive(false);
    // Leaving without sharing is reported as a cancelled share, so both ways out of photo mode end
    // in the same method.
    self->FinishedSharing(ShareResult::Cancelled);
  });
  AddMenu(canvas->gameObject(), back);
  canvas->gameObject().SetActive(false);
  return &canvas->gameObject();
}

void BuildNoCar(GarageUIManager& m, GameObject* canvas) {
  GameObject* noCar = ui::CreateUIObject("NoCarUI", canvas);
  ui::RectOf(*noCar).Stretch();
  GameObject* card = Place(noCar, "Card", {0.5f, 0.5f}, {}, {560, 220});
  AddPanel(*card);
  // The phone's "tap" wording only after touches; at a desktop the card names Enter and the click.
  auto* wording = noCar->AddComponent<TouchOnly>();
  // Both wordings are made in the same place on the card, and TouchOnly is given one list for each
  // way of playing.
  wording->touchObjects.emplace_back(
      &Localized(card, "Text", "GarageUI.NoCar", 24, ui::TextAnchor::UpperCenter, kInk, 28)->gameObject());
  wording->desktopObjects.emplace_back(
      &Localized(card, "DesktopText", "GarageUI.NoCarDesktop", 24, ui::TextAnchor::UpperCenter, kInk, 28)
           ->gameObject());
  Ref<GarageUIManager> self(&m);
  ui::Button* scan = Action(
      card, "Scan", {0.5f, 0}, {0, 24}, {260, 58}, "GarageUI.Scan",
      [self] {
        // This calls LaunchScanForReal, while the scan button in the side column goes through
        // LaunchScan.
        if (self) self->LaunchScanForReal();
      },
      "button_accent");
  AddMenu(*noCar, scan);
  noCar->SetActive(false);
  m.noCarUI = noCar;
}
}  // namespace

GarageUIManager& BuildGarageScreen() {
  ui::Canvas* canvas = ui::CreateCanvas("GarageCanvas", 10);
  canvas->matchWidthOrHeight = 0.5f;
  // The widest pages (the challenge cards, settings) and the side column's height.
  canvas->minimumSize = kGarageLayoutSize;
  GameObject* root = &canvas->gameObject();
  // Fields are set before Awake, as the scene authors them.
  root->SetActive(false);
  auto* m = root->AddComponent<GarageUIManager>();
  m->screenCanvas = root;

  GameObject* carUI = ui::CreateUIObject("CarUI", root);
  ui::RectOf(*carUI).Stretch();
  m->carUI = carUI;
  // Help and history come first because the side buttons and the car panel need them for their
  // handlers.
  GameObject* help = BuildHelp(root);
  GameObject* history = BuildHistory(*m, root);
  BuildTopBar(*m, carUI);
  BuildSideButtons(*m, carUI, help);
  // The two buttons join the column on carUI, so they are hidden together with it, while the
  // screens themselves go on the root.
  BuildLeaderboardAndSettings(*m, root, carUI, -118 - 6 * 68);
  BuildCarInfo(*m, carUI, history);
  BuildColours(*m, carUI);
  BuildBottom(*m, carUI);
  BuildNoCar(*m, root);
  BuildChallengeCards(*m, root);
  BuildInfoPopups(*m, root);
  // Pages above the main screen, in the order they were built.
  help->transform().SetAsLastSibling();
  // Siblings later in the list are drawn on top. Both pages were built early, so they are moved
  // behind the others in the list, with history last.
  history->transform().SetAsLastSibling();
  m->helpCanvas = help;
  m->photoModeCanvas = BuildPhotoMode(*m);
  // Both panels start hidden and are reached through the fields that the Build functions have just
  // set.
  m->carInfoPanel->SetActive(false);
  m->colorsPanel->SetActive(false);

  // Input stays on while photo mode switches the screen's canvas off.
  GameObject* input = GameObject::Create("GarageInput");
  input->AddComponent<ui::EventSystem>();
  auto* keys = input->AddComponent<GarageKeys>();
  // These pointers are copied now, so the leaderboard and settings fields must already be filled
  // by BuildLeaderboardAndSettings. Building the keys earlier would hand over empty entries.
  keys->closable = {m->LeaderBoardPanel, m->settingsCanvas, history, help};
  // Activation comes last: it wakes the manager and the components under the root, which by now
  // have their fields and children.
  root->SetActive(true);
  return *m;
}

}  // namespace kestrova
