// kestrova-audiogen: writes every clip the game plays into data/audio/ (or DIR/audio with
// --data DIR). The engine clips follow each car's engine line in the records and its idle in
// the tuning. The samples are synthesised deterministically, so a run gives the same files
// byte for byte.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "tools/audiogen/sounds.h"
#include "tools/audiogen/wav_writer.h"

int main(int argc, char** argv) {
  CLI::App app{"Generates the game's sound clips"};
  std::string data = KESTROVA_SOURCE_DATA_DIR;
  app.add_option("--data", data, "data folder to write into (its audio/ folder)");
  CLI11_PARSE(app, argc, argv);

  const kestrova::audiogen::CarEngines engines = kestrova::audiogen::LoadCarEngines();
  if (!engines.error.empty()) {
    std::cerr << engines.error << "\n";
    return 1;
  }
  const std::string out = data + "/audio";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::cerr << "cannot create " << out << ": " << ec.message() << "\n";
    return 1;
  }
  for (const auto& v : engines.voices)
    std::cout << v.code << ": " << v.engine.cylinders
              << (v.engine.layout == kestrova::audiogen::CylinderLayout::Vee ? " in a vee" : " in line") << ", idle "
              << v.idleRpm << " rpm, firing " << v.engine.cylinders * v.idleRpm / 120 << " Hz\n";
  std::size_t total = 0;
  for (const auto& sound : kestrova::audiogen::AllSounds(engines)) {
    auto bytes = kestrova::audiogen::EncodeWav(sound.samples);
    std::string error;
    if (!kestrova::audiogen::WriteFile(out + "/" + sound.file, bytes, error)) {
      std::cerr << error << "\n";
      return 1;
    }
    total += bytes.size();
    std::cout << sound.file << "  " << bytes.size() << " bytes\n";
  }
  std::cout << "total " << total << " bytes in " << out << "\n";
  return 0;
}
