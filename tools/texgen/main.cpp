// kestrova-texgen: writes the surface textures of the tracks (asphalt with its markings, grass,
// gravel, rock, sand, concrete, barriers, kerbs, houses, roofs, water) to data/textures. The
// same program always writes the same bytes.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "platform/rendering/image.h"
#include "tools/texgen/textures.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the track surface textures"};
  std::string data = KESTROVA_SOURCE_DATA_DIR;
  app.add_option("--data", data, "data folder to write into");
  CLI11_PARSE(app, argc, argv);
  const std::filesystem::path folder = std::filesystem::path(data) / "textures";
  std::filesystem::create_directories(folder);
  bool ok = true;
  for (const auto& t : kestrova::texgen::MakeTextures()) {
    ok &= kestrova::WritePng((folder / (t.name + ".png")).string(), t.image);
    std::cout << t.name << ": " << t.image.width << "x" << t.image.height << "\n";
  }
  return ok ? 0 : 1;
}
