/*
 * Saves a mail as a message file and then offers it to a mail program. Compose does the work on a
 * detached thread: Save copies the attachments and writes the text built by MessageText, HandOver
 * runs the program and waits for it, and the result is posted to the main thread. One stamp names
 * the message and its attachment copies, and Compose rebuilds the copies' paths from it, so both
 * places must use the same naming pattern.
 */
#include "platform/native_services/desktop_mail_composer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/threads/main_thread.h"

extern char** environ;

namespace kestrova {

namespace {

namespace fs = std::filesystem;

// Turns 3 bytes into 4 characters and pads a short last group with '=': "Hi" becomes "SGk=". Empty
// input gives empty text.
std::string Base64(const std::string& bytes) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t line = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast matters where char is signed: a byte of 128 or more would otherwise extend its sign
    // over the other bits.
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += table[v >> 18 & 63];
    out += table[v >> 12 & 63];
    out += i + 1 < bytes.size() ? table[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? table[v & 63] : '=';
    // Breaks after 76 characters, which is 19 groups or 57 input bytes.
    if ((line += 4) == 76) {
      out += "\r\n";
      line = 0;
    }
  }
  // Ends a partly filled last line, so the boundary that follows in MessageText starts on a line
  // of its own.
  if (line) out += "\r\n";
  return out;
}

// Header values lose line breaks (no header can be slipped in); non-ASCII text is encoded.
std::string HeaderText(const std::string& text) {
  std::string flat;
  bool ascii = true;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    ascii = ascii && static_cast<unsigned char>(c) < 128;
    flat += c;
  }
  if (ascii) return flat;
  std::string encoded = Base64(flat);
  // Base64 adds line breaks meant for bodies; inside a header value they would end or split the
  // header.
  std::erase(encoded, '\r');
  std::erase(encoded, '\n');
  // The encoded-word form for mail headers: "Hé" in UTF-8 becomes "=?UTF-8?B?SMOp?=".
  return "=?UTF-8?B?" + encoded + "?=";
}

// Gives each line feed exactly one carriage return, whichever ending the input used: "a\r\nb\nc"
// comes out with "\r\n" twice. A carriage return standing alone is dropped.
std::string CrlfLines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  // The time only resolves seconds, so the counter keeps two mails of one second apart. It is
  // atomic because each Compose runs on its own thread.
  static std::atomic<int> counter{0};
  return std::string(text) + "-" + std::to_string(++counter);
}

std::string RfcDate() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  // UTC is used so that the fixed +0000 in the format is true.
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  return text;
}

// Starts the mail program with the message's parts as arguments; true when it ran and exited 0.
bool HandOver(const std::string& program, const MailMessage& message, const std::vector<std::string>& attachments) {
  std::vector<std::string> args{program, "--utf8", "--subject", message.subject, "--body", message.body};
  for (const std::string& a : attachments) {
    args.push_back("--attach");
    args.push_back(a);
  }
  // Recipients come last, as bare arguments. One that fails IsPlainAddress is left out and the
  // others still go.
  for (const std::string& to : message.to)
    if (DesktopMailComposer::IsPlainAddress(to)) args.push_back(to);
  // argv points into the strings of args, so args must be complete before this loop and must
  // outlive the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // Blocks until the program exits, which is why this runs on the worker thread and not on the
  // main one.
  if (waitpid(pid, &status, 0) < 0) return false;
  // A program ended by a signal counts as a failure, like a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ProgramOnPath(const std::string& program) {
  if (program.empty()) return false;
  // A name with a slash is a path and is tested as it stands, the same rule posix_spawnp follows.
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // Walks the colon-separated list: "/a:/b" yields "/a", then "/b". After a trailing colon, start
  // equals the size; substr allows that and the empty entry is skipped.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool DesktopMailComposer::IsPlainAddress(const std::string& address) {
  if (address.empty() || address.size() > 254 || address.front() == '-') return false;
  if (address.find('@') == std::string::npos) return false;
  // The cast to unsigned matters: bytes of 128 and up pass, while as negative chars they would
  // compare below the space and be refused.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == ',' || c == ';' || c == '\\')
      return false;
  return true;
}

