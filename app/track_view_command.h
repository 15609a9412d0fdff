#pragma once
// `kestrova view --track NAME --at INTERFACE [...]`: a track scene seen from a camera placed by
// an interface of its road, with nothing driving: for looking at the scenery and for the
// screenshots of the tracks (with --screenshot).

namespace kestrova {

class CommandLine;

void AddTrackViewCommand(CommandLine& cli);

}  // namespace kestrova
