#pragma once
// `kestrova scan --source PATH [--json]`: the tracker run headless over a picture, a folder
// of pictures, a video or a camera, one line per frame, so players can check their printed
// targets and their camera.

namespace kestrova {

class CommandLine;
void AddScanCommand(CommandLine& cli);

}  // namespace kestrova
