/*
 * Sends ordinary HTTP requests to a server in the test process and checks what holds across
 * routes: a current Date on answers, JSON errors that leave the server working, and log lines
 * without secrets. Each test gets a new server with its own database and log, and reads that log
 * back as text.
 */
#include <ctime>
#include <thread>

#include <httplib.h>

#include "in_process_server.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

class HttpServerTest : public ::testing::Test {
 protected:
  static ServerSettings Settings(const TempFolder& folder) {
    ServerSettings settings;
    settings.port = 0;
    // Small enough that the 2048-byte bodies in these tests are refused.
    settings.maxBodyBytes = 1024;
    settings.threads = 4;
    settings.database = folder.File("http.db");
    settings.leaderboards = {{"Race_BE", ScoreOrder::LowerIsBetter}};
    return settings;
  }
  std::string LogText() { return server_.LogText(); }

  TempFolder folder_;
  InProcessServer server_{Settings(folder_)};
  // Declared last because it needs the server's port; it is also destroyed first, which closes its
  // connection before the server stops.
  std::unique_ptr<httplib::Client> client_ = std::make_unique<httplib::Client>("127.0.0.1", server_.Port());
};

TEST_F(HttpServerTest, EveryAnswerCarriesTheNetworkDate) {
  // One success, one unknown path and one oversize body, because errors may be answered by other
  // code than a normal route.
  std::vector<httplib::Result> results;
  results.push_back(client_->Get("/health"));
  results.push_back(client_->Get("/nowhere"));
  results.push_back(client_->Post("/v1/sign-in", std::string(2048, 'x'), "application/json"));
  for (auto& res : results) {
    ASSERT_TRUE(res);
    std::string date = res->get_header_value("Date");
    std::tm parsed{};
    const char* end = strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parsed);
    // strptime returns the place where it stopped, so the end of the string means the whole date
    // matched with nothing after it.
    ASSERT_TRUE(end && *end == '\0') << date;
    // timegm reads the fields as UTC; mktime would shift them by the local time zone.
    EXPECT_LT(std::abs(std::difftime(timegm(&parsed), std::time(nullptr))), 5.0) << date;
  }
}

TEST_F(HttpServerTest, BadRequestsGetShortJsonErrorsAndTheServerGoesOn) {
  struct Case {
    const char* name;
    httplib::Result result;
    int status;
  };
  // The requests run here, in order, while the array is filled; the loop below only inspects their
  // results.
  Case cases[] = {
      {"oversize", client_->Post("/v1/sign-in", std::string(2048, ' '), "application/json"), 413},
      {"malformed", client_->Post("/v1/sign-in", "{\"device\":", "application/json"), 400},
      {"unknown path", client_->Get("/v2/anything"), 404},
      {"wrong method", client_->Put("/health", "", "application/json"), 405},
  };
  for (auto& c : cases) {
    // An empty result means that no HTTP answer came back at all, as when the connection was
    // dropped.
    ASSERT_TRUE(c.result) << c.name;
    EXPECT_EQ(c.result->status, c.status) << c.name;
    EXPECT_TRUE(json::parse(c.result->body)["error"].is_string()) << c.name;
  }
  // Uses the same client after the four failures, to show that the server still answers.
  auto health = client_->Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(json::parse(health->body)["status"], "ok");
}

TEST_F(HttpServerTest, LogLinesAreStructuredAndHoldNoSecrets) {
  auto signIn = client_->Post("/v1/sign-in", R"({"device":"secret-device-id-42"})", "application/json");
  ASSERT_TRUE(signIn && signIn->status == 200);
  std::string token = json::parse(signIn->body)["token"];
  client_->Post("/v1/leaderboards/Race_BE/scores", {{"Authorization", "Bearer " + token}}, R"({"value":8345})",
                "application/json");
  // A bad token must stay out of the log just as a valid one must.
  client_->Get("/v1/player", {{"Authorization", "Bearer forged"}});
  std::string text = LogText();
  EXPECT_EQ(text.find(token), std::string::npos);
  EXPECT_EQ(text.find("secret-device-id-42"), std::string::npos);
  EXPECT_EQ(text.find("forged"), std::string::npos);
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    // Parsing without exceptions turns a broken line into a value that is not an object, so the
    // check below can print the line.
    auto line = json::parse(text.substr(start, end - start), nullptr, false);
    ASSERT_TRUE(line.is_object()) << text.substr(start, end - start);
    EXPECT_EQ(line["event"], "request");
    EXPECT_TRUE(line["time"].is_string());
  }
  // One line for each of the three requests, whether it succeeded or not.
  EXPECT_EQ(lines, 3) << text;
}

}  // namespace
}  // namespace kestrova::services::testing
