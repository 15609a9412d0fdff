/*
 * Feeds remote settings from direct text, files and a canned web client, and checks which answers
 * replace the stored values. A good answer swaps the whole set and raises the updated event; a bad
 * or failed one is logged and leaves the earlier values in place. Fetches finish on later frames,
 * so the tests step the world between asking and checking. The settings are static, so the fixture
 * resets them around each test.
 */
#include "platform/analytics/remote_settings.h"

#include <gtest/gtest.h>

#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/settings/settings.h"
#include "platform/threads/main_thread.h"
#include "platform/web/web_request.h"
#include "tests/platform/device/temp_folder.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

// Answers every request with the next canned response, at the next frame.
class CannedWeb : public WebClient {
 public:
  // Takes the front answer, or a connection failure once the list is empty. The callback is posted
  // to the main thread instead of being called here, so the caller sees nothing until the world
  // steps, and a test can act between the request and its answer. The posted closure owns its copy
  // of the response.
  void Send(WebRequest request, Done done) override {
    urls.push_back(request.url);
    WebResponse response = answers.empty() ? WebResponse{"cannot connect", 0, {}, ""} : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    MainThread::Post([done = std::move(done), response] { done(response); });
  }
  WebResponse SendBlocking(const WebRequest&) override { return {"not used", 0, {}, ""}; }
  std::vector<WebResponse> answers;
  std::vector<std::string> urls;
};

class RemoteSettingsTest : public ::testing::Test {
 protected:
  // Reset runs before the test as well as after it, so values left by another suite in the same
  // process cannot leak in.
  void SetUp() override { RemoteSettings::Reset(); }
  void TearDown() override { RemoteSettings::Reset(); }
  testing::TestWorld world;
};

TEST_F(RemoteSettingsTest, AGoodAnswerReplacesTheValuesAndRaisesUpdated) {
  int updates = 0;
  auto sub = RemoteSettings::updated().Subscribe([&] { ++updates; });
  ASSERT_TRUE(RemoteSettings::Apply(
      R"({"Q17_Unlock_BE": "3/15/2027 10:00:00 AM", "count": 3, "ratio": 0.5, "on": true})", "test"));
  EXPECT_EQ(updates, 1);
  // Keys come back sorted by byte value, not in the order of the JSON: the capital Q sorts before
  // the lower case names, and "on" before "ratio".
  EXPECT_EQ(RemoteSettings::GetKeys(), (std::vector<std::string>{"Q17_Unlock_BE", "count", "on", "ratio"}));
  EXPECT_EQ(RemoteSettings::GetString("Q17_Unlock_BE"), "3/15/2027 10:00:00 AM");
  EXPECT_EQ(RemoteSettings::GetInt("count"), 3);
  // A JSON number can also be read as text: 3 becomes "3".
  EXPECT_EQ(RemoteSettings::GetString("count"), "3");
  EXPECT_EQ(RemoteSettings::GetFloat("ratio"), 0.5f);
  EXPECT_TRUE(RemoteSettings::GetBool("on"));
  EXPECT_EQ(RemoteSettings::GetString("absent", "dflt"), "dflt");
  EXPECT_TRUE(RemoteSettings::HasKey("count"));
  EXPECT_EQ(RemoteSettings::GetCount(), 4);

  ASSERT_TRUE(RemoteSettings::Apply(R"({"other": "x"})", "test"));
  EXPECT_FALSE(RemoteSettings::HasKey("count"));  // an answer is the whole set
  EXPECT_EQ(updates, 2);
}

TEST_F(RemoteSettingsTest, MalformedAnswersAreLoggedAndKeepThePreviousValues) {
  ASSERT_TRUE(RemoteSettings::Apply(R"({"Q17_Unlock_BE": "3/15/2027"})", "test"));
  int updates = 0;
  auto sub = RemoteSettings::updated().Subscribe([&] { ++updates; });
  // The cases cover empty and cut-off text, a top level that is not an object, values that are
  // arrays, objects or null, and a string with invalid UTF-8. One unusable value is enough to
  // refuse the whole answer.
  for (const char* bad :
       {"", "{", "[1,2]", "\"text\"", R"({"a": [1]})", R"({"a": {"b": 1}})", R"({"a": null})", "{\"a\":\"\xff\"}"}) {
    // Without the clear, the message from the previous case would satisfy the check for this one.
    world.log().Clear();
    EXPECT_FALSE(RemoteSettings::Apply(bad, "test")) << bad;
    EXPECT_TRUE(world.log().Contains("malformed")) << bad;
  }
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(RemoteSettings::GetString("Q17_Unlock_BE"), "3/15/2027");
}

