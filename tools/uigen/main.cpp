// kestrova-uigen: draws the garage's interface pictures (panels, buttons, swatches, icons)
// into data/ui/garage/. Run it again after changing a picture; the output is deterministic.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>

#include "platform/rendering/image.h"
#include "tools/uigen/pictures.h"

int main(int argc, char** argv) {
  CLI::App app{"Draws the garage's interface pictures"};
  std::string out = std::string(KESTROVA_SOURCE_DIR) + "/data/ui/garage";
  app.add_option("--out", out, "Folder to write the pictures to");
  CLI11_PARSE(app, argc, argv);
  std::filesystem::create_directories(out);
  int failed = 0, written = 0;
  for (const auto& [name, picture] : kestrova::uigen::GaragePictures()) {
    if (kestrova::WritePng(out + "/" + name + ".png", picture))
      ++written;
    else
      ++failed;
  }
  std::printf("%d pictures written to %s\n", written, out.c_str());
  return failed == 0 ? 0 : 1;
}
