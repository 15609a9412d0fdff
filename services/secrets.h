#pragma once
// Bearer tokens and the hashes the server keeps instead of them.

#include <string>

namespace kestrova::services {

// 256 random bits from the system's generator, as 64 lowercase hex digits.
std::string NewToken();
// SHA-256 of the text as 64 lowercase hex digits.
std::string HashSecret(const std::string& text);
// A short random number for new aliases.
unsigned RandomAliasNumber();

}  // namespace kestrova::services
