/*
 * Runs the car tracker over a picture, folder, video or camera and prints what it finds. The
 * command fills the arguments, and RunScan loads the records and target database, opens the source
 * and passes each frame through the pipeline. Detections go to stdout as text or JSON, while
 * errors and the closing summary go to stderr, so the output can be piped.
 */
#include "app/scan_command.h"

#include <CLI/CLI.hpp>

#include <array>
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

// Filled by the command line parser; maxFrames 0 means no limit.
struct ScanArgs {
  std::string source;
  bool json = false;
  long maxFrames = 0;
};

// The tracker works on the frame scaled down to its analysis size; what it prints is in the
// source's own pixels, with the source's size, so a corner can be checked on the picture.
std::array<Vector2, 4> SourceCorners(const TargetPose& pose, const CameraFrame& frame) {
  // A source 1920 wide analysed at 640 gives sx = 3, so a corner at x 100 prints as 300. A frame
  // without a source size keeps its own pixels.
  float sx = frame.sourceWidth > 0 ? static_cast<float>(frame.sourceWidth) / frame.width : 1.0f,
        sy = frame.sourceHeight > 0 ? static_cast<float>(frame.sourceHeight) / frame.height : 1.0f;
  std::array<Vector2, 4> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = {pose.corners[i].x * sx, pose.corners[i].y * sy};
  return out;
}

int SourceWidth(const CameraFrame& f) { return f.sourceWidth > 0 ? f.sourceWidth : f.width; }
int SourceHeight(const CameraFrame& f) { return f.sourceHeight > 0 ? f.sourceHeight : f.height; }

// A null pose prints "-" for the corners. The buffer is used twice, which works because the
// corners are copied into a string before the whole line is formatted.
std::string TextLine(const CameraFrame& frame, const std::string& target, TrackableStatus status,
                     const TargetPose* pose, double ms) {
  char buffer[320];
  std::string corners = "-";
  if (pose) {
    auto c = SourceCorners(*pose, frame);
    std::snprintf(buffer, sizeof buffer, "%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f", c[0].x, c[0].y, c[1].x, c[1].y,
                  c[2].x, c[2].y, c[3].x, c[3].y);
    corners = buffer;
  }
  std::snprintf(buffer, sizeof buffer, "frame %d  %dx%d  %-6s %-16s %s  %.1f ms", frame.index, SourceWidth(frame),
                SourceHeight(frame), target.c_str(), ToString(status), corners.c_str(), ms);
  return buffer;
}

// Takes the same parameters as TextLine so that either can be chosen at run time. The ordered JSON
// type keeps the keys in the order they are added, and a null pose gives null corners rather than
// an empty array.
std::string JsonLine(const CameraFrame& frame, const std::string& target, TrackableStatus status,
                     const TargetPose* pose, double ms) {
  nlohmann::ordered_json line = {{"frame", frame.index},
                                 {"size", {SourceWidth(frame), SourceHeight(frame)}},
                                 {"target", target},
                                 {"status", ToString(status)},
                                 {"ms", ms}};
  line["corners"] = nlohmann::ordered_json::array();
  if (pose)
    for (const Vector2& c : SourceCorners(*pose, frame)) line["corners"].push_back({c.x, c.y});
  else
    line["corners"] = nullptr;
  return line.dump();
}

