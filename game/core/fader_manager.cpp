/*
 * Drives the overlay images from frame tasks that write a new alpha each frame and switch an image
 * off once it is invisible. FadeToBlack, FadeToClear and EndLoad start FadeFromTo as a task of the
 * fader, while LoadSceneWithFade awaits it as its first step. The `fading` flag is shared by the
 * front and back layers; flashes and dims do not set it.
 */
#include "game/core/fader_manager.h"

#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace kestrova {

using ui::Image;

namespace {
constexpr float kHiddenBelow = 0.05f;    // an image this faint is switched off so it stops blocking touches
constexpr float kClearTextBelow = 0.8f;  // a fade to clear empties the loading text from here on
constexpr float kFlashLength = 1.1f;

void SetAlpha(Image& image, float alpha) {
  Color c = image.color;
  c.a = alpha;
  image.color = c;
}
}  // namespace

void FaderManager::Awake() {
  if (!RegisterSingleton(this)) return;
  KeepAcrossScenes(gameObject());
}

void FaderManager::Start() { Disable(); }

Task FaderManager::FadeFromTo(float start, float finish, float fadeLength, float delay, bool isFront) {
  Ref<Image> image = isFront ? fadeImageFront : fadeImageBack;
  if (!image) co_return;
  fading = true;
  image->gameObject().SetActive(true);
  SetAlpha(*image, start);
  if (fadeLength <= 0) {
    fading = false;
    co_await NextFrame{};
    co_return;
  }
  float elapsed = 0;
  co_await WaitForSeconds{delay};
  while (elapsed < fadeLength) {
    elapsed += Time::deltaTime();
    float alpha = Mathf::Lerp(start, finish, elapsed / fadeLength);
    if (image) SetAlpha(*image, alpha);
    // In a fade from 1 to 0 over 0.3 s the text goes once more than 0.06 s have elapsed. A fade to
    // black or to half dark fails the second test and keeps it.
    if (alpha < kClearTextBelow && finish < kHiddenBelow && loadingText) loadingText->text = "";
    co_await NextFrame{};
  }
  if (image) {
    SetAlpha(*image, finish);
    if (image->color.a < kHiddenBelow) image->gameObject().SetActive(false);
  }
  fading = false;
  co_await NextFrame{};
}

void FaderManager::FadeToBlack(float fadeLength, float delay, bool isFront) {
  coroutine = StartTask(FadeFromTo(0, 1, fadeLength, delay, isFront));
}

void FaderManager::FadeToClear(float fadeLength, float delay, bool isFront) {
  coroutine = StartTask(FadeFromTo(1, 0, fadeLength, delay, isFront));
}

void FaderManager::FadeToClear(float duration) { FadeToClear(duration, 0.3f, true); }

// The image is switched on first and off again at 0.05 or less, so an alpha of 0 removes the dim.
void FaderManager::Dim(Image* image, float alpha) {
  if (!image) return;
  image->gameObject().SetActive(true);
  SetAlpha(*image, alpha);
  if (image->color.a <= kHiddenBelow) image->gameObject().SetActive(false);
}

void FaderManager::DimFront(float alpha) { Dim(fadeImageFront.get(), alpha); }
void FaderManager::DimBack(float alpha) { Dim(fadeImageBack.get(), alpha); }
void FaderManager::StopDimFront() {
  if (fadeImageFront) fadeImageFront->gameObject().SetActive(false);
}
void FaderManager::StopDimBack() {
  if (fadeImageBack) fadeImageBack->gameObject().SetActive(false);
}

void FaderManager::Disable() {
  StopAllTasks();
  // A stopped task does not reach its own reset of the flag, so it is cleared here.
  fading = false;
  StopDimFront();
  StopDimBack();
}

Task FaderManager::LoadSceneWithFade(std::string sceneName, float fadeLength, std::string loadingMessage,
                                     LoadSceneMode mode) {
  // Awaited as a subtask so that the load follows in the very frame the half-dark fade ends.
  co_await FadeFromTo(0, 0.5f, fadeLength, 0, true);
  if (loadingText) loadingText->text = loadingMessage;
  if (closeOpenPopup) closeOpenPopup();
  // Gives the message a frame to be drawn before the load; without a message there is nothing to
  // wait for.
  if (!loadingMessage.empty()) co_await NextFrame{};
  Engine::Current().scenes().LoadScene(sceneName, mode);
  EndLoad();
}

// Restarts the front layer from fully dark, not from the 0.5 the load fade ended on, and holds it
// for 0.3 s before clearing it over another 0.3 s.
void FaderManager::EndLoad() {
  StopDimBack();
  coroutine = StartTask(FadeFromTo(1, 0, 0.3f, 0.3f, true));
}

float FaderManager::FlashFunction(float t) { return t < 0.1f ? t * 10 : kFlashLength - t; }

void FaderManager::Flash() {
  if (AudioManager* audio = AudioManager::instance()) audio->playFlash();
  coroutine = StartTask(FlashTask(nullptr));
}

void FaderManager::Flash(EndOfFadeCallback callback) { coroutine = StartTask(FlashTask(std::move(callback))); }

Task FaderManager::FlashTask(EndOfFadeCallback callback) {
  if (whiteImage) {
    whiteImage->gameObject().SetActive(true);
    SetAlpha(*whiteImage, 0);
    for (float t = 0; t < kFlashLength;) {
      t += Time::deltaTime();
      if (whiteImage) whiteImage->color = Color{1, 1, 1, FlashFunction(t)};
      co_await NextFrame{};
    }
    if (whiteImage) {
      // The last step can carry t past 1.1 and make the alpha negative, so it is set back to 0.
      SetAlpha(*whiteImage, 0);
      whiteImage->gameObject().SetActive(false);
    }
    co_await NextFrame{};
  }
  // Runs even without a white image, so whoever waits for the end of the flash is still called.
  if (callback) callback();
}

}  // namespace kestrova
