/*
 * Parses HTTP/1.x requests incrementally from a buffer the caller keeps filling. Feed removes what
 * it has understood from the front of that buffer and remembers its stage, so a request may arrive
 * in pieces of any size. It moves from request line to headers, then to a body of known length or
 * to chunks and trailers. Bytes behind a finished request stay in the buffer, and Take must hand
 * that request out before the next can be parsed. A failure is kept for good, with the HTTP status
 * to answer.
 */
#include "services/http_request_parser.h"

#include <algorithm>
#include <charconv>

namespace kestrova::services {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c > 0x20 && c < 0x7f &&
           std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) == std::string_view::npos;
  });
}

// Comma-separated tokens of a header such as Connection or Transfer-Encoding contain `word`.
bool ListHas(std::string_view list, std::string_view word) {
  // Only the list is lowered, so `word` must be given in lower case. Whole items are compared:
  // "Keep-Alive, Close" has "close", while "closed" does not.
  std::string lowered = Lower(list);
  std::string_view rest = lowered;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    if (Trim(rest.substr(0, comma)) == word) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// Lengths are digits only: a sign, blanks or a second value would let two readers of the
// same bytes disagree about where the body ends.
bool ParseLength(std::string_view text, std::size_t& value) {
  // Eighteen digits always fit in 64 bits. The end check below refuses text such as "12 3", where
  // parsing stops after 12.
  if (text.empty() || text.size() > 18) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

constexpr std::size_t kMaxChunkLine = 256;

}  // namespace

// Names are stored in lower case, so `name` must be too. The first match wins, an absent header
// looks like an empty one, and the view lives only as long as the request's headers stay
// unchanged.
std::string_view HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

std::string HttpRequest::JoinedHeader(std::string_view name) const {
  std::string joined;
  for (const auto& [key, value] : headers) {
    if (key != name) continue;
    if (!joined.empty()) joined += ", ";
    joined += value;
  }
  return joined;
}

HttpRequestParser::Status HttpRequestParser::Fail(int status) {
  errorStatus_ = status;
  return Status::Failed;
}

// Takes one line off the input, without its LF or CRLF. On false nothing is consumed, and tooLong
// tells an oversized line from an unfinished one. An unfinished line is measured as well, so a
// client that never sends a newline is refused once it passes the limit.
bool HttpRequestParser::NextLine(std::string& input, std::string& line, std::size_t limit, bool& tooLong) {
  auto end = input.find('\n');
  tooLong = (end == std::string::npos ? input.size() : end) > limit;
  if (tooLong || end == std::string::npos) return false;
  std::size_t size = end > 0 && input[end - 1] == '\r' ? end - 1 : end;
  line.assign(input, 0, size);
  input.erase(0, end + 1);
  return true;
}

HttpRequestParser::Status HttpRequestParser::Feed(std::string& input) {
  if (errorStatus_ != 0) return Status::Failed;
  std::string line;
  bool tooLong = false;
  while (stage_ == Stage::RequestLine || stage_ == Stage::Headers) {
    // The count can pass the maximum because of the two bytes added per line. With a maximum of
    // 100 and 102 counted, min makes the room 0 where a plain subtraction would wrap to a huge
    // number.
    std::size_t room = limits_.maxHeaderBytes - std::min(headerBytes_, limits_.maxHeaderBytes);
    if (!NextLine(input, line, room, tooLong)) return tooLong ? Fail(431) : Status::NeedMore;
    headerBytes_ += line.size() + 2;
    if (stage_ == Stage::RequestLine) {
      // Blank lines before a request are tolerated (some clients send one after a body).
      if (line.empty()) continue;
      // From the line handlers NeedMore means the line was accepted and the loop goes on; other
      // results end the call.
      if (auto status = RequestLine(line); status != Status::NeedMore) return status;
    } else if (line.empty()) {
      if (auto status = EndOfHeader(); status != Status::NeedMore) return status;
    } else if (auto status = HeaderLine(line); status != Status::NeedMore) {
      return status;
    }
  }
  for (;;) {
    switch (stage_) {
      case Stage::Body: {
        // Takes no more than the body still lacks: with 10 bytes left and 14 in the input, 4
        // remain for the next request.
        std::size_t n = std::min(bodyLeft_, input.size());
        request_.body.append(input, 0, n);
        input.erase(0, n);
        bodyLeft_ -= n;
        if (bodyLeft_ > 0) return Status::NeedMore;
        stage_ = Stage::Done;
        return Status::Done;
      }
      case Stage::ChunkSize: {
        if (!NextLine(input, line, kMaxChunkLine, tooLong)) return tooLong ? Fail(400) : Status::NeedMore;
        // Anything after a semicolon is a chunk extension and is ignored, so "1a;x=1" is a chunk
        // of 26 bytes.
        std::string_view size = Trim(std::string_view(line).substr(0, line.find(';')));
        std::size_t chunk = 0;
        auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), chunk, 16);
        if (size.empty() || size.size() > 8 || ec != std::errc() || end != size.data() + size.size()) return Fail(400);
        // The body never exceeds its maximum, so this subtraction cannot wrap, while adding the
        // sizes could. With a maximum of 100 and 90 held, a chunk of 11 gets 413.
        if (chunk > limits_.maxBodyBytes - request_.body.size()) return Fail(413);
        bodyLeft_ = chunk;
        stage_ = chunk == 0 ? Stage::Trailers : Stage::ChunkData;
        break;
      }
      case Stage::ChunkData: {
        std::size_t n = std::min(bodyLeft_, input.size());
        request_.body.append(input, 0, n);
        input.erase(0, n);
        bodyLeft_ -= n;
        if (bodyLeft_ > 0) return Status::NeedMore;
        stage_ = Stage::ChunkEnd;
        break;
      }
      case Stage::ChunkEnd:
        // Only a line ending may follow the chunk's data. If a chunk of 3 carries "abcd", the
        // leftover "d" makes a line that is not empty and the request fails.
        if (!NextLine(input, line, 2, tooLong)) return tooLong ? Fail(400) : Status::NeedMore;
        if (!line.empty()) return Fail(400);
        stage_ = Stage::ChunkSize;
        break;
      case Stage::Trailers: {
        // Trailers count against the header limits; their values are not used.
        std::size_t room = limits_.maxHeaderBytes - std::min(headerBytes_, limits_.maxHeaderBytes);
        if (!NextLine(input, line, room, tooLong)) return tooLong ? Fail(431) : Status::NeedMore;
        headerBytes_ += line.size() + 2;
        // A trailer line is dropped and the stage stays; the blank line ends the request.
        if (!line.empty()) break;
        stage_ = Stage::Done;
        return Status::Done;
      }
      case Stage::Done: return Status::Done;
      default: return Fail(400);
    }
  }
}

