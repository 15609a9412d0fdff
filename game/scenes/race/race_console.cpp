/*
 * Adds a console command that checks the names first, then builds the managers and starts the
 * race, answering with a line of text in every case.
 */
#include "game/scenes/race/race_console.h"

#include "game/scenes/race/race_session.h"
#include "platform/console.h"
#include "platform/device.h"

namespace kestrova {

void RegisterRaceConsoleCommand(Console& console, const GameRecords& records) {
  // The handler outlives this call, so it captures the address of the records and not the local
  // reference.
  const GameRecords* shared = &records;
  console.RegisterCommand({"race", "race NAME [CAR]: starts the challenge NAME (with its own car, or CAR)",
                           [shared](const std::vector<std::string>& args) -> std::string {
                             if (args.empty()) return "Usage: race NAME [CAR]";
                             RaceChoice choice;
                             std::string problem = ResolveRace(*shared, Application::dataPath(), args[0],
                                                               args.size() > 1 ? args[1] : "", choice);
                             if (!problem.empty()) return problem;
                             // StartRace needs the RaceLaunch that these managers carry; a refused
                             // name returns before they are touched.
                             BuildRaceManagers(*shared);
                             StartRace(choice);
                             return "Starting " + choice.challenge->name + " with " + choice.car->ID;
                           }});
}

}  // namespace kestrova
