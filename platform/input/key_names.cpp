/*
 * Translates between key codes and text names through one table in which a name's position equals
 * its enum value. Code to name is a direct index, while name to code is a linear search. Input
 * without an entry comes back as None in both directions instead of raising an error.
 */
#include "platform/input/key_names.h"

#include <iterator>

namespace kestrova {

namespace {
// Must follow KeyCode entry by entry: None is 0, so "A" has to sit at index 1. A key inserted in
// the middle of the enum needs its name at the same place here, or the keys after it take their
// neighbours' names.
constexpr const char* kKeyNames[] = {"None",
                                     "A",
                                     "B",
                                     "C",
                                     "D",
                                     "E",
                                     "F",
                                     "G",
                                     "H",
                                     "I",
                                     "J",
                                     "K",
                                     "L",
                                     "M",
                                     "N",
                                     "O",
                                     "P",
                                     "Q",
                                     "R",
                                     "S",
                                     "T",
                                     "U",
                                     "V",
                                     "W",
                                     "X",
                                     "Y",
                                     "Z",
                                     "Alpha0",
                                     "Alpha1",
                                     "Alpha2",
                                     "Alpha3",
                                     "Alpha4",
                                     "Alpha5",
                                     "Alpha6",
                                     "Alpha7",
                                     "Alpha8",
                                     "Alpha9",
                                     "UpArrow",
                                     "DownArrow",
                                     "LeftArrow",
                                     "RightArrow",
                                     "Space",
                                     "Return",
                                     "Escape",
                                     "Backspace",
                                     "Tab",
                                     "LeftShift",
                                     "RightShift",
                                     "LeftControl",
                                     "RightControl",
                                     "LeftAlt",
                                     "RightAlt",
                                     "BackQuote",
                                     "F1",
                                     "F2",
                                     "F3",
                                     "F4",
                                     "F5",
                                     "F6",
                                     "F7",
                                     "F8",
                                     "F9",
                                     "F10",
                                     "F11",
                                     "F12",
                                     "GamepadA",
                                     "GamepadB",
                                     "GamepadX",
                                     "GamepadY",
                                     "GamepadStart",
                                     "GamepadBack",
                                     "GamepadLeftShoulder",
                                     "GamepadRightShoulder"};
// Count is one past the last key, so a forgotten or surplus name stops the build. Only the lengths
// are compared: two swapped names would still compile.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(KeyCode::Count));
}  // namespace

// The pointer leads to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* KeyName(KeyCode key) {
  // The unsigned conversion turns a negative code into a huge index, so the one bound below
  // rejects negative values as well as Count and above.
  auto i = static_cast<std::size_t>(key);
  return i < std::size(kKeyNames) ? kKeyNames[i] : "None";
}

// The match is exact and case-sensitive: "Space" gives KeyCode::Space, "space" gives None.
KeyCode KeyFromName(const std::string& name) {
  // Index 0 is skipped because the final return already yields None, so a caller cannot tell the
  // text "None" from an unknown name.
  for (std::size_t i = 1; i < std::size(kKeyNames); ++i)
    if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

}  // namespace kestrova