// Builds the headers, a text part and one part per attachment, each opened by "--" and the
// boundary. Contents are base64, whose alphabet has no '-', so no body or attachment can contain a
// boundary line.
std::string DesktopMailComposer::MessageText(const MailMessage& message,
                                             const std::vector<std::string>& attachmentNames,
                                             const std::vector<std::string>& attachmentBytes,
                                             const std::string& boundary, const std::string& date) {
  std::string to;
  // Refused addresses are skipped without an error, so the To line may end up empty.
  for (const std::string& address : message.to) {
    if (!IsPlainAddress(address)) continue;
    to += (to.empty() ? "" : ", ") + address;
  }
  std::string text = "To: " + to + "\r\nSubject: " + HeaderText(message.subject) + "\r\nDate: " + date +
                     "\r\nMIME-Version: 1.0\r\nX-Unsent: 1\r\n";
  text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  text += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  text += Base64(CrlfLines(message.body));
  // Names and bytes are paired by index; the loop stops at the shorter list.
  for (std::size_t i = 0; i < attachmentNames.size() && i < attachmentBytes.size(); ++i) {
    std::string name = HeaderText(attachmentNames[i]);
    // A quote would end the quoted name and filename values below early.
    std::erase(name, '"');
    bool png = name.size() > 4 && name.substr(name.size() - 4) == ".png";
    text += "--" + boundary + "\r\nContent-Type: " + (png ? "image/png" : "application/octet-stream") + "; name=\"" +
            name + "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name +
            "\"\r\n\r\n" + Base64(attachmentBytes[i]);
  }
  // The closing boundary carries two extra dashes, which mark the end of the parts.
  text += "--" + boundary + "--\r\n";
  return text;
}

// Copies the attachments first and writes the message last, so a message file is only started once
// every attachment has been read and copied. The first failure ends the work with `error` set.
std::string DesktopMailComposer::Save(const MailMessage& message, std::string& error) const {
  std::string outbox = options_.outbox.empty() ? Application::persistentDataPath() + "/outbox" : options_.outbox;
  std::error_code ec;
  // The error_code form reports failure through ec instead of throwing, which would end the
  // program on Compose's thread.
  fs::create_directories(outbox, ec);
  if (ec) {
    error = "cannot create " + outbox + ": " + ec.message();
    return {};
  }
  std::string stamp = Stamp();
  std::vector<std::string> names, bytes;
  for (const std::string& path : message.attachmentPaths) {
    ByteFile file = Files::ReadAllBytes(path);
    if (!file) {
      error = "attachment " + path + ": " + file.error;
      return {};
    }
    // The copy keeps the message whole even after the original is replaced.
    std::string name = stamp + "-" + fs::path(path).filename().string();
    if (FileResult copied = Files::WriteAllBytes(outbox + "/" + name, file.bytes); !copied) {
      error = copied.error;
      return {};
    }
    names.push_back(name);
    bytes.emplace_back(file.bytes.begin(), file.bytes.end());
  }
  std::string path = outbox + "/" + stamp + ".eml";
  FileResult written = Files::WriteAllText(path, MessageText(message, names, bytes, "kestrova-" + stamp, RfcDate()));
  if (!written) {
    error = written.error;
    return {};
  }
  return path;
}

void DesktopMailComposer::Compose(const MailMessage& message, std::function<void(MailResult)> done) {
  // The thread works on copies of the composer and the message, so neither has to outlive this
  // call.
  DesktopMailComposer self = *this;
  std::thread([self, message, done = std::move(done)] {
    std::string error;
    std::string path = self.Save(message, error);
    MailResult result = MailResult::Failed;
    if (path.empty()) {
      Log::Error("The mail could not be saved: " + error);
    } else {
      // Settled before the hand-over, whose outcome only changes what is logged.
      result = MailResult::Saved;
      Log::Info("Mail saved to " + path);
      std::vector<std::string> attachments;
      std::string outbox = fs::path(path).parent_path().string();
      // The message is named "<stamp>.eml", so its stem is the stamp that prefixes the attachment
      // copies.
      std::string stamp = fs::path(path).stem().string();
      for (const std::string& a : message.attachmentPaths)
        attachments.push_back(outbox + "/" + stamp + "-" + fs::path(a).filename().string());
      // Looking first separates a desktop without a mail program, which is merely noted, from a
      // program that failed, which is a warning. An empty program name ends up here too.
      if (!ProgramOnPath(self.options_.mailProgram))
        Log::Info("No mail program on this desktop: the mail waits in the outbox");
      else if (HandOver(self.options_.mailProgram, message, attachments))
        Log::Info("Mail handed to the desktop's mail program");
      else
        Log::Warning("The desktop's mail program did not take the mail; it waits in the outbox");
    }
    MainThread::Post([done, result] {
      // An empty callback is allowed; calling one would throw.
      if (done) done(result);
    });
  }).detach();
}

}  // namespace kestrova
