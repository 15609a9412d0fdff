#pragma once
// The single overlay that covers the screen: fades to black and back on two layers (below
// and above the game's panels), dims behind pause menus, flashes white for a photo, and loads
// a scene behind a fade. Every fade is a frame task in game time, so a pause stops it.

#include <functional>
#include <string>

#include "platform/objects.h"
#include "platform/scenes.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace ui {
class Image;
class Text;
}  // namespace ui

using EndOfFadeCallback = std::function<void()>;

class FaderManager : public Component, public Singleton<FaderManager> {
 public:
  Ref<ui::Image> fadeImageBack;   // black, below the game's panels (pause dim, result screen)
  Ref<ui::Image> fadeImageFront;  // black, above everything (scene transitions)
  Ref<ui::Image> whiteImage;      // flashes
  Ref<ui::Text> loadingText;      // cleared as a fade to clear passes below 0.8 opacity
  TaskId coroutine = 0;           // the fade most recently started by the fader itself
  bool fading = false;

  void Awake() override;
  void Start() override;

  // Creates the fade task on the front or back image; the caller starts it.
  Task FadeFromTo(float start, float finish, float fadeLength, float delay, bool isFront);
  void FadeToBlack(float fadeLength, float delay, bool isFront);
  void FadeToClear(float fadeLength, float delay, bool isFront);
  void FadeToClear(float duration);
  bool IsFading() const { return fading; }
  void DimFront(float alpha);
  void DimBack(float alpha);
  void StopDimFront();
  void StopDimBack();
  void Disable();
  // Creates the scene-load task; the caller runs it on an object that survives the load.
  Task LoadSceneWithFade(std::string sceneName, float fadeLength, std::string loadingMessage, LoadSceneMode mode);
  void EndLoad();
  void Flash();
  void Flash(EndOfFadeCallback callback);
  static float FlashFunction(float t);

  // Closes the open pop-up before a faded scene load; the pop-up layer installs it.
  static inline std::function<void()> closeOpenPopup;

 private:
  Task FlashTask(EndOfFadeCallback callback);
  void Dim(ui::Image* image, float alpha);
};

}  // namespace kestrova
