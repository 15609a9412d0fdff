#pragma once
// The share sheet of the desktop: the picture and the text (with its link) are saved side by
// side as "<name>.png" and "<name>.txt" in the player's pictures folder under "Kestrova/"
// (the data folder when the desktop names no pictures folder), and the folder is opened with
// the desktop's handler so the player can pass them on. The completion says Shared only when
// both files were written, Failed otherwise. The writing runs on a worker thread.

#include <functional>
#include <string>

#include "platform/native_services/share_sheet.h"

namespace kestrova {

// "<pictures>/Kestrova": `xdg-user-dir PICTURES` when it names a folder other than the home
// folder, else "<persistent data folder>/Kestrova". Not created here.
std::string SharedPicturesFolder();
// Hands a folder or file to the desktop's handler (`xdg-open`, started without a shell);
// false when it could not be started. The path must exist.
bool OpenWithDesktop(const std::string& path);

struct DesktopShareOptions {
  std::string folder;      // where to save; empty: SharedPicturesFolder()
  bool openFolder = true;  // show the folder once saved
  std::string baseName;    // file name without extension; empty: "Kestrova <date time>"
};

class DesktopShareSheet : public ShareSheet {
 public:
  explicit DesktopShareSheet(DesktopShareOptions options = {}) : options_(std::move(options)) {}
  void Share(const ShareContent& content, std::function<void(ShareResult)> done) override;

  // Saves the two files at once (the worker's job); answers the picture's path, or empty
  // with `error` set.
  static std::string Save(const ShareContent& content, const DesktopShareOptions& options, std::string& error);

 private:
  DesktopShareOptions options_;
};

}  // namespace kestrova
