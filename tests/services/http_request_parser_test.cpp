/*
 * Gives HttpRequestParser raw bytes and checks the request it reads, the status it refuses with
 * and the bytes it leaves over. Most inputs go through Parse(), which uses a fresh parser for each
 * way of splitting them. The caller owns the input string and adds to it between calls of Feed();
 * once that returns Done, Take() hands over the request, and what remains in the string belongs to
 * the next one.
 */
#include "services/http_request_parser.h"

#include <gtest/gtest.h>

namespace kestrova::services {
namespace {

using Status = HttpRequestParser::Status;

struct Outcome {
  Status status;
  int error = 0;
  HttpRequest request;
};

// Feeds the bytes whole, then again one byte at a time: a request split anywhere by the
// network must read the same.
Outcome Parse(const std::string& bytes, HttpLimits limits = {}) {
  Outcome whole{Status::NeedMore, 0, {}};
  for (bool byByte : {false, true}) {
    HttpRequestParser parser(limits);
    std::string input;
    Status status = Status::NeedMore;
    // The whole feed steps by the full length and so runs once. Both feeds stop at the first
    // status other than NeedMore, so bytes after a finished or refused request are not fed.
    for (std::size_t i = 0; i < bytes.size() && status == Status::NeedMore; i += byByte ? 1 : bytes.size()) {
      input += bytes.substr(i, byByte ? 1 : bytes.size());
      status = parser.Feed(input);
    }
    // The request is taken only after Done; for the other statuses an empty one stands in.
    Outcome outcome{status, parser.ErrorStatus(), status == Status::Done ? parser.Take() : HttpRequest{}};
    if (!byByte) {
      whole = outcome;
    } else {
      EXPECT_EQ(outcome.status, whole.status) << bytes;
      EXPECT_EQ(outcome.request.body, whole.request.body) << bytes;
    }
  }
  return whole;
}

TEST(HttpRequestParser, ReadsRequestsHoweverTheyAreSplit) {
  auto get =
      Parse("GET /v1/a%2Fb?x=1 HTTP/1.1\r\nHost: h\r\nX-Forwarded-For: 1.1.1.1\r\nx-forwarded-for: 2.2.2.2\r\n\r\n");
  ASSERT_EQ(get.status, Status::Done);
  EXPECT_EQ(get.request.method, "GET");
  EXPECT_EQ(get.request.target, "/v1/a%2Fb?x=1");
  // The two lines differ in case but count as one header, joined in the order they came.
  EXPECT_EQ(get.request.JoinedHeader("x-forwarded-for"), "1.1.1.1, 2.2.2.2");
  EXPECT_TRUE(get.request.keepAlive);

  auto post = Parse("POST /p HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  EXPECT_EQ(post.request.body, "hello");
  EXPECT_FALSE(post.request.keepAlive);

  auto chunked =
      Parse("POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nT: 1\r\n\r\n");
  EXPECT_EQ(chunked.status, Status::Done);
  // The chunk extension `;ext=1` and the trailer `T: 1` are read past and do not reach the body.
  EXPECT_EQ(chunked.request.body, "abcde");

  // HTTP/1.0 closes after the answer unless asked otherwise, while 1.1 keeps the connection open.
  EXPECT_FALSE(Parse("GET / HTTP/1.0\r\n\r\n").request.keepAlive);
  EXPECT_EQ(Parse("GET /p HTTP/1.1\r\n").status, Status::NeedMore);
}

TEST(HttpRequestParser, RefusesWhatTwoReadersCouldDisagreeOnOrWhatIsTooLarge) {
  // The cases below just pass these limits: five header lines against 4, and a body of 11 bytes
  // against 10, either announced at once or as chunks of 8 + 3.
  HttpLimits small{256, 4, 10};
  struct Case {
    const char* name;
    // A std::string, because the NUL case needs its length given: 16 bytes of request line, 4 + 1
    // + 1 of header and 4 of line ends make 26.
    std::string bytes;
    int error;
  } cases[] = {
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
      {"signed length", "POST / HTTP/1.1\r\nContent-Length: +3\r\n\r\nabc", 400},
      {"length and chunks", "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"other coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
      {"folded header", "GET / HTTP/1.1\r\nA: b\r\n  c\r\n\r\n", 400},
      {"space in name", "GET / HTTP/1.1\r\nA b: c\r\n\r\n", 400},
      {"bare CR in a value", "GET / HTTP/1.1\r\nA: b\rX-Admin: 1\r\n\r\n", 400},
      {"NUL in a value", std::string("GET / HTTP/1.1\r\nA: b\0c\r\n\r\n", 26), 400},
      {"two credentials", "GET / HTTP/1.1\r\nAuthorization: Bearer a\r\nAuthorization: Bearer b\r\n\r\n", 400},
      {"no slash", "GET http://x/ HTTP/1.1\r\n\r\n", 400},
      {"newer version", "GET / HTTP/2.0\r\n\r\n", 505},
      {"garbage", "\x16\x03\x01\x02\xfc\x03\x03\r\n\r\n", 400},
      {"body over the cap", "POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", 413},
      {"chunks over the cap", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n8\r\n12345678\r\n3\r\n", 413},
      {"header over the cap", "GET / HTTP/1.1\r\nA: " + std::string(300, 'a') + "\r\n\r\n", 431},
      {"too many lines", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    auto outcome = Parse(c.bytes, small);
    EXPECT_EQ(outcome.status, Status::Failed) << c.name;
    EXPECT_EQ(outcome.error, c.error) << c.name;
  }
}

TEST(HttpRequestParser, KeepsPipelinedBytesForTheNextRequest) {
  HttpRequestParser parser{HttpLimits{}};
  std::string input = "GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\nGET /c";
  ASSERT_EQ(parser.Feed(input), Status::Done);
  EXPECT_EQ(parser.Take().target, "/a");
  // Nothing was added to the input, so /b has to come from the bytes the first call left there.
  ASSERT_EQ(parser.Feed(input), Status::Done);
  EXPECT_EQ(parser.Take().target, "/b");
  // The unfinished third request waits for more bytes and is not an error.
  EXPECT_EQ(parser.Feed(input), Status::NeedMore);
}

}  // namespace
}  // namespace kestrova::services
