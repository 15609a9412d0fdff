/*
 * Drives the tracker singleton through the OpenCV backend, using rendered pictures and a target
 * database written to a temporary folder. Each test loads the database first; those that scan then
 * name a source, start, and step the world until the subscribed callbacks have reported what they
 * wait for. The tracker outlives a single test, so the fixture stops it and takes its backend out
 * again afterwards. The cases cover a target going from detected to tracked, sources that fail,
 * and database loads that leave out a target or find a file gone.
 */
#include "platform/ar/ar_tracker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>

#include "platform/backends/opencv/opencv_ar_backend.h"
#include "tests/platform/backends/opencv/hostile_files.h"
#include "tests/platform/backends/opencv/target_fixture.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The tracker with the OpenCV backend over files written by the project's own tool.
class TrackerOnFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder;
    // tests within one process reuse the path, hence the removal before writing.
    dir_ = fs::temp_directory_path() / ("kestrova_tracker_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    ASSERT_TRUE(targetgen::WriteTargetSet(testing::ShippedTargets(), dir_.string()));
    fs::create_directories(dir_ / "frames");
    ArTracker::InstallBackend(&backend_);
  }
  void TearDown() override {
    // The order matters: the tracker was given the address of a fixture member, so it is stopped
    // and the backend uninstalled before that member is destroyed.
    ArTracker::Instance().Stop();
    ArTracker::InstallBackend(nullptr);
    fs::remove_all(dir_);
  }
  // Renders the shipped picture at index `target` as seen in `view` and returns the path of the
  // file; a negative index hands the renderer an empty picture.
  std::string Frame(const std::string& name, int target, const targetgen::ViewSpec& view) {
    cv::Mat picture =
        target < 0 ? cv::Mat() : testing::ShippedTargets().pictures[static_cast<std::size_t>(target)].picture;
    std::string path = (dir_ / "frames" / name).string();
    cv::imwrite(path, targetgen::RenderView(picture, view).bgr);
    return path;
  }
  std::string Bytes(const std::string& name, const std::string& bytes) {
    return testing::WriteBytes((dir_ / name).string(), bytes);
  }
  bool Load(const std::function<bool(const std::string&)>& accept = {}) {
    return ArTracker::Instance().LoadDatabase((dir_ / "scan").string(), targetgen::kDatabaseName, accept);
  }

  testing::TestWorld world_;
  cvbackend::OpenCvArBackend backend_;
  fs::path dir_;
};

TEST_F(TrackerOnFiles, ReportsTheTargetInViewOnTheMainThread) {
  ASSERT_TRUE(Load());
  ArTracker& tracker = ArTracker::Instance();
  std::string still = Frame("q.png", 0, {.tiltDegrees = 25, .heightFraction = 0.5f});
  tracker.SetSource(still);
  std::vector<std::string> seen;
  bool started = false;
  auto s1 = tracker.onStarted.Subscribe([&] { started = true; });
  auto s2 = tracker.onStatusChanged.Subscribe(
      [&](std::string name, TrackableStatus, TrackableStatus next) { seen.push_back(name + " " + ToString(next)); });
  ASSERT_TRUE(tracker.Start());
  EXPECT_FALSE(started);  // announced at the next frame, never from the worker
  // Waiting for two reports, and leaving the test if they do not come, is what makes the indexing
  // of `seen` below valid.
  ASSERT_TRUE(world_.StepUntil([&] { return seen.size() >= 2; }, 2000));
  EXPECT_TRUE(started);
  const std::string& id = testing::ShippedTargets().pictures[0].id;
  EXPECT_EQ(seen[0], id + " DETECTED");
  EXPECT_EQ(seen[1], id + " TRACKED");
  auto pose = tracker.Pose(id);
  ASSERT_TRUE(pose);
  EXPECT_GT(pose->position.z, 0.1f);
  EXPECT_EQ(pose->frameWidth, 640);
  CameraFrame frame;
  int index = -1;
  EXPECT_TRUE(tracker.LatestFrame(frame, index));
  // Three values per pixel: 640 x 480 x 3 = 921600.
  EXPECT_EQ(frame.rgb.size(), 640u * 480 * 3);

  bool paused = false;
  auto s3 = tracker.onPaused.Subscribe([&](bool p) { paused = p; });
  tracker.Pause(true);
  world_.Step();
  EXPECT_TRUE(paused);
  EXPECT_EQ(tracker.Status(id), TrackableStatus::TRACKED);  // a pause keeps what was seen
}

