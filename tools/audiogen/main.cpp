// kestrova-audiogen: writes every clip the game plays into data/audio/ (or --out DIR).
// The samples are synthesised deterministically, so a run gives the same files byte for byte.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "tools/audiogen/sounds.h"
#include "tools/audiogen/wav_writer.h"

int main(int argc, char** argv) {
  CLI::App app{"Generates the game's sound clips"};
  std::string out = std::string(KESTROVA_SOURCE_DATA_DIR) + "/audio";
  app.add_option("--out", out, "folder for the WAV files");
  CLI11_PARSE(app, argc, argv);

  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::cerr << "cannot create " << out << ": " << ec.message() << "\n";
    return 1;
  }
  std::size_t total = 0;
  for (const auto& sound : kestrova::audiogen::AllSounds()) {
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
