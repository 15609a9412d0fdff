#pragma once
// Hands a prepared mail to the device's mail program. The completion runs on the main thread.

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

struct MailMessage {
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  std::vector<std::string> attachmentPaths;  // files that must exist until the completion
};

enum class MailResult { Sent, Saved, Cancelled, Failed };

const char* ToString(MailResult result);

class MailComposer {
 public:
  virtual ~MailComposer() = default;
  virtual bool CanSendMail() const = 0;
  virtual void Compose(const MailMessage& message, std::function<void(MailResult)> done) = 0;
};

}  // namespace kestrova
