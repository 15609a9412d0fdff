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
// The key in the file (64 hex digits). Throws std::runtime_error when the file is missing,
// unreadable, malformed, or readable or writable by anyone but its owner.
std::string LoadKey(const std::string& path);
// Writes `key` into a new owner-only file; if another process made the file first, its key.
// Throws std::runtime_error when it can be neither made nor read.
std::string CreateKeyFile(const std::string& path, const std::string& key);
// The key in the file, made with a new key when the file is missing.
std::string LoadOrCreateKey(const std::string& path);
// A short random number for new aliases.
unsigned RandomAliasNumber();

}  // namespace kestrova::services
