#pragma once
// Hands a text and an optional picture to the device's share sheet. The completion runs on
// the main thread.

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

struct ShareContent {
  std::string text;
  std::string url;                           // a link shared with the text (empty for none)
  std::string imagePath;                     // empty for none; must exist until the completion
  std::vector<std::string> excludedTargets;  // share targets not offered
  float anchorX = 0.0f;                      // screen pixels where a pop-over sheet points
  float anchorY = 0.0f;
};

enum class ShareResult { Shared, Cancelled, Failed };

const char* ToString(ShareResult result);

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void Share(const ShareContent& content, std::function<void(ShareResult)> done) = 0;
};

}  // namespace kestrova
