// Feeds arbitrary bytes to the HTTP request parser, split where the first byte says, under
// small limits. Whatever comes in, the parser must stop at its caps and never read past them.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/http_request_parser.h"

using namespace kestrova::services;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t step = 1 + data[0] % 32;
  const HttpLimits limits{512, 8, 64};
  HttpRequestParser parser(limits);
  std::string input;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    input += bytes.substr(at, step);
    for (;;) {
      auto status = parser.Feed(input);
      if (status == HttpRequestParser::Status::Failed) return 0;
      if (status == HttpRequestParser::Status::NeedMore) break;
      HttpRequest request = parser.Take();
      if (request.body.size() > limits.maxBodyBytes || request.headers.size() > limits.maxHeaderLines) std::abort();
    }
    // Unparsed bytes wait for the rest of a line; a line is never longer than the header cap.
    if (input.size() > limits.maxHeaderBytes + step) std::abort();
  }
  return 0;
}