TEST_F(RemoteSettingsTest, FetchesAFilePathAtStartAndOnForceUpdate) {
  testing::TempFolder folder;
  std::string path = folder / "remote.json";
  ASSERT_TRUE(Files::WriteAllText(path, R"({"Q58_Unlock_BE": "1/2/2027"})"));
  int updates = 0;
  auto sub = RemoteSettings::updated().Subscribe([&] { ++updates; });
  RemoteSettings::Start(path, nullptr);
  // The read does not finish inside Start, so the test waits for the event, giving up after 300
  // frames.
  ASSERT_TRUE(world.StepUntil([&] { return updates == 1; }, 300));
  EXPECT_EQ(RemoteSettings::GetString("Q58_Unlock_BE"), "1/2/2027");

  ASSERT_TRUE(Files::WriteAllText(path, "{ broken"));
  RemoteSettings::ForceUpdate();
  // No update is raised for a broken file, so the log message is the sign that the second fetch
  // has ended.
  ASSERT_TRUE(world.StepUntil([&] { return world.log().Contains("malformed"); }, 300));
  EXPECT_EQ(RemoteSettings::GetString("Q58_Unlock_BE"), "1/2/2027");

  std::filesystem::remove(path);
  RemoteSettings::ForceUpdate();
  ASSERT_TRUE(world.StepUntil([&] { return world.log().Contains("Remote settings not updated"); }, 300));
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(RemoteSettings::GetString("Q58_Unlock_BE"), "1/2/2027");
}

TEST_F(RemoteSettingsTest, FetchesAWebAddressThroughTheClient) {
  CannedWeb web;
  web.answers.push_back(WebResponse{"", 200, {}, R"({"Q17_Unlock_BE": "3/15/2027"})"});
  // The error text is empty here, so this answer can be refused on its status alone. The next one
  // has an error and status 0, and the last has a good status but a body that is not JSON.
  web.answers.push_back(WebResponse{"", 503, {}, "Service Unavailable"});
  web.answers.push_back(WebResponse{"timeout", 0, {}, ""});
  web.answers.push_back(WebResponse{"", 200, {}, "<html>not json</html>"});
  int updates = 0;
  auto sub = RemoteSettings::updated().Subscribe([&] { ++updates; });
  RemoteSettings::Start("https://config.kestrova.example/remote.json", &web);
  // The canned answer is delivered while the world steps, so the checks must come after this.
  world.Step(2);
  EXPECT_EQ(updates, 1);
  for (int i = 0; i < 3; ++i) {
    RemoteSettings::ForceUpdate();
    world.Step(2);
  }
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(RemoteSettings::GetString("Q17_Unlock_BE"), "3/15/2027");
  EXPECT_TRUE(world.log().Contains("HTTP 503"));
  EXPECT_TRUE(world.log().Contains("timeout"));
  // Start sends one request and the three forced updates send one each. Refused answers do not
  // stop later requests.
  EXPECT_EQ(web.urls.size(), 4u);
  EXPECT_EQ(web.urls[0], "https://config.kestrova.example/remote.json");
}

TEST_F(RemoteSettingsTest, TheSourceComesFromTheSettingsAndBadSourcesAreRefused) {
  testing::TempFolder folder;
  ASSERT_TRUE(Files::WriteAllText(folder / "settings.json", R"({"remoteSettingsUrl": "remote_settings.json"})"));
  ASSERT_TRUE(Files::WriteAllText(folder / "remote_settings.json", R"({"Q17_Unlock_BE": "3/15/2027 10:00:00 AM"})"));
  // The settings give a bare file name, which is found in the data folder, so the data path has to
  // be set before the fetch starts.
  Application::SetDataPath(folder.path());
  Settings::LoadFrom(folder / "settings.json", "");
  RemoteSettings::StartFromSettings(nullptr);
  ASSERT_TRUE(world.StepUntil([] { return RemoteSettings::HasKey("Q17_Unlock_BE"); }, 300));

  // Three sources are refused in turn: a path that climbs out of the data folder, a web address
  // with no client to fetch it, and an empty source. The values fetched before stay readable after
  // all of them.
  RemoteSettings::Start("../outside.json", nullptr);
  EXPECT_TRUE(world.log().Contains("not a usable file name"));
  RemoteSettings::Start("https://config.kestrova.example/", nullptr);
  EXPECT_TRUE(world.log().Contains("needs a web client"));
  RemoteSettings::Start("", nullptr);
  EXPECT_TRUE(world.log().Contains("No remote settings source"));
  EXPECT_TRUE(RemoteSettings::HasKey("Q17_Unlock_BE"));
  // The data path and the settings are global, so both are put back for the tests that follow.
  Application::SetDataPath("");
  Settings::Reload();
}

TEST_F(RemoteSettingsTest, AnAnswerToAFetchFromBeforeAResetIsDropped) {
  CannedWeb web;
  web.answers.push_back(WebResponse{"", 200, {}, R"({"late": "1"})"});
  RemoteSettings::Start("https://config.kestrova.example/", &web);
  // The answer is already queued when the reset comes, and it is well formed, so it would be
  // stored if the settings did not tell an old fetch from a current one.
  RemoteSettings::Reset();
  world.Step(2);
  EXPECT_FALSE(RemoteSettings::HasKey("late"));
}

}  // namespace
}  // namespace kestrova
