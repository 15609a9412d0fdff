#pragma once
// Where the sign-in token is kept between runs (the device preference store in the game).
// The token is a secret: implementations never log it.

#include <string>

namespace kestrova {

class TokenStore {
 public:
  virtual ~TokenStore() = default;
  virtual std::string Load() = 0;  // empty when none is kept
  virtual void Save(const std::string& token) = 0;
  virtual void Clear() = 0;
};

}  // namespace kestrova
