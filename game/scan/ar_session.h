#pragma once
// The scan scene's tracker session: loads the target database (the copy in the player's data
// folder, else the packaged one), starts the tracker on the chosen source and stops it with
// the scene. When the camera is unavailable it says so and offers the garage.

#include <string>

#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class ArSession : public Component {
 public:
  static constexpr const char* kDatabaseName = "Benelux Scan DB";
  static constexpr const char* kDatabaseFolder = "scan";

  Ref<GameObject> unavailablePanel;  // shown when the camera cannot be used
  Ref<ui::Text> unavailableText;

  void Start() override;
  void OnDestroy() override;

  bool unavailable() const { return unavailable_; }

 private:
  void ShowUnavailable(const std::string& reason);

  Subscription failed_;
  bool unavailable_ = false;
};

}  // namespace kestrova
