#pragma once
// `kestrova race`: one challenge (or every one with --all) from the loading screen to the
// results, headless and as fast as it can unless --realtime, with one JSON object per race.

namespace kestrova {

class CommandLine;

void AddRaceCommand(CommandLine& cli);

}  // namespace kestrova
