/*
 * Makes random tokens, keys and alias numbers and turns text into digests, sharing one hex helper
 * so that tokens, hashes and the key file use the same alphabet. A failure in OpenSSL throws
 * rather than returning a partial result. A key is read from its file if there is one, else drawn
 * as a token and stored.
 */
#include "services/secrets.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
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

// The key's characters go in as they stand: hex text is not decoded to bytes, and decoding it
// would change every hash.
std::string KeyedHash(const std::string& key, const std::string& text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
            text.size(), digest.data(), &size))
    throw std::runtime_error("HMAC-SHA-256 failed");
  return Hex(digest.data(), size);
}

std::string LoadOrCreateKey(const std::string& path) {
  auto valid = [](const std::string& key) {
    return key.size() == 64 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  std::string key;
  if (std::ifstream in(path); in) {
    in >> key;
    // A malformed file stops the load instead of being replaced, since a new key would change the
    // keyed hashes made under the old one.
    if (!valid(key)) throw std::runtime_error(path + " does not hold a key of 64 hex digits");
    return key;
  }
  key = NewToken();
  // Exclusive creation: two servers starting together must not end up with different keys.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return LoadOrCreateKey(path);
    throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  }
  std::string line = key + "\n";
  // Success takes all 65 bytes and an fsync, so the key is on disk before a caller can hash with
  // it.
  bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + path);
  return key;
}

unsigned RandomAliasNumber() {
  std::array<unsigned char, 4> bytes{};
  RandomBytes(bytes.data(), static_cast<int>(bytes.size()));
  // The cast matters for the top byte: from 128 up, its shift would reach the sign bit of an int.
  unsigned n = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<unsigned>(bytes[3]) << 24;
  // Gives 1000..9999, so the number has four digits: n = 12345 leaves 3345 and yields 4345.
  return 1000 + n % 9000;
}

}  // namespace kestrova::services