TEST_F(TrackerOnFiles, ASourceThatFailsSaysTheCameraIsUnavailable) {
  ASSERT_TRUE(Load());
  ArTracker& tracker = ArTracker::Instance();
  std::vector<std::string> reasons;
  auto s = tracker.onCameraUnavailable.Subscribe([&](std::string why) { reasons.push_back(why); });

  tracker.SetSource((dir_ / "nothing-here").string());
  EXPECT_FALSE(tracker.Start());
  world_.Step();
  // `reasons` is never cleared, so the later waits count on from here: 2 after the undecodable
  // file, 3 after the folder.
  ASSERT_EQ(reasons.size(), 1u);

  // A picture that does not decode, however its header lies about its size: the scan
  // reports it and stops; nothing throws out of the worker.
  tracker.SetSource(Bytes("huge.png", testing::HugePng(40000, 40000)));
  // Unlike the missing path above, this file exists, so the start succeeds and the failure arrives
  // later through the callback.
  ASSERT_TRUE(tracker.Start());
  ASSERT_TRUE(world_.StepUntil([&] { return reasons.size() == 2; }, 2000));
  EXPECT_NE(reasons[1].find("does not decode"), std::string::npos);
  EXPECT_FALSE(tracker.started());

  // In a folder such a picture is passed over: the pictures after it are still analysed.
  Frame("a.png", 1, {});
  // The name puts it between a.png and c.png, so the scan has to get past it to reach the end of
  // the folder.
  Bytes("frames/b.png", testing::HugePng(40000, 40000));
  Frame("c.png", 1, {.tiltDegrees = 10});
  std::vector<std::string> seen;
  auto s2 = tracker.onStatusChanged.Subscribe(
      [&](std::string name, TrackableStatus, TrackableStatus next) { seen.push_back(name + " " + ToString(next)); });
  tracker.SetSource((dir_ / "frames").string());
  ASSERT_TRUE(tracker.Start());
  // Running out of pictures is reported through the same callback as a failure, and that third
  // reason marks the end of the scan.
  ASSERT_TRUE(world_.StepUntil([&] { return reasons.size() == 3; }, 3000));
  EXPECT_NE(reasons[2].find("no more pictures"), std::string::npos);
  EXPECT_FALSE(seen.empty());
  EXPECT_TRUE(world_.log().Contains("Skipping a picture"));
  EXPECT_TRUE(tracker.Start());  // and can start again afterwards
}

TEST_F(TrackerOnFiles, DatabaseLoadRefusesTargetsThatAreNoCar) {
  std::string refusedOne = testing::ShippedTargets().pictures[3].id;
  ASSERT_TRUE(Load([&](const std::string& name) { return name != refusedOne; }));
  const TargetDatabase* db = ArTracker::Instance().database();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->targets.size(), testing::ShippedTargets().pictures.size() - 1);
  EXPECT_EQ(db->Find(refusedOne), nullptr);
  EXPECT_TRUE(world_.log().Contains("matches no car"));

  // With its .dat file gone the load fails, and the database loaded above is dropped rather than
  // kept, which leaves nothing to start with.
  fs::remove(dir_ / "scan" / (std::string(targetgen::kDatabaseName) + ".dat"));
  EXPECT_FALSE(Load());
  EXPECT_EQ(ArTracker::Instance().database(), nullptr);
  EXPECT_FALSE(ArTracker::Instance().Start());
}

}  // namespace
}  // namespace kestrova
