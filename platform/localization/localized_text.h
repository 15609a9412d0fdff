#pragma once
// A user-interface text that shows the text of a key in the current language and refreshes
// when the language changes. It writes the `Text` component of its own object, or through
// `setText` when one is given (any other text element).

#include <functional>
#include <string>

#include "platform/objects.h"

namespace kestrova {

class LocalizedText : public Component {
 public:
  std::string key;
  std::function<void(const std::string&)> setText;

  void OnEnable() override;
  void OnDisable() override;

  // Sets the key and shows its text at once.
  void SetKey(const std::string& newKey);
  // Shows the text of the current key (without a key, or anything to write to, nothing happens).
  void Refresh();

 private:
  Subscription languageSubscription_;
};

}  // namespace kestrova
