#pragma once
// Scene names shared by every subsystem that loads or tests for a scene.

#include <array>
#include <string_view>

namespace kestrova::scene_names {

inline constexpr std::string_view kCarScan = "Car_Scan_be";
inline constexpr std::string_view kGarage = "Garage_Scene";
inline constexpr std::string_view kLoading = "Loading";
inline constexpr std::string_view kRaceCircuit = "Race_Circuit";
inline constexpr std::string_view kCoastRoad = "Coast_Road_new";

// The scenes a challenge may name.
inline constexpr std::array<std::string_view, 2> kTrackScenes = {kRaceCircuit, kCoastRoad};

}  // namespace kestrova::scene_names
