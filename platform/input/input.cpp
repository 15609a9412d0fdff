/*
 * Keeps one input state for the whole process: each poll wipes the per-frame edges, then the
 * source's writes rebuild them by comparison with what was held before.
 */
#include "platform/input/input.h"

#include <algorithm>

namespace kestrova {

Input& Input::Get() {
  static Input input;
  return input;
}

void Input::BeginFrame() {
  mouseDown_.fill(false);
  mouseUp_.fill(false);
  down_.fill(false);
  up_.fill(false);
  scroll_ = 0;
  text_.clear();
}

void Input::SetMouseButton(int button, bool held) {
  int b = Clamp(button);
  // Repeating held on later frames adds no second press, because the edge needs a change.
  if (held && !mouseHeld_[b]) mouseDown_[b] = true;
  if (!held && mouseHeld_[b]) mouseUp_[b] = true;
  mouseHeld_[b] = held;
}

void Input::SetKey(KeyCode k, bool held) {
  int i = Index(k);
  if (held && !held_[i]) down_[i] = true;
  if (!held && held_[i]) up_[i] = true;
  held_[i] = held;
}

void Input::SetScreen(int width, int height, Rect safeArea) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
  safeArea_ = safeArea;
}

void InputSource::PollInput() {
  Input& input = Input::Get();
  input.BeginFrame();
  Fill(input);
}

}  // namespace kestrova
