/*
 * Slides a panel between two places by a small state machine. OpenPanel and ClosePanel restart the
 * timer and set a moving state; Update then moves the panel through Place each frame and settles
 * the state once the time has run out. Each change of state is followed by UpdateDisplayedItems,
 * so the two object lists stay in step with it.
 */
#include "game/garage/sliding_panel.h"

#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "platform/math.h"
#include "platform/scheduling.h"
#include "platform/ui.h"

namespace kestrova {

void SlidingPanel::Start() {
  if (!rTransform) rTransform = &ui::RectOf(gameObject());
  timer = 0;
  // Taken before Place(0), which writes the arrow's angles from this value.
  if (arrow) closedArrowRotation = arrow->transform().localEulerAngles();
  currentState = SlidingPanelState::CLOSED;
  UpdateDisplayedItems();
  Place(0);
}

void SlidingPanel::Place(float a) {
  a = Mathf::Clamp01(a);
  if (rTransform)
    rTransform->anchoredPosition = {Mathf::Lerp(closedXpos, openXpos, a), Mathf::Lerp(closedYpos, openYpos, a)};
  if (arrow) {
    Vector3 angles = closedArrowRotation;
    // Counted from the closed angle, not the current one, so frames don't add up: a = 0.5 gives
    // +90, a = 1 gives +180.
    angles.z += 180 * a;
    arrow->transform().SetLocalEulerAngles(angles);
  }
}

void SlidingPanel::Update() {
  GameManager* gm = GameManager::instance();
  if (gm && gm->carSelectedIndex == -1) {
    if (Transform* parent = transform().parent()) parent->gameObject().SetActive(false);
  }
  if (currentState == SlidingPanelState::OPENING || currentState == SlidingPanelState::CLOSING) {
    const bool opening = currentState == SlidingPanelState::OPENING;
    // Tested before the timer moves on, so the end place is set exactly and the state settles one
    // frame after the time is passed.
    if (timer > openTime) {
      Place(opening ? 1 : 0);
      currentState = opening ? SlidingPanelState::OPEN : SlidingPanelState::CLOSED;
      UpdateDisplayedItems();
      return;
    }
    timer += Time::deltaTime();
    float a = openTime > 0 ? timer / openTime : 1;
    Place(opening ? a : 1 - a);
  }
}

void SlidingPanel::OpenPanel() {
  timer = 0;
  currentState = SlidingPanelState::OPENING;
  UpdateDisplayedItems();
  if (playCarSound)
    if (AudioManager* audio = AudioManager::instance()) audio->playCarStart();
}

void SlidingPanel::ClosePanel() {
  timer = 0;
  currentState = SlidingPanelState::CLOSING;
  UpdateDisplayedItems();
}

// Does nothing while the panel is moving: restarting the timer then would make it jump to one end
// before sliding.
void SlidingPanel::TogglePanel() {
  if (currentState == SlidingPanelState::OPEN)
    ClosePanel();
  else if (currentState == SlidingPanelState::CLOSED)
    OpenPanel();
}

void SlidingPanel::UpdateDisplayedItems() {
  const bool closed = currentState == SlidingPanelState::CLOSED;
  for (Ref<GameObject>& item : toDisplayWhenClosed)
    if (item) item->SetActive(closed);
  // Faded out rather than switched off, so that what it holds keeps following the game.
  for (Ref<GameObject>& item : toHideWhenClosed) {
    if (!item) continue;
    auto* group = item->GetComponent<ui::CanvasGroup>();
    if (!group) group = item->AddComponent<ui::CanvasGroup>();
    group->alpha = closed ? 0 : 1;
    group->interactable = group->blocksRaycasts = !closed;
  }
}

}  // namespace kestrova
