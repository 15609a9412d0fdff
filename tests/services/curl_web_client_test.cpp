/*
 * Drives the libcurl web client against a small httplib server with a fixed date, an echo and a
 * slow route. Send works in the background and hands its response to the main-thread queue, which
 * SendAndWait drains; SendBlocking returns the response directly. Failures of the transport are
 * expected as error texts in the response, also when the client is destroyed while a request runs.
 */
#include <chrono>
#include <optional>
#include <thread>

#include <httplib.h>

#include "client_fixture.h"

namespace kestrova::services::testing {
namespace {

class CurlWebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThread::Clear();
    server_.Get("/date", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Date", "Sat, 07 Mar 2026 10:00:00 GMT");
      res.set_content(R"({"countryCode":"BE"})", "application/json");
    });
    // Answers with the X-Test header and the body joined by a colon, so one string shows that both
    // arrived.
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 201;
      res.set_content(req.get_header_value("X-Test") + ":" + req.body, "text/plain");
    });
    // The 1.5 s delay outlasts both the 0.2 s time-out and the 100 ms wait used in the tests
    // below.
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    // An idle kept-alive connection can hold a server thread until this time is up, which would
    // delay the join in TearDown.
    server_.set_keep_alive_timeout(1);
    // Binding before the thread starts makes the port known to Url as soon as SetUp returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
    MainThread::Clear();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Sends the request and drains the queue until its callback has run on this same thread. If none
  // comes in time, the test fails and the result is "no answer" with status 0.
  WebResponse SendAndWait(WebRequest request) {
    std::optional<WebResponse> response;
    auto caller = std::this_thread::get_id();
    web_.Send(std::move(request), [&](const WebResponse& r) {
      EXPECT_EQ(std::this_thread::get_id(), caller);  // on the main thread's drain
      response = r;
    });
    EXPECT_TRUE(RunUntil([&] { return response.has_value(); }));
    return response.value_or(WebResponse{"no answer", 0, {}, {}});
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  CurlWebClient web_;
};

TEST_F(CurlWebClientTest, GetsStatusHeadersAndJson) {
  WebRequest request;
  request.url = Url("/date");
  auto response = SendAndWait(request);
  ASSERT_TRUE(response.Ok()) << response.error;
  EXPECT_EQ(response.Header("date"), "Sat, 07 Mar 2026 10:00:00 GMT");
  EXPECT_EQ(ParseJson(response.body).value["countryCode"], "BE");
  // "date" and "DATE" both find the header sent as "Date", because lookup ignores case.
  EXPECT_EQ(web_.SendBlocking(request).Header("DATE"), "Sat, 07 Mar 2026 10:00:00 GMT");
}

TEST_F(CurlWebClientTest, PostsBodiesWithHeaders) {
  auto response = SendAndWait(JsonPost(Url("/echo"), {{"a", 1}}, {{"X-Test", "yes"}}));
  // A status other than 200 shows that the server's own code is passed on.
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, R"(yes:{"a":1})");
}

TEST_F(CurlWebClientTest, FailuresAreReportedNotThrown) {
  WebRequest slow;
  slow.url = Url("/slow");
  slow.timeoutSeconds = 0.2;
  EXPECT_EQ(SendAndWait(slow).error, "timeout");
  WebRequest nowhere;
  nowhere.url = "http://127.0.0.1:1/";
  auto refused = SendAndWait(nowhere);
  EXPECT_FALSE(refused.Answered());
  EXPECT_EQ(refused.status, 0);
  WebRequest file;
  // libcurl can read local files through such addresses, so the client itself has to refuse them.
  file.url = "file:///etc/hostname";
  EXPECT_FALSE(SendAndWait(file).Answered());
  // Text that is not JSON comes back as an error value, not as an exception.
  EXPECT_EQ(ParseJson("<html>").error, "the answer is not JSON");
}

TEST_F(CurlWebClientTest, RequestsRunningAtDestructionCompleteAsCancelled) {
  std::optional<WebResponse> response;
  {
    CurlWebClient shortLived;
    WebRequest slow;
    slow.url = Url("/slow");
    shortLived.Send(slow, [&](const WebResponse& r) { response = r; });
    // Gives the request time to reach the slow route, so it is still running when the block ends
    // and destroys the client.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The cancelled callback is drained after its client is gone, which is why `response` is
  // declared outside the block.
  ASSERT_TRUE(RunUntil([&] { return response.has_value(); }));
  EXPECT_EQ(response->error, "cancelled");
}

}  // namespace
}  // namespace kestrova::services::testing