// Answers 2 when the records, the database or the source cannot be opened, 1 when reading fails or
// yields no frame, and 0 otherwise.
int RunScan(const RunOptions& options, const ScanArgs& args) {
  if (!options.dataDir.empty()) Application::SetDataPath(options.dataDir);
  Log::SetConsoleLevel(LogLevel::Warning);
  RecordsResult records = LoadPackagedGameRecords();
  if (!ReportRecordsLoad(records)) {
    std::fprintf(stderr, "The game records do not load; see the log\n");
    return 2;
  }
  // Lets the database loader ask whether a name is the ID of a car in the game records.
  auto isCar = [&](const std::string& name) {
    for (const auto& car : records.records->cars)
      if (car->ID == name) return true;
    return false;
  };
  TargetDatabaseLoad load = LoadTargetDatabase(Application::dataPath() + "/scan", "Benelux Scan DB", isCar);
  if (!load.database) {
    std::fprintf(stderr, "No target database: %s\n", load.error.c_str());
    return 2;
  }
  cvbackend::OpenCvArBackend backend;
  std::string error;
  std::unique_ptr<FrameSource> source = backend.OpenSource(args.source, false, error);
  if (!source) {
    std::fprintf(stderr, "The source does not open: %s\n", error.c_str());
    return 2;
  }
  // Refers into load, which therefore has to outlive the pipeline and the printing loop.
  const TargetDatabase& db = *load.database;
  ScanPipeline pipeline(db, backend.MakeAnalyzer(db), Settings::GetFloat("scanCameraFov", 45.0f));
  auto print = args.json ? JsonLine : TextLine;
  std::map<std::string, int> framesSeen;
  CameraFrame frame;
  int frames = 0;
  double totalMs = 0;
  FrameRead read;
  // The limit is tested before reading, so --max-frames 10 reads exactly ten frames and does not
  // take an eleventh from a camera. The first pass always reads, which gives read a value before
  // it is examined below.
  while ((args.maxFrames <= 0 || frames < args.maxFrames) && (read = source->Read(frame)) == FrameRead::Frame) {
    ScanStep step = pipeline.Step(frame);
    totalMs += step.milliseconds;
    bool any = false;
    // Statuses, poses and database targets share one index. A frame showing two cars prints two
    // lines, each with the time of the whole step.
    for (std::size_t t = 0; t < step.statuses.size(); ++t) {
      if (!HasPose(step.statuses[t])) continue;
      any = true;
      ++framesSeen[db.targets[t].name];
      std::printf("%s\n",
                  print(frame, db.targets[t].name, step.statuses[t], &step.poses[t], step.milliseconds).c_str());
    }
    // A frame without a posed target still prints one line, so every frame read appears in the
    // output.
    if (!any) std::printf("%s\n", print(frame, "-", TrackableStatus::NO_POSE, nullptr, step.milliseconds).c_str());
    ++frames;
  }
  // Tells a source that broke midway from one that ended or reached the limit; the lines already
  // printed stand.
  if (frames > 0 && read == FrameRead::Failed) {
    std::fprintf(stderr, "The source failed after %d frames: %s\n", frames, source->lastError().c_str());
    return 1;
  }
  // Returning here also keeps the average below from dividing by zero.
  if (frames == 0) {
    std::fprintf(stderr, "No frame could be read: %s\n", source->lastError().c_str());
    return 1;
  }
  std::string seen;
  // The map is sorted by name, so the summary's order does not depend on which target was seen
  // first.
  for (const auto& [name, count] : framesSeen) seen += " " + name + " (" + std::to_string(count) + " frames)";
  std::fprintf(stderr, "%d frames, %.1f ms each on average; targets seen:%s\n", frames, totalMs / frames,
               seen.empty() ? " none" : seen.c_str());
  return 0;
}

}  // namespace

void AddScanCommand(CommandLine& cli) {
  // Shared because the options write into it at parsing and the callback reads it later, both
  // after this function has returned.
  auto args = std::make_shared<ScanArgs>();
  CLI::App& scan = cli.Add("scan", "Runs the car scan's tracker over a picture, a folder, a video or a camera",
                           [args](const RunOptions& o) { return RunScan(o, *args); });
  scan.add_option("--source", args->source,
                  "A picture, a folder of pictures, a video file, camera, camera:N or /dev/videoN")
      ->required();
  scan.add_flag("--json", args->json, "One JSON object per line instead of text");
  // The check rejects 0, so an unlimited scan is asked for by leaving the option out.
  scan.add_option("--max-frames", args->maxFrames, "Stop after this many frames (a camera runs until stopped)")
      ->check(CLI::PositiveNumber);
}

}  // namespace kestrova
