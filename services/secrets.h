#pragma once
// Bearer tokens and the hashes the server keeps instead of them.

#include <string>

namespace kestrova::services {

// 256 random bits from the system's generator, as 64 lowercase hex digits.
std::string NewToken();
// SHA-256 of the text as 64 lowercase hex digits.
std::string HashSecret(const std::string& text);
// HMAC-SHA-256 of the text under the key, as 64 lowercase hex digits.
std::string KeyedHash(const std::string& key, const std::string& text);
// The server's key from the file (64 hex digits), made (owner-only) when the file is missing.
// Throws std::runtime_error when it can be neither read nor made.
std::string LoadOrCreateKey(const std::string& path);
// A short random number for new aliases.
unsigned RandomAliasNumber();

}  // namespace kestrova::services
