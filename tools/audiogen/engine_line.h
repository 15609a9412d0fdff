#pragma once
// What the records' engine line ("2.0 L 4 cyl. | 150 hp | ...") says about the engine's sound:
// how many cylinders and how they stand.

#include <string>

namespace kestrova::audiogen {

enum class CylinderLayout { Inline, Vee };

struct EngineLine {
  int cylinders = 0;  // 0 when the line could not be read
  CylinderLayout layout = CylinderLayout::Inline;
  std::string error;  // what could not be read
};

// Reads the first part of the line: "<n> cyl." for an inline engine, "V<n>" for a vee.
EngineLine ParseEngineLine(const std::string& text);

}  // namespace kestrova::audiogen
