// The transport under clients that behave like phones on bad networks, or like attackers:
// idle and slow connections, oversize headers and bodies, repeated list headers.

#include <thread>
#include <vector>

#include <httplib.h>

#include "in_process_server.h"
#include "raw_connection.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

// Each test gets its own server, on a port the system picks, with limits low enough to reach
// within a second or two.
class HttpLimitsTest : public ::testing::Test {
 protected:
  static ServerSettings Settings(const TempFolder& folder) {
    ServerSettings settings;
    settings.port = 0;
    settings.threads = 2;  // few workers: a connection that held one would be seen at once
    settings.readTimeoutSeconds = 1;
    settings.database = folder.File("limits.db");
    settings.trustedProxies = {"127.0.0.1"};
    settings.largeBodies = 2;
    return settings;
  }
  int Port() { return server_.Port(); }

  // Declared before server_, whose settings take the database path from it; members are built in
  // this order and destroyed in reverse, so the folder outlives the server.
  TempFolder folder_;
  InProcessServer server_{Settings(folder_)};
};

TEST_F(HttpLimitsTest, IdleAndSlowConnectionsDoNotKeepOthersWaiting) {
  std::vector<std::unique_ptr<RawConnection>> idle, slow;
  for (int i = 0; i < 50; ++i) idle.push_back(std::make_unique<RawConnection>(Port()));
  for (int i = 0; i < 10; ++i) {
    slow.push_back(std::make_unique<RawConnection>(Port()));
    // The blank line that ends a header is left out, so these ten requests stay unfinished, five
    // for each of the two workers.
    slow.back()->Send("GET /health HTTP/1.1\r\nHost: x\r\n");
  }
  httplib::Client client("127.0.0.1", Port());
  // Half a second is less than the 1 s read time-out, so a request that had to wait for the slow
  // connections to expire would fail here.
  client.set_read_timeout(0, 500'000);
  for (int i = 0; i < 5; ++i) {
    auto res = client.Get("/health");
    ASSERT_TRUE(res) << "request " << i << " waited behind idle or slow connections";
    EXPECT_EQ(res->status, 200);
  }
}

TEST_F(HttpLimitsTest, ARequestMustArriveWholeWithinItsDeadlineHoweverSteadily) {
  RawConnection slow(Port(), 200);
  ASSERT_TRUE(slow.Send("GET /health HTTP/1.1\r\n"));
  // A line every 200 ms would pass any per-read time-out; the whole request has 1 s.
  RawAnswer answer;
  int lines = 0;
  // Each turn waits up to 200 ms for an answer, so the 1 s deadline falls after about five lines.
  // Nine leaves slack for a slow machine, and 20 ends the loop if no answer comes.
  for (; lines < 20 && answer.status <= 0; ++lines) {
    slow.Send("X-Line-" + std::to_string(lines) + ": 1\r\n");
    answer = slow.Read();
  }
  EXPECT_EQ(answer.status, 408);
  EXPECT_LE(lines, 9);
  EXPECT_TRUE(slow.ClosedByServer());
}

TEST_F(HttpLimitsTest, OversizeHeadersAreRefusedWith431) {
  // Each case goes over a different bound: about 200 kB in all, one line of 20'000 characters, and
  // 101 short lines.
  struct Case {
    const char* name;
    std::string extra;
  } cases[] = {
      {"one huge block",
       [] {
         std::string lines;
         for (int i = 0; i < 200; ++i)
           lines += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
         return lines;
       }()},
      {"one huge line", "X-Long: " + std::string(20'000, 'b') + "\r\n"},
      {"too many short lines",
       [] {
         std::string lines;
         for (int i = 0; i < 101; ++i) lines += "X-" + std::to_string(i) + ": 1\r\n";
         return lines;
       }()},
  };
  for (const auto& c : cases) {
    RawConnection connection(Port());
    connection.Send("GET /health HTTP/1.1\r\n" + c.extra + "\r\n");
    auto answer = connection.Read();
    EXPECT_EQ(answer.status, 431) << c.name;
    EXPECT_EQ(json::parse(answer.body)["error"], "header too large") << c.name;
    EXPECT_TRUE(connection.ClosedByServer()) << c.name;
  }
  std::string hundred;
  // Host and these 99 make exactly 100 lines, which still pass; the 101 above do not.
  for (int i = 0; i < 99; ++i) hundred += "X-" + std::to_string(i) + ": 1\r\n";
  RawConnection fine(Port());
  fine.Send("GET /health HTTP/1.1\r\nHost: x\r\n" + hundred + "\r\n");
  EXPECT_EQ(fine.Read().status, 200);
}

TEST_F(HttpLimitsTest, AnOversizeBodyIsRefusedAsSoonAsItsLengthIsKnown) {
  for (const char* expect : {"", "Expect: 100-continue\r\n"}) {
    RawConnection connection(Port(), 700);  // well inside the 1 s request deadline
    // None of the announced 100 MB is sent, so the 413 can rest on Content-Length alone. With the
    // Expect line it must come in place of a 100.
    connection.Send(std::string("POST /v1/sign-in HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n") + expect +
                    "\r\n");
    auto answer = connection.Read();
    EXPECT_EQ(answer.status, 413) << expect;
    EXPECT_EQ(json::parse(answer.body)["error"], "body too large");
  }
}

TEST_F(HttpLimitsTest, OnlyAFewLargeBodiesAreReadAtOnce) {
  // Score posts may carry megabytes of run; a crowd of them must not take the server's memory.
  const std::string large = "POST /v1/leaderboards/X_BE/scores HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n";
  RawConnection first(Port(), 3000), second(Port(), 3000);
  // The first sends no body at all and the second 1000 bytes of a million: a slot is taken once
  // the length is announced, not when the bytes arrive.
  ASSERT_TRUE(first.Send(large) && second.Send(large + std::string(1000, 'x')));
  // Gives the server time to read both headers; otherwise the third could get one of the two
  // slots.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawConnection third(Port(), 700);
  ASSERT_TRUE(third.Send(large));
  EXPECT_EQ(third.Read().status, 503);
  RawConnection small(Port(), 700);
  small.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(small.Read().status, 200) << "everyday requests are not held up";
  // The holders run out of time; their slots come back.
  EXPECT_EQ(first.Read().status, 408);
  EXPECT_EQ(second.Read().status, 408);
  RawConnection later(Port(), 3000);
  // This body arrives whole but carries no token, so 401 instead of 503 shows that the request got
  // a slot and was handled.
  ASSERT_TRUE(later.Send(large + std::string(1000000, ' ')));
  EXPECT_EQ(later.Read().status, 401);
}

TEST_F(HttpLimitsTest, HeadOfHealthAnswersLikeGetWithoutTheBody) {
  RawConnection connection(Port());
  connection.Send("HEAD /health HTTP/1.1\r\nHost: x\r\n\r\n");
  // A HEAD answer gives the length of a body that does not follow, so the reader has to be told
  // before it reads.
  connection.ExpectHeadAnswer();
  auto head = connection.Read();
  EXPECT_EQ(head.status, 200);
  EXPECT_NE(head.head.find("Content-Length: "), std::string::npos);
  // Nothing follows the header: the next answer on the connection is read cleanly.
  connection.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
  auto get = connection.Read();
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(json::parse(get.body)["status"], "ok");
}

TEST_F(HttpLimitsTest, EveryForwardedForLineCountsBehindATrustedProxy) {
  RawConnection connection(Port());
  connection.Send(
      "GET /geo HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 203.0.113.9\r\n"
      "X-Forwarded-For: 198.51.100.7, 127.0.0.1\r\n\r\n");
  auto answer = connection.Read();
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(json::parse(answer.body)["query"], "198.51.100.7");
}

TEST_F(HttpLimitsTest, PipelinedChunkedAndContinuedRequestsAreAnswered) {
  RawConnection connection(Port());
  connection.Send(
      "GET /health HTTP/1.1\r\nHost: x\r\n\r\n"
      "POST /v1/sign-in HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
      "6\r\n{\"devi\r\n0e\r\nce\":\"chunky\"}\r\n0\r\n\r\n");
  EXPECT_EQ(connection.Read().status, 200);
  auto signIn = connection.Read();
  EXPECT_EQ(signIn.status, 200) << signIn.body;
  std::string body = R"({"device":"patient"})";
  connection.Send("POST /v1/sign-in HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n");
  // The body is held back until the 100 arrives, so a server that waited for the body first would
  // run into its deadline.
  EXPECT_EQ(connection.Read().status, 100);
  connection.Send(body);
  EXPECT_EQ(connection.Read().status, 200);
}

}  // namespace
}  // namespace kestrova::services::testing
