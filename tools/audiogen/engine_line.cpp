/*
 * Turns the text before the first bar into a cylinder count and a layout, or into a count of 0
 * with a message that quotes the text.
 */
#include "tools/audiogen/engine_line.h"

#include <regex>

namespace kestrova::audiogen {

EngineLine ParseEngineLine(const std::string& text) {
  // Without a bar, find gives npos and substr takes the whole line.
  const std::string engine = text.substr(0, text.find('|'));
  static const std::regex vee(R"((^|\s)V(\d{1,2})(\s|$))");
  static const std::regex inLine(R"((^|\s)(\d{1,2}) cyl\.?(\s|$))");
  EngineLine line;
  std::smatch m;
  // The vee is tried first, so it wins if both forms appear.
  if (std::regex_search(engine, m, vee)) {
    line.layout = CylinderLayout::Vee;
    line.cylinders = std::stoi(m[2].str());
  } else if (std::regex_search(engine, m, inLine)) {
    line.cylinders = std::stoi(m[2].str());
  } else {
    return {0, CylinderLayout::Inline, "no cylinder count (\"4 cyl.\" or \"V8\") in \"" + engine + "\""};
  }
  const bool even = line.cylinders % 2 == 0;
  if (line.cylinders < 1 || line.cylinders > 16 || (line.layout == CylinderLayout::Vee && !even))
    return {0, CylinderLayout::Inline, "no engine has the cylinders of \"" + engine + "\""};
  return line;
}

}  // namespace kestrova::audiogen
