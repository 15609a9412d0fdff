// kestrova-cargen: builds each car's model from its description into data/models/<car>.glb
// (glTF 2.0 binary), with its levels of detail, and prints the triangles of each level. The
// same program always writes the same bytes.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "platform/vehicle/car_factory.h"
#include "platform/vehicle/vehicle_tuning.h"
#include "tools/cargen/car_parts.h"
#include "tools/cargen/glb_writer.h"

int main(int argc, char** argv) {
  using namespace kestrova;
  CLI::App app{"Builds the cars' models"};
  std::string data = KESTROVA_SOURCE_DATA_DIR;
  app.add_option("--data", data, "data folder to write into");
  CLI11_PARSE(app, argc, argv);
  const std::filesystem::path folder = std::filesystem::path(data) / "models";
  std::filesystem::create_directories(folder);
  bool ok = true;
  for (const cargen::CarDescription& car : cargen::CarDescriptions()) {
    // The wheels and the box are the physics' own, so the model fits the car that drives.
    const VehicleTuning tuning = TuningForCar(car.id);
    cargen::WheelPlacement wheels;
    wheels.radius = tuning.wheelRadius;
    wheels.halfTrack = tuning.trackWidth * 0.5f;
    wheels.halfBase = tuning.wheelBase * 0.5f;
    const Bounds box = ChassisBox(tuning);
    const cargen::WrittenCar written = cargen::WriteCarGlb(
        car.id, cargen::BuildCarParts(car, wheels), {box.center, box.size()}, (folder / (car.id + ".glb")).string());
    if (!written.ok) {
      std::cerr << written.error << "\n";
      ok = false;
      continue;
    }
    std::cout << car.id << ": " << written.triangles[0] << " / " << written.triangles[1] << " / "
              << written.triangles[2] << " triangles\n";
  }
  return ok ? 0 : 1;
}
