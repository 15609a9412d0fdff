/*
 * Keeps one process-wide quality state, a table index plus the shadow mode in force, and answers
 * the quality queries from it. SetQualityLevel writes both parts and SetShadows only the mode,
 * while resolution, distance and anti-aliasing are looked up in the static table through the
 * index. The scene look is a separate shared object, handed out by reference.
 */
#include "platform/rendering/render_settings.h"

#include <algorithm>

namespace kestrova {

namespace {
struct QualityState {
  // Both starting values repeat the last row of the table (index 2, All), so they have to change
  // along with it.
  int level = 2;
  ShadowQuality shadows = ShadowQuality::All;
};
QualityState& State() {
  static QualityState s;
  return s;
}
}  // namespace

RenderSettings& RenderSettings::current() {
  static RenderSettings settings;
  return settings;
}

const std::vector<QualityLevel>& QualitySettings::levels() {
  static const std::vector<QualityLevel> table = {
      {"Fast", ShadowQuality::Disable, ShadowResolution::Low, 0, 0},
      {"Good", ShadowQuality::HardOnly, ShadowResolution::Low, 50, 0},
      {"Beautiful", ShadowQuality::All, ShadowResolution::High, 90, 4},
  };
  return table;
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const QualityLevel& l : levels()) out.push_back(l.name);
  return out;
}

int QualitySettings::GetQualityLevel() { return State().level; }

void QualitySettings::SetQualityLevel(int level) {
  // With three levels, 3 becomes 2 and -1 becomes 0, so stepping past either end stays put.
  State().level = std::clamp(level, 0, static_cast<int>(levels().size()) - 1);
  // Replaces whatever SetShadows chose before, even when the level stays the same.
  State().shadows = levels()[State().level].shadows;
}

ShadowQuality QualitySettings::shadows() { return State().shadows; }
void QualitySettings::SetShadows(ShadowQuality quality) { State().shadows = quality; }
ShadowResolution QualitySettings::shadowResolution() { return levels()[State().level].shadowResolution; }
float QualitySettings::shadowDistance() {
  // A level without shadows still gets a distance when a switch turns them on.
  float d = levels()[State().level].shadowDistance;
  // "Fast" stores 0 and so reads as 40.
  return d > 0 ? d : 40.0f;
}
int QualitySettings::antiAliasing() { return levels()[State().level].antiAliasing; }

void QualitySettings::Reset() { SetQualityLevel(static_cast<int>(levels().size()) - 1); }

const char* ToString(ShadowQuality q) {
  switch (q) {
    case ShadowQuality::Disable: return "Disable";
    case ShadowQuality::HardOnly: return "HardOnly";
    case ShadowQuality::All: return "All";
  }
  return "?";
}

}  // namespace kestrova
