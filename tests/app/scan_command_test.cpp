// `kestrova scan` from the outside, on a data folder of the test's own: corners come out in
// the source's pixels, a folder goes on past a picture that does not decode (keeping the
// lines it printed), and a target whose name only resembles a car code is left out.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "game/core/records_loader.h"
#include "tests/platform/backends/opencv/hostile_files.h"
#include "tools/targetgen/synthetic_views.h"
#include "tools/targetgen/target_picture.h"
#include "tools/targetgen/target_set.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell with stderr folded into the returned text, so log lines and
// JSON lines can be searched in one string. When the pipe can't be opened, exitCode is left as the
// caller set it, which is why the test starts it at -1.
std::string RunScan(const std::string& args, int& exitCode) {
  std::string command = std::string("env -u DISPLAY ") + KESTROVA_BINARY + " scan " + args + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose gives a wait status, not an exit code: only a normal exit is unpacked, and any other
  // end counts as -1.
  int status = pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

TEST(ScanCommand, PrintsSourcePixelsGoesPastBadPicturesAndMatchesCarCodesExactly) {
  fs::path dir = fs::temp_directory_path() / ("kestrova_scan_command_" + std::to_string(::getpid()));
  // An ASSERT that fails before the removal further down leaves the folder behind, and a later
  // process may get the same pid.
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  // The records are copied because the target set is written into the same data folder, which must
  // not be the source tree's.
  fs::copy(KESTROVA_SOURCE_DATA_DIR "/records", dir / "data" / "records", fs::copy_options::recursive);
  RecordsResult records = LoadGameRecords(dir / "data" / "records");
  ASSERT_TRUE(records.records);
  const auto& car = *records.records->cars.front();
  targetgen::TargetSet set;
  set.database.name = targetgen::kDatabaseName;
  cv::Mat picture =
      targetgen::AddTarget(set, car.ID, targetgen::MakeTargetPicture({car.ID, car.carNameText, {}})).picture;
  const std::string almost = car.ID.substr(0, 1);  // contained in a car code, but none
  targetgen::AddTarget(set, almost, targetgen::MakeTargetPicture({almost, almost, {}}));
  ASSERT_TRUE(targetgen::WriteTargetSet(set, (dir / "data").string()));

  fs::create_directories(dir / "frames");
  // 800x640 differs from the 640x480 that frame c gets by default, so corners given in some other
  // scale would miss the expected position.
  targetgen::SyntheticView big = targetgen::RenderView(picture, {.tiltDegrees = 15, .heightFraction = 0.6f}, 800, 640);
  cv::imwrite((dir / "frames" / "a.png").string(), big.bgr);
  // The name sorts between the two good pictures: c.png reported as frame 2 shows that the scan
  // went on and that the skipped picture still used up number 1.
  testing::WriteBytes((dir / "frames" / "b.png").string(), testing::HugePng(40000, 40000));
  cv::imwrite((dir / "frames" / "c.png").string(), targetgen::RenderView(picture, {.heightFraction = 0.5f}).bgr);

  int exitCode = -1;
  std::string out =
      RunScan("--data " + (dir / "data").string() + " --source " + (dir / "frames").string() + " --json", exitCode);
  // Everything checked below is already in memory, so a failing check leaves no files.
  fs::remove_all(dir);
  EXPECT_EQ(exitCode, 0) << out;
  EXPECT_NE(out.find("target " + almost + " matches no car"), std::string::npos) << out;
  EXPECT_NE(out.find("Skipping a picture"), std::string::npos) << out;
  std::smatch m;
  // Captures x and y of the first corner only; the time varies from run to run, so any value
  // passes.
  std::regex first("\\{\"frame\":0,\"size\":\\[800,640\\],\"target\":\"" + car.ID +
                   "\",\"status\":\"DETECTED\",\"ms\":[^,]*,\"corners\":\\[\\[([-0-9.e]+),([-0-9.e]+)\\]");
  ASSERT_TRUE(std::regex_search(out, m, first)) << out;
  EXPECT_NEAR(std::stod(m[1].str()), big.corners[0].x, 4);
  EXPECT_NEAR(std::stod(m[2].str()), big.corners[0].y, 4);
  EXPECT_NE(out.find("{\"frame\":2,\"size\":[640,480],\"target\":\"" + car.ID), std::string::npos) << out;
}

}  // namespace
}  // namespace kestrova
