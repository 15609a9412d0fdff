#include "platform/rendering/material.h"

namespace kestrova {

// Uses find, so asking for an unset name returns fallback without inserting it.
float Material::GetFloat(const std::string& property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

}  // namespace kestrova
