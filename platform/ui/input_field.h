#pragma once
// Editable text: focused by a click, it takes the typed text of each frame, Backspace erases,
// Return ends the edit (and is taken: nothing else hears it that frame). The content type limits which characters it
// accepts.

#include <string>

#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace kestrova::ui {

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

class InputField : public Selectable, public IPointerClickHandler {
 public:
  int characterLimit = 0;  // in characters; 0 is no limit
  ContentType contentType = ContentType::Standard;
  Ref<Text> textComponent;   // shows the text (stars for passwords and pins)
  Ref<Graphic> placeholder;  // shown while the text is empty

  const std::string& text() const { return text_; }
  // Keeps what the content type and limit accept; notifies when the text changed.
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();  // ends the edit (onEndEdit) when focused

  void OnPointerClick(PointerEventData& e) override;
  void OnDeselect(PointerEventData& e) override;
  void OnDisable() override;
  void Start() override { UpdateDisplay(); }
  void Update() override;

 private:
  bool Accepts(char32_t c, const std::string& current) const;
  std::string Filter(const std::string& text) const;
  void Set(const std::string& text, bool notify);
  void UpdateDisplay();

  std::string text_;
  bool focused_ = false;
  long long focusedFrame_ = -1;
};

}  // namespace kestrova::ui
