/*
 * Makes random tokens and keys, hashes text, and keeps a key in an owner-only file. Tokens, hashes
 * and keys share one form, lowercase hex, so a NewToken result is also a valid key for LoadKey.
 * LoadOrCreateKey ties the file functions together, and failures are thrown as std::runtime_error.
 */
#include "services/secrets.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kestrova::services {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text(size * 2, '0');
  for (std::size_t i = 0; i < size; ++i) {
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 15];
  }
  return text;
}

void RandomBytes(unsigned char* out, int size) {
  if (RAND_bytes(out, size) != 1) throw std::runtime_error("no random bytes from the system");
}

}  // namespace

std::string NewToken() {
  std::array<unsigned char, 32> bytes{};
  RandomBytes(bytes.data(), static_cast<int>(bytes.size()));
  return Hex(bytes.data(), bytes.size());
}

std::string HashSecret(const std::string& text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return Hex(digest.data(), size);
}

std::string KeyedHash(const std::string& key, const std::string& text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  // The key enters as the characters given. One from LoadKey counts as its 64 hex digits, not the
  // 32 bytes they spell; decoding it first would change every hash.
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
            text.size(), digest.data(), &size))
    throw std::runtime_error("HMAC-SHA-256 failed");
  return Hex(digest.data(), size);
}

std::string LoadKey(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  struct stat status {};
  char text[128] = "";
  // Asking the open descriptor rather than the path makes sure the permissions checked belong to
  // the file that is read.
  bool statted = ::fstat(fd, &status) == 0;
  ssize_t size = statted ? ::read(fd, text, sizeof text - 1) : -1;
  ::close(fd);
  if (!statted || size < 0) throw std::runtime_error("cannot read " + path);
  // As ssh does with private keys: a key others can read may already be theirs.
  if (status.st_mode & 077) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    throw std::runtime_error("permissions " + std::string(mode) + " for " + path +
                             " are too open: the key file must be readable only by its owner (chmod 600 " + path + ")");
  }
  std::string key(text, static_cast<std::size_t>(size));
  const char* blanks = " \t\r\n";
  // Trims the line break CreateKeyFile writes. For a text of blanks alone the first erase removes
  // everything; in the second npos + 1 wraps to 0, which is harmless on the empty string.
  key.erase(0, std::min(key.size(), key.find_first_not_of(blanks)));
  key.erase(key.find_last_not_of(blanks) + 1);
  if (key.size() != 64 || key.find_first_not_of("0123456789abcdef") != std::string::npos)
    throw std::runtime_error(path + " does not hold a key of 64 hex digits");
  return key;
}

std::string CreateKeyFile(const std::string& path, const std::string& key) {
  // Exclusive creation: two servers starting together must not end up with different keys.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Another process made the file first, so its key is returned and the one passed in is
    // dropped.
    if (errno == EEXIST) return LoadKey(path);
    throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  }
  std::string line = key + "\n";
  // A short write counts as a failure, and fsync has to succeed before the key is handed out for
  // use.
  bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + path);
  return key;
}

std::string LoadOrCreateKey(const std::string& path) {
  // Should the file appear after this test, the exclusive creation in CreateKeyFile notices it and
  // loads that key.
  if (::access(path.c_str(), F_OK) == 0) return LoadKey(path);
  return CreateKeyFile(path, NewToken());
}

unsigned RandomAliasNumber() {
  std::array<unsigned char, 4> bytes{};
  RandomBytes(bytes.data(), static_cast<int>(bytes.size()));
  // The cast matters for the top byte: as an int, a value of 128 or more shifted by 24 would not
  // fit.
  unsigned n = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<unsigned>(bytes[3]) << 24;
  // Yields 1000 to 9999, so 12345 gives 1000 + 3345 = 4345. Numbers can repeat between calls.
  return 1000 + n % 9000;
}

}  // namespace kestrova::services
