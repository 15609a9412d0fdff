/*
 * Writes a small two-target database as an XML and a DAT file in a temporary folder, then loads it
 * through the real file path. The fixture puts a valid pair in place before each test; a test then
 * loads it as it is, filters it by name, or overwrites it with damaged content. The XML lists
 * names and printed sizes while the DAT carries the features, so several cases spoil just one of
 * the two and leave the other valid.
 */
#include "platform/ar/target_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/files.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// Builds the same data on every call, so one call can be written to disk and another used as the
// expected value.
TargetDatabase TwoTargets() {
  TargetDatabase db;
  db.name = "Test DB";
  for (const char* name : {"Q17", "RZ64"}) {
    ImageTarget t;
    t.name = name;
    t.printedWidth = 0.21f;
    t.printedHeight = 0.148f;
    t.imageWidth = 840;
    t.imageHeight = 592;
    for (int i = 0; i < 3; ++i) {
      // Angle and octave grow with i, so the keypoint at index 2 has angle 180 and octave 2, which
      // the round-trip test looks for.
      t.keypoints.push_back({10.5f * i, 20.25f, 31, 90.0f * i, 0.001f * i, i});
      // Descriptors lie end to end in one flat array, kDescriptorBytes for each keypoint in
      // keypoint order. The i * 7 offset makes neighbouring descriptors differ, so a shifted or
      // swapped run would fail the comparison.
      for (int b = 0; b < kDescriptorBytes; ++b) t.descriptors.push_back(static_cast<std::uint8_t>(i * 7 + b));
    }
    db.targets.push_back(t);
  }
  return db;
}

class TargetDatabaseFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process reuse the path, which is why TearDown removes the whole folder.
    dir_ = fs::temp_directory_path() / ("kestrova_db_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    Write(TargetDatabaseXml(TwoTargets()), TargetDatabaseDat(TwoTargets()));
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& xml, const std::vector<std::uint8_t>& dat) {
    Files::WriteAllText((dir_ / "Test DB.xml").string(), xml);
    Files::WriteAllBytes((dir_ / "Test DB.dat").string(), dat);
  }
  // With no accept function nothing is filtered and both targets load.
  TargetDatabaseLoad Load(const std::function<bool(const std::string&)>& accept = {}) {
    return LoadTargetDatabase(dir_.string(), "Test DB", accept);
  }
  testing::TestWorld world_;
  fs::path dir_;
};

TEST_F(TargetDatabaseFiles, WhatIsWrittenLoadsBackExactly) {
  auto load = Load();
  ASSERT_TRUE(load.database) << load.error;
  const TargetDatabase expected = TwoTargets();
  ASSERT_EQ(load.database->targets.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ImageTarget &a = load.database->targets[i], &b = expected.targets[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_FLOAT_EQ(a.printedWidth, b.printedWidth);
    EXPECT_EQ(a.imageWidth, b.imageWidth);
    ASSERT_EQ(a.keypoints.size(), b.keypoints.size());
    EXPECT_FLOAT_EQ(a.keypoints[2].angle, 180.0f);
    EXPECT_EQ(a.keypoints[2].octave, 2);
    EXPECT_EQ(a.descriptors, b.descriptors);
  }
  EXPECT_NE(TargetDatabaseXml(expected).find("<ImageTarget name=\"RZ64\" size=\"0.210 0.148\" />"), std::string::npos);
}

// A refused name is not an error: the database still loads with the remaining target, and the
// refusal shows up both in the result and in the log.
TEST_F(TargetDatabaseFiles, ANameThatIsNoCarIsLeftOut) {
  auto load = Load([](const std::string& name) { return name == "Q17"; });
  ASSERT_TRUE(load.database);
  ASSERT_EQ(load.database->targets.size(), 1u);
  EXPECT_EQ(load.database->targets[0].name, "Q17");
  EXPECT_EQ(load.refused, std::vector<std::string>{"RZ64"});
  EXPECT_TRUE(world_.log().Contains("target RZ64 matches no car; left out"));
}

TEST_F(TargetDatabaseFiles, DamagedFilesLoadNothingAndSayWhy) {
  auto dat = TargetDatabaseDat(TwoTargets());
  auto flipped = dat;
  // Inverts a single bit and keeps the file's length, so only the checksum can tell it from the
  // good file.
  flipped[40] ^= 0x10;
  std::vector<std::uint8_t> truncated(dat.begin(), dat.begin() + static_cast<long>(dat.size() / 2));
  const std::string xml = TargetDatabaseXml(TwoTargets());
  std::string unknown = xml;
  // Renames the target in the XML only. The DAT still holds RZ64, so the listed ZZ99 finds no
  // features.
  unknown.replace(unknown.find("RZ64"), 4, "ZZ99");
  std::string badSize = xml;
  // Only the first match is replaced. The other target keeps a good size, yet the load must still
  // return no database at all.
  badSize.replace(badSize.find("0.210 0.148"), 11, "-1 wide");
  std::string badName = xml;
  badName.replace(badName.find("Q17"), 3, "../x");
  struct Case {
    const char* what;
    std::string xml;
    std::vector<std::uint8_t> dat;
    const char* error;
  };
  const Case cases[] = {
      {"a flipped bit", xml, flipped, "checksum"},
      {"cut in half", xml, truncated, "checksum"},
      {"too short", xml, {1, 2, 3}, "too short"},
      {"a listed target without features", unknown, dat, "ZZ99 has no features"},
      {"a printed size that is no size", badSize, dat, "bad printed size"},
      {"a name that is no identifier", badName, dat, "bad target name"},
      {"no database element", "<html></html>", dat, "no <ScanDatabase>"},
  };
  for (const Case& c : cases) {
    Write(c.xml, c.dat);
    auto load = Load();
    EXPECT_FALSE(load.database) << c.what;
    EXPECT_NE(load.error.find(c.error), std::string::npos) << c.what << ": " << load.error;
  }
  // The last case left a valid DAT behind, so this covers a missing XML on its own.
  fs::remove(dir_ / "Test DB.xml");
  EXPECT_FALSE(Load().database);
}

}  // namespace
}  // namespace kestrova
