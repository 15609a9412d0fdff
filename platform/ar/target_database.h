#pragma once
// Image-target databases: "<name>.xml" lists the targets (a name and the printed size) and
// "<name>.dat" beside it holds what the tracker needs at load, the features and descriptors
// found on each target picture, so nothing is recomputed at start.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct TargetKeypoint {
  float x = 0, y = 0;  // pixels of the target picture, from the top left
  float size = 0, angle = 0, response = 0;
  int octave = 0;
};

inline constexpr int kDescriptorBytes = 32;  // 256-bit binary descriptors

struct ImageTarget {
  std::string name;                     // the car code printed on it
  float printedWidth = 0;               // metres
  float printedHeight = 0;              // metres
  int imageWidth = 0, imageHeight = 0;  // pixels of the picture the features were found on
  std::vector<TargetKeypoint> keypoints;
  std::vector<std::uint8_t> descriptors;  // kDescriptorBytes per keypoint, in keypoint order
};

struct TargetDatabase {
  std::string name;
  std::vector<ImageTarget> targets;
  const ImageTarget* Find(const std::string& targetName) const;
};

struct TargetDatabaseLoad {
  std::optional<TargetDatabase> database;
  std::string error;                 // why nothing loaded
  std::vector<std::string> refused;  // target names the name check refused (each logged)
};

// Reads "<folder>/<name>.xml" and "<folder>/<name>.dat". A target whose name `acceptName`
// refuses is left out with a logged error; a damaged or missing file loads nothing.
TargetDatabaseLoad LoadTargetDatabase(const std::string& folder, const std::string& name,
                                      const std::function<bool(const std::string&)>& acceptName = {});
// The two file forms; Parse* fill `error` and return nothing when the text or bytes are bad.
std::string TargetDatabaseXml(const TargetDatabase& database);
std::vector<std::uint8_t> TargetDatabaseDat(const TargetDatabase& database);

struct XmlTarget {
  std::string name;
  float width = 0, height = 0;
};
std::optional<std::vector<XmlTarget>> ParseTargetDatabaseXml(const std::string& text, std::string& error);
std::optional<std::vector<ImageTarget>> ParseTargetDatabaseDat(const std::vector<std::uint8_t>& bytes,
                                                               std::string& error);

}  // namespace kestrova
