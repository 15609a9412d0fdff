// kestrova-carshots: pictures of every car for docs/cars/, drawn by the game's renderer in a
// hidden window: the car in the showroom and on the circuit, and a turntable sheet of all of
// them. `--simple --out DIR` draws the stand-in cars; `--before DIR` pastes those pictures to
// the left of the new ones.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "game/core/records_loader.h"
#include "platform/log.h"
#include "tools/carshots/car_shots.h"

int main(int argc, char** argv) {
  using namespace kestrova;
  CLI::App app{"Draws the pictures of the cars"};
  std::string out = std::string(KESTROVA_SOURCE_DIR) + "/docs/cars", before;
  bool simple = false;
  app.add_option("--out", out, "folder to write the pictures into");
  app.add_option("--before", before, "folder of earlier pictures to set beside the new ones");
  app.add_flag("--simple", simple, "draw the stand-in cars");
  CLI11_PARSE(app, argc, argv);
  Log::SetConsoleLevel(LogLevel::Warning);
  RecordsResult records = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records");
  if (!records.ok()) {
    std::cerr << "the records do not load\n";
    return 1;
  }
  constexpr int kWidth = 960, kHeight = 540;
  std::unique_ptr<carshots::CarStudio> studio = carshots::CarStudio::Open(kWidth, kHeight);
  if (!studio) {
    std::cerr << "no window: run under a display (Xvfb)\n";
    return 1;
  }
  std::filesystem::create_directories(out);
  bool ok = true;
  auto write = [&](const std::string& name, const Image& picture) {
    Image shot = picture;
    if (!before.empty()) {
      Image old = ReadPng(before + "/" + name + ".png");
      if (!old.empty()) shot = carshots::SideBySide(old, picture);
    }
    const std::string path = out + "/" + name + (before.empty() ? "" : "_before_after") + ".png";
    ok &= !picture.empty() && WritePng(path, shot);
    std::cout << path << "\n";
  };
  // The turntable sheet: a row per car, six turns each, at a third of the size.
  constexpr int kTurns = 6, kTileW = kWidth / 3, kTileH = kHeight / 3;
  Image sheet;
  sheet.width = kTileW * kTurns;
  sheet.height = kTileH * static_cast<int>(records.records->cars.size());
  sheet.rgba.assign(static_cast<std::size_t>(sheet.width * sheet.height) * 4, 255);
  int row = 0;
  for (const auto& car : records.records->cars) {
    write(car->ID + "_garage", studio->Showroom(*car, simple));
    write(car->ID + "_track", studio->Circuit(*car, simple));
    for (int t = 0; t < kTurns; ++t) {
      Image full = studio->Showroom(*car, simple, 360.0f * static_cast<float>(t) / kTurns);
      Image tile;
      tile.width = kTileW;
      tile.height = kTileH;
      tile.rgba.resize(static_cast<std::size_t>(kTileW * kTileH) * 4);
      for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x)
          for (int c = 0; c < 4; ++c) {
            // A box filter over the 3x3 pixels the tile pixel covers.
            int sum = 0;
            for (int dy = 0; dy < 3; ++dy)
              for (int dx = 0; dx < 3; ++dx)
                sum += full.rgba[static_cast<std::size_t>(((y * 3 + dy) * full.width + x * 3 + dx) * 4 + c)];
            tile.rgba[static_cast<std::size_t>((y * kTileW + x) * 4 + c)] = static_cast<std::uint8_t>(sum / 9);
          }
      carshots::Paste(sheet, tile, t * kTileW, row * kTileH);
    }
    ++row;
  }
  if (before.empty() || !simple) {
    const std::string path = out + "/turntable.png";
    ok &= WritePng(path, sheet);
    std::cout << path << "\n";
  }
  return ok ? 0 : 1;
}
