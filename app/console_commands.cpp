/*
 * Fills a console with commands, which take a list of words and answer a line of text, and
 * variables, which pair a getter with a setter. Quality, shadows and time scale act on engine-wide
 * state through static calls, so they need nothing from the caller. Quitting, screenshots and the
 * statistics switch belong to whoever runs the frame loop and arrive through the hooks. The
 * callbacks are copied into the entries, but showStats is kept as a bare pointer, so its bool must
 * live as long as the entry can be used.
 */
#include "app/console_commands.h"

#include "game/debug/debug_options.h"
#include "platform/device.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"

namespace kestrova {

void RegisterBuiltInCommands(Console& console, const ConsoleHooks& hooks) {
  console.RegisterCommand({"quit", "closes the game", [q = hooks.quit](const std::vector<std::string>&) {
                             if (q) q();
                             return std::string("bye");
                           }});
  console.RegisterCommand({"screenshot", "screenshot FILE: saves the next frame as a PNG",
                           [s = hooks.screenshot](const std::vector<std::string>& args) {
                             // A wrong number of words answers the usage line and leaves the hook
                             // uncalled.
                             if (args.size() != 1) return std::string("usage: screenshot FILE.png");
                             if (s) s(args[0]);
                             // The hook may only note the path for a later frame, so the answer
                             // says "saving" and does not promise a finished file.
                             return "saving " + args[0];
                           }});
  // The answer never repeats the code.
  console.RegisterCommand({"devcode", "devcode CODE: the developer access code toggles developer mode",
                           [](const std::vector<std::string>& args) {
                             if (args.size() != 1) return std::string("usage: devcode CODE");
                             if (!DebugOptions::EnterAccessCode(args[0])) return std::string("wrong code");
                             // The saved mode the code toggles (a --dev run stays in developer mode).
                             return std::string(PlayerPrefs::GetInt("DevMode", 0) == 1 ? "developer mode on"
                                                                                       : "developer mode off");
                           }});
  console.RegisterVariable({"quality",
                            "quality level, 0 (fastest) to " + std::to_string(QualitySettings::levels().size() - 1),
                            [] { return ConsoleValue{QualitySettings::GetQualityLevel()}; },
                            [](const ConsoleValue& v) { QualitySettings::SetQualityLevel(std::get<int>(v)); }});
  console.RegisterVariable({"shadows", "shadow quality: 0 off, 1 hard only, 2 all",
                            [] { return ConsoleValue{static_cast<int>(QualitySettings::shadows())}; },
                            [](const ConsoleValue& v) {
                              // Clamping before the cast keeps the enum within the three
                              // documented values: 7 becomes 2 and -1 becomes 0.
                              QualitySettings::SetShadows(
                                  static_cast<ShadowQuality>(Mathf::Clamp(std::get<int>(v), 0, 2)));
                            }});
  console.RegisterVariable({"timescale", "game speed, 1 is normal", [] { return ConsoleValue{Time::timeScale()}; },
                            [](const ConsoleValue& v) { Time::SetTimeScale(std::max(0.0f, std::get<float>(v))); }});
  // Without a flag to switch, the entry is left out altogether, so neither lambda has to test for
  // null.
  if (bool* stats = hooks.showStats)
    console.RegisterVariable({"stats", "frame time and draw calls in the corner",
                              [stats] { return ConsoleValue{*stats}; },
                              [stats](const ConsoleValue& v) { *stats = std::get<bool>(v); }});
}

}  // namespace kestrova
