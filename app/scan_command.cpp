/*
 * Feeds the frames of a picture, video or camera source one by one to a tracking pipeline and
 * prints a line for each target that has a pose, or a single placeholder line when none has.
 * Results go to stdout, while errors and the closing summary go to stderr, so the output can be
 * piped. The setup order matters: the data path is set before the records and the target database
 * are read from it, and the database load asks the records which names are cars. The exit code is
 * 2 when the setup fails, 1 when no frame is read or the source fails midway, and otherwise 0.
 */
#include "app/scan_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "game/core/records_loader.h"
#include "platform/ar.h"
#include "platform/backends/opencv/opencv_ar_backend.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace kestrova {

namespace {

struct ScanArgs {
  std::string source;
  bool json = false;
  // 0 means no limit.
  long maxFrames = 0;
};

// Without a pose the corners column is a dash. RunScan picks this or JsonLine through one function
// pointer, so the two signatures must stay the same.
std::string TextLine(int frame, const std::string& target, TrackableStatus status, const TargetPose* pose, double ms) {
  char buffer[256];
  std::string corners = "-";
  if (pose) {
    std::snprintf(buffer, sizeof buffer, "%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f", pose->corners[0].x,
                  pose->corners[0].y, pose->corners[1].x, pose->corners[1].y, pose->corners[2].x, pose->corners[2].y,
                  pose->corners[3].x, pose->corners[3].y);
    // Copied out here because the same buffer is written again for the whole line.
    corners = buffer;
  }
  // The widths pad short names and statuses to keep the columns aligned. Longer ones are not cut,
  // but the line as a whole ends at 255 characters.
  std::snprintf(buffer, sizeof buffer, "frame %d  %-6s %-16s %s  %.1f ms", frame, target.c_str(), ToString(status),
                corners.c_str(), ms);
  return buffer;
}

// The ordered JSON type keeps the keys as inserted: frame, target, status, ms, corners. Each
// corner is an [x, y] pair, and without a pose "corners" is null rather than an empty array.
std::string JsonLine(int frame, const std::string& target, TrackableStatus status, const TargetPose* pose, double ms) {
  nlohmann::ordered_json line = {{"frame", frame}, {"target", target}, {"status", ToString(status)}, {"ms", ms}};
  line["corners"] = nlohmann::ordered_json::array();
  if (pose)
    for (const Vector2& c : pose->corners) line["corners"].push_back({c.x, c.y});
  else
    line["corners"] = nullptr;
  return line.dump();
}

int RunScan(const RunOptions& options, const ScanArgs& args) {
  if (!options.dataDir.empty()) Application::SetDataPath(options.dataDir);
  Log::SetConsoleLevel(LogLevel::Warning);
  RecordsResult records = LoadPackagedGameRecords();
  if (!ReportRecordsLoad(records)) {
    std::fprintf(stderr, "The game records do not load; see the log\n");
    return 2;
  }
  // A name counts as a car when it occurs anywhere in a car's ID, so "GT" would match "GT_Red".
  // The match is case-sensitive.
  auto isCar = [&](const std::string& name) {
    for (const auto& car : records.records->cars)
      if (car->ID.find(name) != std::string::npos) return true;
    return false;
  };
  TargetDatabaseLoad load = LoadTargetDatabase(Application::dataPath() + "/scan", "Benelux Scan DB", isCar);
  if (!load.database) {
    std::fprintf(stderr, "No target database: %s\n", load.error.c_str());
    return 2;
  }
  // Declared before the source and the pipeline so that it is destroyed after both.
  cvbackend::OpenCvArBackend backend;
  std::string error;
  std::unique_ptr<FrameSource> source = backend.OpenSource(args.source, false, error);
  if (!source) {
    std::fprintf(stderr, "The source does not open: %s\n", error.c_str());
    return 2;
  }
  const TargetDatabase& db = *load.database;
  ScanPipeline pipeline(db, backend.MakeAnalyzer(db), Settings::GetFloat("scanCameraFov", 45.0f));
  auto print = args.json ? JsonLine : TextLine;
  std::map<std::string, int> framesSeen;
  CameraFrame frame;
  int frames = 0;
  double totalMs = 0;
  FrameRead read;
  // The limit is tested before the read, so no surplus frame is taken: with a limit of 3 the
  // fourth test fails on 3 < 3 and `read` still holds Frame. That lets the check after the loop
  // tell a reached limit from a failed source.
  while ((args.maxFrames <= 0 || frames < args.maxFrames) && (read = source->Read(frame)) == FrameRead::Frame) {
    ScanStep step = pipeline.Step(frame);
    totalMs += step.milliseconds;
    bool any = false;
    // Statuses, poses and database targets share one index. A frame with two targets in view
    // prints two lines with the same time, as the time belongs to the whole step.
    for (std::size_t t = 0; t < step.statuses.size(); ++t) {
      if (!HasPose(step.statuses[t])) continue;
      any = true;
      ++framesSeen[db.targets[t].name];
      std::printf("%s\n",
                  print(frame.index, db.targets[t].name, step.statuses[t], &step.poses[t], step.milliseconds).c_str());
    }
    if (!any)
      std::printf("%s\n", print(frame.index, "-", TrackableStatus::NO_POSE, nullptr, step.milliseconds).c_str());
    ++frames;
  }
  if (frames > 0 && read == FrameRead::Failed) {
    std::fprintf(stderr, "The source failed after %d frames: %s\n", frames, source->lastError().c_str());
    return 1;
  }
  // Also keeps the average below from dividing by zero.
  if (frames == 0) {
    std::fprintf(stderr, "No frame could be read: %s\n", source->lastError().c_str());
    return 1;
  }
  std::string seen;
  for (const auto& [name, count] : framesSeen) seen += " " + name + " (" + std::to_string(count) + " frames)";
  std::fprintf(stderr, "%d frames, %.1f ms each on average; targets seen:%s\n", frames, totalMs / frames,
               seen.empty() ? " none" : seen.c_str());
  return 0;
}

}  // namespace

void AddScanCommand(CommandLine& cli) {
  auto args = std::make_shared<ScanArgs>();
  CLI::App& scan = cli.Add("scan", "Runs the car scan's tracker over a picture, a folder, a video or a camera",
                           [args](const RunOptions& o) { return RunScan(o, *args); });
  scan.add_option("--source", args->source,
                  "A picture, a folder of pictures, a video file, camera, camera:N or /dev/videoN")
      ->required();
  scan.add_flag("--json", args->json, "One JSON object per line instead of text");
  scan.add_option("--max-frames", args->maxFrames, "Stop after this many frames (a camera runs until stopped)")
      ->check(CLI::PositiveNumber);
}

}  // namespace kestrova
