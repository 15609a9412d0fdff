/*
 * Checks which addresses may be opened and how an accepted one is handed to the desktop. The first
 * test collects the accepted addresses with OpenUrlCapture. The second installs its own xdg-open
 * script at the front of PATH and reads back the arguments the script received.
 */
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/log.h"
#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

TEST(OpenURL, OnlyPlainWebAddressesAreOpened) {
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://kestrova.example/privacy", true},
      {"http://127.0.0.1:8420/health?x=1&y=%20#top", true},
      {"HTTPS://KESTROVA.EXAMPLE/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:support@kestrova.example", false},
      {"https://", false},
      {"https:///path-without-host", false},
      {"https://a.example/with space", false},
      {"https://a.example/\"quoted\"", false},
      {"https://a.example/'single'", false},
      {"https://a.example/line\nbreak", false},
      {"https://a.example/`cmd`", false},
      {"https://a.example/<tag>", false},
      {" https://leading.space", false},
      {"--help", false},
      {"", false},
  };
  OpenUrlCapture capture;
  LogCapture log;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(Application::IsOpenableUrl(c.url), c.accepted) << c.url;
    // OpenURL must give the same verdict as the separate check, so calling it directly does not
    // get round the rules.
    EXPECT_EQ(Application::OpenURL(c.url), c.accepted) << c.url;
    if (c.accepted) expected.push_back(c.url);
  }
  // Addresses arrive in order and as typed: the upper-case one is not rewritten.
  EXPECT_EQ(capture.urls(), expected);
  // Of the 17 cases 3 are accepted, which leaves 14 refusals. Each is logged once, by OpenURL; the
  // check alone logs nothing.
  EXPECT_EQ(log.CountAt(LogLevel::Error), 14);
}

TEST(OpenURL, RunsTheDesktopOpenerWithTheAddressAsOneArgumentAndNoShell) {
  testing::TempFolder folder;
  std::string opener = folder / "xdg-open";
  // The script writes the argument count and the first argument to a temporary name and then
  // renames it, so the wait below cannot see a half-written file.
  ASSERT_TRUE(Files::WriteAllText(opener, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + (folder / "args.tmp") +
                                              "\"\nmv \"" + (folder / "args.tmp") + "\" \"" + (folder / "args") +
                                              "\"\n"));
  // Without the execute bit the script could not be started as a program.
  chmod(opener.c_str(), 0755);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The old PATH stays behind the folder because the script itself still needs mv.
  setenv("PATH", (folder.path() + ":" + oldPath).c_str(), 1);

  const std::string url = "https://kestrova.example/$(touch${IFS}pwned);touch&pwned";
  ASSERT_FALSE(Application::IsOpenableUrl(url));  // braces are refused outright
  // Through a shell this would create the file "pwned".
  const std::string tricky = "https://kestrova.example/a;touch$IFS" + (folder / "pwned") + "&y=$(id)";
  EXPECT_TRUE(Application::OpenURL(tricky));
  // The opener runs on its own after OpenURL returns, so this waits up to 500 × 10 ms, about five
  // seconds.
  for (int i = 0; i < 500 && !Files::Exists(folder / "args"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  setenv("PATH", oldPath.c_str(), 1);
  // "1|" means one argument: the semicolon, & and $ did not split or change the address.
  EXPECT_EQ(Files::ReadAllText(folder / "args").text, "1|" + tricky);
  EXPECT_FALSE(Files::Exists(folder / "pwned"));
}

}  // namespace
}  // namespace kestrova
