// The developer console: commands, named values, history, completion and the log.
#include <gtest/gtest.h>

#include <thread>

#include "platform/console.h"

namespace kestrova {
namespace {

// Gives each test a console with one command and four variables: an int, a bool, a float and a
// string. The getters and setters capture the fixture, so a test can compare what the console
// prints with the fields it changed.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console.RegisterCommand({"add", "adds numbers", [](const std::vector<std::string>& args) {
                               int sum = 0;
                               for (const auto& a : args) sum += std::stoi(a);
                               return std::to_string(sum);
                             }});
    // std::get<int> throws on any other alternative, so the console has to hand this setter an
    // int. The setters below rely on the same match with their own types.
    console.RegisterVariable({"shadows", "", [this] { return ConsoleValue{shadows}; },
                              [this](const ConsoleValue& v) { shadows = std::get<int>(v); }});
    console.RegisterVariable({"skyBoxActive", "", [this] { return ConsoleValue{sky}; },
                              [this](const ConsoleValue& v) { sky = std::get<bool>(v); }});
    console.RegisterVariable({"Sensitivity", "", [this] { return ConsoleValue{sensitivity}; },
                              [this](const ConsoleValue& v) { sensitivity = std::get<float>(v); }});
    // The null setter is what makes this variable read-only.
    console.RegisterVariable({"build", "", [] { return ConsoleValue{std::string("dev")}; }, nullptr});
  }
  Console console;
  // gtest builds a new fixture for each test, so these starting values hold at the start of each
  // one.
  int shadows = 1;
  bool sky = true;
  float sensitivity = 1;
};

TEST_F(ConsoleTest, RunsCommandsWithTheirArguments) {
  EXPECT_EQ(console.Execute("add 2 3 4"), "9");
  // Runs of spaces must not produce empty arguments, because std::stoi throws on an empty string.
  EXPECT_EQ(console.Execute("  add   5 "), "5");
  EXPECT_EQ(console.Execute(""), "");
}

TEST_F(ConsoleTest, ReadsAndWritesNamedValuesOfEachKind) {
  struct Case {
    const char* line;
    const char* printed;
  };
  // The cases run in order on one console: the last line passes no value and reads back the 2
  // written by the first.
  for (const Case& c : {Case{"shadows 2", "shadows = 2"}, Case{"skyBoxActive off", "skyBoxActive = false"},
                        Case{"skyBoxActive 1", "skyBoxActive = true"}, Case{"Sensitivity 0.25", "Sensitivity = 0.25"},
                        Case{"shadows", "shadows = 2"}})
    EXPECT_EQ(console.Execute(c.line), c.printed) << c.line;
  EXPECT_EQ(shadows, 2);
  EXPECT_TRUE(sky);
  EXPECT_FLOAT_EQ(sensitivity, 0.25f);
}

TEST_F(ConsoleTest, RefusesBadValuesReadOnlyWritesAndUnknownNames) {
  // Each line fails in its own way: a word for an int, a fraction for an int, an unknown switch
  // word, a float that is not a number, and 1e99, far above the float maximum of about 3.4e38.
  for (const char* line : {"shadows two", "shadows 2.5", "skyBoxActive maybe", "Sensitivity nan", "Sensitivity 1e99"})
    EXPECT_NE(console.Execute(line).find("not a value"), std::string::npos) << line;
  // A refused value must leave the variable as it was.
  EXPECT_EQ(shadows, 1);
  EXPECT_EQ(console.Execute("build release"), "build is read-only");
  EXPECT_EQ(console.Execute("launch"), "unknown command: launch");
  EXPECT_EQ(console.lines().back().kind, ConsoleLine::Kind::Error);
}

TEST_F(ConsoleTest, CompletesNamesToTheLongestSharedPrefix) {
  console.RegisterVariable({"shadowDistance", "", [] { return ConsoleValue{1.0f}; }, nullptr});
  // The result is sorted, not in order of registration: 'D' comes before 's' in byte order, so
  // shadowDistance is listed first.
  EXPECT_EQ(console.Candidates("sh"), (std::vector<std::string>{"shadowDistance", "shadows"}));
  // Both names share "shadow", so completion can add four letters and must stop where they part.
  EXPECT_EQ(console.Complete("sh"), "shadow");
  // A single match is finished with a space, ready for the value. With no match, or once an
  // argument has begun, the text comes back unchanged.
  EXPECT_EQ(console.Complete("sky"), "skyBoxActive ");
  EXPECT_EQ(console.Complete("zzz"), "zzz");
  EXPECT_EQ(console.Complete("add 1"), "add 1");
}

TEST_F(ConsoleTest, HistoryRecallsOlderAndNewerLines) {
  console.Execute("add 1");
  console.Execute("add 1");  // a repeat is kept once
  console.Execute("shadows");
  EXPECT_EQ(console.history(), (std::vector<std::string>{"add 1", "shadows"}));
  // Recall moves a position through the history: -1 goes to an older line and 1 to a newer one.
  // Stepping past the newest line gives an empty one.
  EXPECT_EQ(console.Recall(-1), "shadows");
  EXPECT_EQ(console.Recall(-1), "add 1");
  EXPECT_EQ(console.Recall(-1), "add 1");  // stays at the oldest
  EXPECT_EQ(console.Recall(1), "shadows");
  EXPECT_EQ(console.Recall(1), "");
}

TEST_F(ConsoleTest, ShowsLogLinesFromAnyThreadInOrder) {
  Log::Info("first");
  // The join makes the worker's line arrive before "printed", so the expected order is fixed.
  std::thread([] { Log::Warning("from a worker"); }).join();
  console.Print("printed");
  const auto& lines = console.lines();
  // Stops the test on a short list; size() is unsigned, so size() - 3 would wrap around below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3].text, "first");
  EXPECT_EQ(lines[lines.size() - 2].kind, ConsoleLine::Kind::LogWarning);
  EXPECT_EQ(lines.back().text, "printed");
}

TEST_F(ConsoleTest, KeepsOnlyTheNewestLines) {
  // Numbering starts at 0, so with 20 lines over the limit the last one is kMaxLines + 19.
  for (std::size_t i = 0; i < Console::kMaxLines + 20; ++i) console.Print("line " + std::to_string(i));
  EXPECT_EQ(console.lines().size(), Console::kMaxLines);
  EXPECT_EQ(console.lines().back().text, "line " + std::to_string(Console::kMaxLines + 19));
}

// A plain TEST, because the console inside ConsoleTest would already be current and the first
// check would fail.
TEST(ConsoleRegistryTest, TheNewestConsoleIsCurrentUntilItGoes) {
  EXPECT_EQ(Console::Current(), nullptr);
  {
    Console outer;
    {
      Console inner;
      EXPECT_EQ(Console::Current(), &inner);
    }
    // When the inner console is destroyed, the one created before it becomes current again.
    EXPECT_EQ(Console::Current(), &outer);
  }
  EXPECT_EQ(Console::Current(), nullptr);
}

}  // namespace
}  // namespace kestrova
