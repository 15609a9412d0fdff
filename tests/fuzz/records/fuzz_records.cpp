// Feeds arbitrary record files to the loader. The input is split at NUL bytes: the first
// part is global.json, each further part the next car file the loader asks for. The loader
// must report a fault, never crash, and any set it accepts must keep its links.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/records_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (parts.size() == 16) break;
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::size_t nextCar = 1;
  kestrova::RecordsResult result =
      kestrova::LoadGameRecords([&](const std::string& file) -> std::optional<std::string> {
        if (file == "global.json") return parts[0];
        if (nextCar < parts.size()) return parts[nextCar++];
        return std::nullopt;
      });
  if (result.ok()) {
    for (const auto& car : result.records->cars)
      for (const kestrova::ChallengeDefinition* c : car->challenges)
        if (c->carDefRef != car.get()) __builtin_trap();
  } else if (result.errors.empty()) {
    __builtin_trap();
  }
  return 0;
}
