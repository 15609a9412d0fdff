#pragma once
// A plain TCP connection to a test server, for requests no ordinary client would send:
// slow, oversize, repeated headers, nothing at all.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kestrova::services::testing {

struct RawAnswer {
  int status = 0;  // 0: no answer in time; -1: closed before an answer
  std::string head, body;
};

class RawConnection {
 public:
  explicit RawConnection(int port, int timeoutMs = 3000) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return connected_; }
  // False once the server has closed or reset the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Bytes that have arrived (up to 64 KB), waiting up to the time-out for the first.
  std::string Available() {
    char chunk[65536];
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n == 0) closed_ = true;
    return n > 0 ? std::string(chunk, static_cast<std::size_t>(n)) : std::string();
  }
  RawAnswer Read() {
    RawAnswer answer;
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!Fill()) return answer.status = closed_ ? -1 : 0, answer;
    }
    answer.head = buffer_.substr(0, end + 2);
    answer.status = std::atoi(buffer_.c_str() + 9);
    std::size_t length = 0;
    if (auto at = answer.head.find("Content-Length: "); at != std::string::npos)
      length = std::strtoul(answer.head.c_str() + at + 16, nullptr, 10);
    bool head = false;
    std::swap(head, headOnly_);
    if (head) length = 0;
    while (buffer_.size() < end + 4 + length) {
      if (!Fill()) return answer.status = closed_ ? -1 : 0, answer;
    }
    answer.body = buffer_.substr(end + 4, length);
    buffer_.erase(0, end + 4 + length);
    return answer;
  }
  // The next Read expects an answer to HEAD: headers only.
  void ExpectHeadAnswer() { headOnly_ = true; }
  // True when the server closes the connection within the time-out (bytes before are dropped).
  bool ClosedByServer() {
    while (!closed_) {
      if (!Fill()) return closed_;
    }
    return true;
  }

 private:
  bool Fill() {
    char chunk[4096];
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) closed_ = true;
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  bool connected_ = false;
  bool closed_ = false;
  bool headOnly_ = false;
  std::string buffer_;
};

}  // namespace kestrova::services::testing
