// SIGHUP reloads the settings file: the process answers what is in progress and starts again
// on the new settings; settings that do not load are refused and the server runs on.

#include <nlohmann/json.hpp>

#include "raw_connection.h"
#include "server_process.h"

namespace kestrova::services::testing {
namespace {

// Reads the whole log each time, so the result holds the events since the first start, in the
// order written.
std::vector<nlohmann::json> Events(const TempFolder& folder, const std::string& event) {
  std::vector<nlohmann::json> found;
  std::ifstream in(folder.File("server.log"));
  for (std::string line; std::getline(in, line);) {
    // With exceptions turned off, a line that is not JSON, or is only half written, comes back as
    // discarded and is skipped.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("event", "") == event) found.push_back(j);
  }
  return found;
}

// Waits up to 400 * 25 ms = 10 s. The count is a total over the log: a second start is awaited
// with 2, not 1.
bool WaitForEvents(const TempFolder& folder, const std::string& event, std::size_t count) {
  for (int i = 0; i < 400; ++i) {
    if (Events(folder, event).size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// Opens a new connection for each check. Any result but 200 means no healthy answer; a failed send
// gives 0.
int Health(int port) {
  RawConnection c(port, 2000);
  return c.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n") ? c.Read().status : 0;
}

TEST(ServerReload, HangUpStartsAgainOnTheNewSettingsAndKeepsTheOldOnesWhenTheyDoNotLoad) {
  TempFolder folder;
  ServerSettings settings;
  UseBackend("sqlite", folder, settings);
  const std::string file = folder.File("services.json");
  std::ofstream(file) << R"({"leaderboards": {"A_BE": "higher"}})";
  ServerProcess server(settings, folder, {"--settings", file});
  ASSERT_GT(server.Port(), 0);
  ASSERT_TRUE(WaitForEvents(folder, "started", 1));
  EXPECT_EQ(Events(folder, "started")[0]["leaderboards"], 1);

  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // signal goes out.
  std::ofstream(file, std::ios::trunc) << R"({"leaderboards": {"A_BE": "higher", "B_BE": "lower"}})";
  server.Signal(SIGHUP);
  ASSERT_TRUE(WaitForEvents(folder, "started", 2));
  EXPECT_EQ(Events(folder, "reloading").size(), 1u);
  const nlohmann::json restarted = Events(folder, "started")[1];
  EXPECT_EQ(restarted["leaderboards"], 2);
  EXPECT_EQ(server.WaitFor(std::chrono::milliseconds(0)), -2);  // the same process, still running
  // Taken from the event, because server.Port() still holds the port read at the first start.
  const int port = restarted["port"];
  EXPECT_EQ(Health(port), 200);

  // Cut off in the middle, so it does not parse. The checks below expect an error event, no third
  // start, and answers on the port already in use.
  std::ofstream(file, std::ios::trunc) << R"({"leaderboards": )";
  server.Signal(SIGHUP);
  ASSERT_TRUE(WaitForEvents(folder, "reload", 1));
  EXPECT_EQ(Events(folder, "reload")[0]["level"], "error");
  EXPECT_EQ(Events(folder, "started").size(), 2u);
  EXPECT_EQ(Health(port), 200);

  server.Signal(SIGTERM);
  EXPECT_EQ(server.WaitFor(std::chrono::seconds(10)), 0);
}

}  // namespace
}  // namespace kestrova::services::testing
