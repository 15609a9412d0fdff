// Peak memory of reading one frame from sources whose size the file decides: each read runs
// in a child process and its peak resident size is reported (the scan's limit is ~300 MB).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "platform/backends/opencv/frame_sources.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

struct ChildRun {
  int exitCode = -1;  // -1: it did not end by itself
  double peakMb = 0;
};

// Runs `work` in a child process: its exit code and peak resident size.
ChildRun RunInChild(const std::function<int()>& work) {
  pid_t pid = fork();
  if (pid == 0) _exit(work());
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return {};
  return {WEXITSTATUS(status), usage.ru_maxrss / 1024.0};
}

struct Hostile {
  const char* name;
  std::function<bool(const std::string&)> make;  // writes the file; false when it cannot
};

void BM_ReadPeakMemory(benchmark::State& state) {
  static const Hostile cases[] = {
      {"jpeg_20000x20000.jpg",
       [](const std::string& p) { return cv::imwrite(p, cv::Mat(20000, 20000, CV_8U, cv::Scalar(128))); }},
      {"png_32768x32767.png",
       [](const std::string& p) { return cv::imwrite(p, cv::Mat(32767, 32768, CV_8U, cv::Scalar(0))); }},
      {"video_7680x4320.avi",
       [](const std::string& p) {
         cv::VideoWriter w(p, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {7680, 4320});
         for (int i = 0; w.isOpened() && i < 3; ++i) w.write(cv::Mat(4320, 7680, CV_8UC3, cv::Scalar(i * 60, 90, 30)));
         return w.isOpened();
       }},
      {"video_3840x2160.avi",
       [](const std::string& p) {
         cv::VideoWriter w(p, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {3840, 2160});
         for (int i = 0; w.isOpened() && i < 3; ++i) w.write(cv::Mat(2160, 3840, CV_8UC3, cv::Scalar(i * 60, 90, 30)));
         return w.isOpened();
       }},
  };
  const Hostile& c = cases[state.range(0)];
  state.SetLabel(c.name);
  fs::path path = fs::temp_directory_path() / ("kestrova_bench_" + std::to_string(::getpid()) + "_" + c.name);
  if (RunInChild([&] { return c.make(path.string()) ? 0 : 1; }).exitCode != 0) {
    state.SkipWithError("the file could not be made");
    return;
  }
  for (auto _ : state) {
    ChildRun run = RunInChild([&] {
      std::string error;
      auto source = cvbackend::OpenFrameSource(path.string(), false, error);
      CameraFrame frame;
      return source && source->Read(frame) == FrameRead::Frame ? 0 : 3;  // 3: refused, as the game says
    });
    state.counters["peak_MB"] = run.peakMb;
    state.counters["frame_read"] = run.exitCode == 0;
    state.counters["ended_by_itself"] = run.exitCode >= 0;
  }
  std::error_code ec;
  fs::remove(path, ec);
}
BENCHMARK(BM_ReadPeakMemory)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrova
