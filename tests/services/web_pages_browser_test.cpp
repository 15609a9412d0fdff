// The web pages as a real browser sees them: headless Chromium loads both pages from a test
// server, its DOM is checked and a screenshot of each layout is kept in the build folder.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "in_process_server.h"

namespace kestrova::services::testing {
namespace {

namespace fs = std::filesystem;

// Gives the first of the two paths that this user may execute, or an empty string, on which the
// test skips itself.
std::string FindChromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return "";
}

// Runs the browser with its own profile and process group; its standard output goes to
// `output`. False when it fails or is still running after the time-out (then it is killed).
bool RunBrowser(const std::string& browser, std::vector<std::string> args, const fs::path& output) {
  // A new profile for each run keeps state from one run out of the next. The folder is removed on
  // return, after the browser has ended or been killed.
  TempFolder profile;
  std::vector<std::string> argv = {browser,
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--disable-crash-reporter",
                                   "--user-data-dir=" + profile.File("profile")};
  if (::geteuid() == 0) argv.push_back("--no-sandbox");  // the sandbox refuses to run as root
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setpgid(0, 0);
    std::FILE* out = std::fopen(output.c_str(), "w");
    std::FILE* err = std::fopen("/dev/null", "w");
    // The child leaves with _exit so that it does not run the exit handlers or flush the buffers
    // it inherited from the test process. Codes 126 and 127 are not zero, so the parent reports
    // either as a failed run.
    if (!out || !err) ::_exit(126);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(err), 2);
    std::vector<char*> raw;
    // These pointers lead into the strings of argv, which must stay unchanged until execv; the
    // list has to end with a null pointer.
    for (auto& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    // Past the deadline the signal goes to the negative pid, which means the whole process group,
    // so helper processes in it end too. Parent and child both call setpgid, so the group exists
    // whichever of them runs first. The second waitpid collects the killed child, which would
    // otherwise remain as a zombie.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A browser ended by a signal has no exit code and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WebPagesInBrowser, BothPagesRenderWithRanksEscapedAliasesAndFormattedValues) {
  std::string browser = FindChromium();
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
  TempFolder folder;
  ServerSettings settings;
  // Port 0 lets the system pick a free port, so the pages are reached through server.Url().
  settings.port = 0;
  settings.database = folder.File("services.db");
  settings.leaderboards = {{"Circuit_Race_BE", ScoreOrder::LowerIsBetter},
                           {"Circuit_TopSpeed_BE", ScoreOrder::HigherIsBetter}};
  settings.speedBoards = {"Circuit_TopSpeed_BE"};
  InProcessServer server(settings);
  ASSERT_TRUE(server.Running());
  Storage& store = server.Store();
  struct Row {
    const char* alias;
    std::int64_t hundredths;
  };
  // The rows are deliberately not in rank order: 12345 hundredths are 2:03.45, 11999 are 1:59.99
  // and 13000 are 2:10.00, so the second row must come first on the page. The literal with the
  // override is split because a hex escape takes in every hex digit that follows, and the "e" of
  // "evil" is one.
  const Row rows[] = {{"<img src=x onerror=alert(1)>", 12345},
                      {"Zoë \xE2\x80\xAE"
                       "evil",
                       11999},
                      {"Plain Driver", 13000}};
  std::int64_t at = 1'800'000'000;
  for (const auto& row : rows) {
    // Device and token are made from the alias, so each row becomes a player of its own.
    auto player = store.SignIn(std::string("device-") + row.alias, "P", std::string("t-") + row.alias, at, at + 100);
    // Written straight to the store, so the page has to cope with the alias exactly as it stands
    // here.
    store.SetAlias(player.id, row.alias);
    store.ReportScore("Circuit_Race_BE", ScoreOrder::LowerIsBetter, player.id, row.hundredths, at);
  }

  // Lies outside the temporary folder, so the pictures are still there after the test.
  fs::path shots = KESTROVA_SCREENSHOT_DIR;
  fs::create_directories(shots);
  fs::path dom = folder.File("dom.html");
  ASSERT_TRUE(RunBrowser(browser, {"--dump-dom", server.Url() + "/"}, dom));
  std::string list = ReadFile(dom);
  EXPECT_NE(list.find("href=\"/leaderboards/Circuit_Race_BE\""), std::string::npos) << list;
  EXPECT_NE(list.find("href=\"/leaderboards/Circuit_TopSpeed_BE\""), std::string::npos);

  std::string boardUrl = server.Url() + "/leaderboards/Circuit_Race_BE";
  // RunBrowser opens its output for writing from the start, so dom now holds the board page alone.
  ASSERT_TRUE(RunBrowser(browser, {"--dump-dom", boardUrl}, dom));
  std::string board = ReadFile(dom);
  // The browser made no element of the alias: its markup is text, and the override is shown.
  EXPECT_EQ(board.find("<img"), std::string::npos) << board;
  // The browser writes the page out from its own tree. Text containing "<" comes out escaped
  // again, whereas an alias taken as markup would show up as a real <img element.
  EXPECT_NE(board.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos) << board;
  EXPECT_NE(board.find("Zoë [U+202E]evil"), std::string::npos);
  auto first = board.find("1:59.99"), second = board.find("2:03.45"), third = board.find("2:10.00");
  ASSERT_NE(first, std::string::npos) << board;
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(third, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  for (const char* rank : {"<td class=\"rank\">1</td>", "<td class=\"rank\">2</td>", "<td class=\"rank\">3</td>"})
    EXPECT_NE(board.find(rank), std::string::npos) << rank;

  for (const auto& [name, size] :
       {std::pair{"leaderboard_desktop.png", "1280,720"}, {"leaderboard_phone.png", "390,844"}}) {
    fs::path shot = shots / name;
    // Without this a picture left by an earlier run could pass the size check below.
    fs::remove(shot);
    ASSERT_TRUE(RunBrowser(browser, {"--window-size=" + std::string(size), "--screenshot=" + shot.string(), boardUrl},
                           folder.File("shot.log")));
    // A missing file counts as 0 bytes. The check shows that a picture was written, not that its
    // layout is right.
    EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 1000u) << shot;
  }
}

}  // namespace
}  // namespace kestrova::services::testing
