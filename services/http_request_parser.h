#pragma once
// Reads HTTP/1.x requests from the bytes of one connection as they arrive. Limits are checked
// as early as the bytes allow: the header block and its line count while it is still coming,
// a declared body length as soon as the header ends, so nothing oversize is ever buffered.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::services {

struct HttpLimits {
  std::size_t maxHeaderBytes = 16 * 1024;  // request line and header lines together
  std::size_t maxHeaderLines = 100;
  std::size_t maxBodyBytes = 16 * 1024;
};

struct HttpRequest {
  std::string method;
  std::string target;  // as sent: raw path and query, nothing decoded
  int minorVersion = 1;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
  std::string body;
  bool keepAlive = true;

  // The value of the first header of that (lower-case) name; empty when absent.
  std::string_view Header(std::string_view name) const;
  // Every header of that name joined with ", ", as repeated list headers mean.
  std::string JoinedHeader(std::string_view name) const;
};

class HttpRequestParser {
 public:
  enum class Status {
    NeedMore,  // the request is not complete yet
    Done,      // Take() the request
    Failed,    // answer ErrorStatus() and close the connection
  };

  explicit HttpRequestParser(const HttpLimits& limits) : limits_(limits) {}

  // Consumes bytes from the front of `input` (erasing what it used). Stops after one request.
  Status Feed(std::string& input);
  HttpRequest Take();
  int ErrorStatus() const { return errorStatus_; }
  // The header is complete and announced "Expect: 100-continue"; the body is still to come.
  bool WantsContinue() const { return expectContinue_ && stage_ != Stage::Done; }
  void ContinueSent() { expectContinue_ = false; }
  // The body of the request being read, as far as it is known: its declared length, or the
  // chunks so far with the one announced.
  std::size_t BodyBytes() const { return request_.body.size() + bodyLeft_; }

 private:
  enum class Stage { RequestLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };

  Status Fail(int status);
  Status HeaderLine(std::string_view line);
  Status RequestLine(std::string_view line);
  Status EndOfHeader();
  // A whole line (without CR LF) from the front of input, or false when it is not complete.
  bool NextLine(std::string& input, std::string& line, std::size_t limit, bool& tooLong);

  HttpLimits limits_;
  Stage stage_ = Stage::RequestLine;
  HttpRequest request_;
  std::size_t headerBytes_ = 0;
  std::size_t bodyLeft_ = 0;
  bool expectContinue_ = false;
  int errorStatus_ = 0;
};

}  // namespace kestrova::services
