#pragma once
// The mail composer of the desktop. A mail is written as a standard message file
// ("<outbox>/<stamp>.eml", MIME with the attachments in base64) with copies of its
// attachments beside it, in the data folder's outbox/. When the desktop has `xdg-email` the
// message is then handed to the player's mail program (started without a shell, every value
// a separate argument). The program sends nothing itself and the desktop does not say
// whether the player sent it, so the completion is Saved once the file is written (whether or
// not a mail program opened it) and Failed when it could not be written.

#include <functional>
#include <string>

#include "platform/native_services/mail_composer.h"

namespace kestrova {

struct DesktopMailOptions {
  std::string outbox;                     // empty: "<persistent data folder>/outbox"
  std::string mailProgram = "xdg-email";  // empty: never hand over
};

class DesktopMailComposer : public MailComposer {
 public:
  explicit DesktopMailComposer(DesktopMailOptions options = {}) : options_(std::move(options)) {}
  // Always: the outbox takes the mail even when no mail program does.
  bool CanSendMail() const override { return true; }
  // Writes on a worker thread; `done` runs on the main thread.
  void Compose(const MailMessage& message, std::function<void(MailResult)> done) override;

  // The message file's text (exposed for tests). `attachmentNames` are the file names the
  // attachments carry in the message.
  static std::string MessageText(const MailMessage& message, const std::vector<std::string>& attachmentNames,
                                 const std::vector<std::string>& attachmentBytes, const std::string& boundary,
                                 const std::string& date);
  // A recipient a mail program may be given: one address, no spaces, quotes or line breaks,
  // not starting with '-' (it would read as an option).
  static bool IsPlainAddress(const std::string& address);
  // Writes the message and its attachments into the outbox; the message's path, or empty
  // with `error` set.
  std::string Save(const MailMessage& message, std::string& error) const;

 private:
  DesktopMailOptions options_;
};

}  // namespace kestrova
