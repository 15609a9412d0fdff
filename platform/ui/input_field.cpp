/*
 * Holds the text of an editable field and runs an edit from focus to end. Text changes go through
 * Set, which filters the whole string again, stores it, refreshes the display and then notifies.
 * Activation records the frame, and from the next frame on Update builds the new text from the
 * keys. Return, Escape, deselection and disabling all end in DeactivateInputField, which raises
 * onEndEdit.
 */
#include "platform/ui/input_field.h"

#include "platform/input.h"
#include "platform/scheduling.h"
#include "platform/ui/event_system.h"
#include "platform/ui/navigation.h"

namespace kestrova::ui {

namespace {

// Lies above anything four UTF-8 bytes can decode to, so it never equals a real character.
constexpr char32_t kMalformed = 0xFFFFFFFF;

// Splits UTF-8 into code points; a malformed byte becomes kMalformed.
std::vector<std::pair<char32_t, std::string>> CodePoints(const std::string& s) {
  std::vector<std::pair<char32_t, std::string>> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    bool lead = c < 0x80 || n > 1;
    // A sequence cut off by the end of the string gives up one malformed byte, which keeps the
    // reads below in bounds.
    if (i + n > s.size()) n = 1, lead = false;
    // The mask keeps the lead byte's payload bits. For C3 A9, n is 2 and the mask 0x1F, leaving 3;
    // the loop then makes (3 << 6) | 0x29 = 0xE9.
    char32_t cp = !lead ? kMalformed : n == 1 ? c : c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) {
      unsigned char cc = s[i + k];
      if ((cc & 0xC0) != 0x80) {
        // Only the lead byte is given up; the byte that broke the sequence is read again as a
        // possible start.
        n = 1, cp = kMalformed;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.emplace_back(cp, s.substr(i, n));
    i += n;
  }
  return out;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Letters beyond ASCII (accented Latin and further) count as letters for names.
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7); }

}  // namespace

// `current` is the text accepted so far, not the raw input, so a minus counts as leading even when
// refused characters stood before it.
bool InputField::Accepts(char32_t c, const std::string& current) const {
  if (c < 0x20 || c == 0x7F || c == kMalformed)
    return false;  // neither control characters nor malformed bytes enter the text
  switch (contentType) {
    case ContentType::Standard:
    case ContentType::Password: return true;
    case ContentType::Pin:
    case ContentType::IntegerNumber:
      return IsDigit(c) || (contentType == ContentType::IntegerNumber && c == '-' && current.empty());
    case ContentType::DecimalNumber:
      return IsDigit(c) || (c == '-' && current.empty()) || (c == '.' && current.find('.') == std::string::npos);
    case ContentType::Alphanumeric: return IsDigit(c) || IsAsciiLetter(c);
    case ContentType::Name: return IsLetter(c) || c == ' ' || c == '\'' || c == '-';
    case ContentType::EmailAddress:
      return IsDigit(c) || IsAsciiLetter(c) ||
             (c < 0x80 && std::string_view("@.!#$%&'*+-/=?^_`{|}~").find(char(c)) != std::string_view::npos);
  }
  return true;
}

std::string InputField::Filter(const std::string& text) const {
  std::string out;
  int count = 0;
  for (const auto& [cp, bytes] : CodePoints(text)) {
    // Only accepted characters use up the limit: a Pin limited to 4 turns "12a345" into "1234".
    if (characterLimit > 0 && count >= characterLimit) break;
    if (!Accepts(cp, out)) continue;
    out += bytes;
    ++count;
  }
  return out;
}

void InputField::Set(const std::string& text, bool notify) {
  std::string filtered = Filter(text);
  // Compares the filtered text, so typing a refused character raises no event.
  bool changed = filtered != text_;
  text_ = std::move(filtered);
  UpdateDisplay();
  if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& text) { Set(text, true); }
void InputField::SetTextWithoutNotify(const std::string& text) { Set(text, false); }

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  focused_ = true;
  // Lets Update skip the rest of this frame's input.
  focusedFrame_ = Time::frameCount();
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != &gameObject())
    es->SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that leads back here returns at the check above and
  // the edit ends once.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) { ActivateInputField(); }

void InputField::OnDeselect(PointerEventData& e) {
  Selectable::OnDeselect(e);
  DeactivateInputField();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::Update() {
  // The key that opened the field (Enter, or Space typed) is not part of the edit.
  if (!focused_ || focusedFrame_ == Time::frameCount()) return;
  std::string next = text_;
  if (Input::GetKeyDown(KeyCode::Backspace) && !next.empty()) {
    auto cps = CodePoints(next);
    // Removes the whole last code point: two bytes for C3 A9, not one.
    next.resize(next.size() - cps.back().second.size());
  }
  const std::string& typed = Input::inputString();
  // Typed line breaks end the edit like Return does; the rest is filtered as it is appended.
  bool submit = Input::GetKeyDown(KeyCode::Return) || typed.find('\n') != std::string::npos ||
                typed.find('\r') != std::string::npos;
  next += typed;
  // Runs before the edit ends, so onValueChanged for the last typed characters comes before
  // onEndEdit. Set drops the line breaks, being control characters.
  if (next != text_) SetText(next);
  if (submit || Input::GetKeyDown(KeyCode::Escape)) {
    // The key ends the edit and does nothing else this frame (no menu hears it).
    ConsumeKey(submit ? KeyCode::Return : KeyCode::Escape);
    // Comes after ConsumeKey, so onEndEdit listeners already find the key taken. Escape keeps the
    // typed text too; nothing is restored.
    DeactivateInputField();
  }
}

void InputField::UpdateDisplay() {
  if (Text* t = textComponent.get()) {
    // Only the shown string is masked; text_ and the events carry the real characters.
    bool hide = contentType == ContentType::Password || contentType == ContentType::Pin;
    t->text = hide ? std::string(Utf8Length(text_), '*') : text_;
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

}  // namespace kestrova::ui
