// kestrova: the game, in a window or headless.
#include "app/app_options.h"
#include "app/game_runner.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = kestrova::ParseAppOptions(argc, argv, exitCode);
  if (!options) return exitCode;
  return kestrova::RunGame(*options);
}