HttpRequestParser::Status HttpRequestParser::RequestLine(std::string_view line) {
  auto first = line.find(' ');
  auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  // Exactly two spaces are allowed, so a target containing a space is refused.
  if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) return Fail(400);
  std::string_view method = line.substr(0, first);
  std::string_view target = line.substr(first + 1, second - first - 1);
  std::string_view version = line.substr(second + 1);
  if (!IsToken(method) || target.empty() || target.front() != '/') return Fail(400);
  if (std::any_of(target.begin(), target.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
    return Fail(400);
  if (version == "HTTP/1.1") {
    request_.minorVersion = 1;
  } else if (version == "HTTP/1.0") {
    request_.minorVersion = 0;
  } else {
    // "HTTP/2.0" gets 505, as a version not served; text that is not HTTP at all gets 400.
    return Fail(version.substr(0, 5) == "HTTP/" ? 505 : 400);
  }
  request_.method = method;
  request_.target = target;
  stage_ = Stage::Headers;
  return Status::NeedMore;
}

HttpRequestParser::Status HttpRequestParser::HeaderLine(std::string_view line) {
  if (request_.headers.size() >= limits_.maxHeaderLines) return Fail(431);
  // Folded continuation lines are obsolete and a known way to smuggle headers past proxies.
  if (line.front() == ' ' || line.front() == '\t') return Fail(400);
  auto colon = line.find(':');
  // A space is not a token character, so "Host : x" fails here.
  if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return Fail(400);
  // A bare CR, NUL or other control in a value ends the line for some readers and not others.
  std::string_view value = line.substr(colon + 1);
  if (std::any_of(value.begin(), value.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }))
    return Fail(400);
  request_.headers.emplace_back(Lower(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
  return Status::NeedMore;
}

HttpRequestParser::Status HttpRequestParser::EndOfHeader() {
  std::string_view connection = request_.Header("connection");
  // HTTP/1.1 connections stay open unless told to close; HTTP/1.0 ones close unless asked to stay.
  request_.keepAlive = request_.minorVersion == 1 ? !ListHas(connection, "close") : ListHas(connection, "keep-alive");
  // Two credentials: which one counts would depend on the reader.
  if (std::count_if(request_.headers.begin(), request_.headers.end(),
                    [](const auto& header) { return header.first == "authorization"; }) > 1)
    return Fail(400);
  std::string transfer = request_.JoinedHeader("transfer-encoding");
  std::size_t lengths = 0;
  std::size_t length = 0;
  for (const auto& [key, value] : request_.headers) {
    if (key != "content-length") continue;
    std::size_t parsed = 0;
    // Repeated lengths pass only when equal: 5 and 5 is accepted, 5 and 6 is refused.
    if (!ParseLength(value, parsed) || (lengths > 0 && parsed != length)) return Fail(400);
    length = parsed;
    ++lengths;
  }
  if (!transfer.empty()) {
    // Only plain chunked bodies; a length beside a transfer coding is ambiguous.
    if (Lower(Trim(transfer)) != "chunked" || lengths > 0) return Fail(lengths > 0 ? 400 : 501);
    stage_ = Stage::ChunkSize;
  } else {
    // Without a length header this is 0, which means no body.
    if (length > limits_.maxBodyBytes) return Fail(413);
    bodyLeft_ = length;
    stage_ = Stage::Body;
  }
  expectContinue_ = ListHas(request_.Header("expect"), "100-continue") && request_.minorVersion == 1;
  // An empty body is complete already, so Feed can return Done without waiting for more bytes, and
  // there is nothing left to ask the client for.
  if (stage_ == Stage::Body && bodyLeft_ == 0) {
    expectContinue_ = false;
    stage_ = Stage::Done;
    return Status::Done;
  }
  return Status::NeedMore;
}

HttpRequest HttpRequestParser::Take() {
  // A moved-from request has unspecified contents, so a fresh one replaces it. The error status is
  // not reset: a failed parser stays failed.
  HttpRequest request = std::move(request_);
  request_ = HttpRequest{};
  stage_ = Stage::RequestLine;
  headerBytes_ = 0;
  bodyLeft_ = 0;
  expectContinue_ = false;
  return request;
}

}  // namespace kestrova::services
