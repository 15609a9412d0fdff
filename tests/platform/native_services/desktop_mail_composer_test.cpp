/*
 * Composes mails into a temporary outbox and inspects the .eml files, the copied attachments and
 * the arguments that reach a mail program. With no program configured the message file is the
 * whole result; with one, a shell script stands in and records its arguments. Completions arrive
 * while the test world is stepped, so ComposeAndWait drives it until one does. Text from outside
 * must stay inside its own header or argument.
 */
#include "platform/native_services/desktop_mail_composer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/device/files.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

class DesktopMail : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    dir_ = fs::temp_directory_path() / ("kestrova_mail_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Files::WriteAllBytes((dir_ / "shot.png").string(), {0x89, 'P', 'N', 'G', 0, 1, 2, 3});
  }
  void TearDown() override { fs::remove_all(dir_); }
  MailMessage Message() {
    MailMessage m;
    m.to = {"support@kestrova.example"};
    m.subject = "Kestrova - Can't Scan my Car";
    m.body = "Please precise the car model you can't scan: \nPlayer ID : 42";
    m.attachmentPaths = {(dir_ / "shot.png").string()};
    return m;
  }
  MailResult ComposeAndWait(DesktopMailComposer& composer, const MailMessage& m) {
    std::optional<MailResult> result;
    composer.Compose(m, [&](MailResult r) { result = r; });
    EXPECT_TRUE(world_.StepUntil([&] { return result.has_value(); }, 2000));
    // Without an answer the check above has already failed; Cancelled is a value that no caller
    // here expects.
    return result.value_or(MailResult::Cancelled);
  }
  std::vector<fs::path> Outbox(const std::string& extension) {
    std::vector<fs::path> out;
    // directory_iterator throws when the folder is missing, so this needs a Compose that has
    // already created the outbox, even one that ended in failure.
    for (const auto& e : fs::directory_iterator(dir_ / "outbox"))
      if (e.path().extension() == extension) out.push_back(e.path());
    return out;
  }
  testing::TestWorld world_;
  fs::path dir_;
};

TEST_F(DesktopMail, WritesAStandardMessageWithItsAttachmentAndSaysSaved) {
  DesktopMailComposer composer({.outbox = (dir_ / "outbox").string(), .mailProgram = ""});
  EXPECT_TRUE(composer.CanSendMail());
  EXPECT_EQ(ComposeAndWait(composer, Message()), MailResult::Saved);
  auto messages = Outbox(".eml");
  ASSERT_EQ(messages.size(), 1u);
  std::string text = Files::ReadAllText(messages[0].string()).text;
  EXPECT_NE(text.find("To: support@kestrova.example\r\n"), std::string::npos);
  EXPECT_NE(text.find("Subject: Kestrova - Can't Scan my Car\r\n"), std::string::npos);
  EXPECT_NE(text.find("MIME-Version: 1.0\r\n"), std::string::npos);
  EXPECT_NE(text.find("Content-Type: image/png"), std::string::npos);
  EXPECT_NE(text.find("iVBORwABAgM="), std::string::npos);  // the picture's bytes in base64
  EXPECT_EQ(Outbox(".png").size(), 1u);                     // the copy beside the message
  EXPECT_TRUE(world_.log().Contains("No mail program"));
}

TEST_F(DesktopMail, OutsideTextCannotAddHeadersOrOptions) {
  MailMessage m = Message();
  // A line break here would start a header of its own. The composer drops it, so the rest stays in
  // the subject as "HiBcc: ...".
  m.subject = "Hi\r\nBcc: everyone@example.org";
  // The first two are left out: a leading dash could be read as an option, and the second holds a
  // space.
  m.to = {"--help@x", "a b@c", "support@kestrova.example"};
  std::string text = DesktopMailComposer::MessageText(m, {}, {}, "b", "date");
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
  EXPECT_NE(text.find("Subject: HiBcc: everyone@example.org\r\n"), std::string::npos);
  EXPECT_NE(text.find("To: support@kestrova.example\r\n"), std::string::npos);
  for (const char* bad : {"-x@y", "", "no-at-sign", "a,b@c", "x@y\n"})
    EXPECT_FALSE(DesktopMailComposer::IsPlainAddress(bad)) << bad;
}

TEST_F(DesktopMail, HandsTheMailToTheDesktopWithEveryValueAsItsOwnArgument) {
  // A stand-in mail program that writes each argument it gets on a line.
  fs::path program = dir_ / "fake-email";
  fs::path got = dir_ / "args.txt";
  // The unnamed stream is destroyed at the end of the statement, which closes the script before it
  // is made executable and run.
  std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << got.string() << "'\n";
  ::chmod(program.c_str(), 0755);
  MailMessage m = Message();
  // A shell that expanded this subject would run touch and create the file pwned; the recorded
  // argument must be the text itself.
  m.subject = "$(touch " + (dir_ / "pwned").string() + ") `x`";
  DesktopMailComposer composer({.outbox = (dir_ / "outbox").string(), .mailProgram = program.string()});
  EXPECT_EQ(ComposeAndWait(composer, m), MailResult::Saved);
  std::ifstream in(got);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(all.str().find("--subject\n" + m.subject + "\n"), std::string::npos) << all.str();
  EXPECT_NE(all.str().find("--attach\n"), std::string::npos);
  EXPECT_NE(all.str().find("\nsupport@kestrova.example\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
  EXPECT_TRUE(world_.log().Contains("handed to the desktop's mail program"));
}

TEST_F(DesktopMail, AMissingAttachmentFailsAndSavesNothing) {
  MailMessage m = Message();
  m.attachmentPaths = {(dir_ / "gone.png").string()};
  DesktopMailComposer composer({.outbox = (dir_ / "outbox").string(), .mailProgram = ""});
  EXPECT_EQ(ComposeAndWait(composer, m), MailResult::Failed);
  EXPECT_TRUE(Outbox(".eml").empty());
}

}  // namespace
}  // namespace kestrova
