// Wall-clock times (decoding runs on two threads of its own besides the caller's).
// Video frames of a 10-minute 1080p H.264 video: time to the first frame (opening builds the
// frame index), random seeks, sequential stepping, and the process's peak memory, which must
// not grow with the video's length. The video is made once with ffmpeg and kept in the build
// folder.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "imaging/VideoFrames.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// 25 frames a second for 10 minutes, a key frame every 2 seconds as cameras write them.
const std::string& BenchVideo() {
  static const std::string path = [] {
    const fs::path dir = fs::path(MORVEX_BINARY_DIR) / "bench-videos";
    const fs::path out = dir / "h264-1080p-10min.mp4";
    if (fs::exists(out)) return out.string();
    fs::create_directories(dir);
    const fs::path part = dir / "part-h264-1080p-10min.mp4";
    const std::string cmd =
        "ffmpeg -nostdin -v error -y -f lavfi -i \"testsrc2=s=1920x1080:r=25:d=600\" "
        "-c:v libx264 -preset ultrafast -crf 30 -g 50 -threads 2 -pix_fmt yuv420p \"" +
        part.string() + "\"";
    if (std::system(cmd.c_str()) != 0) return std::string();
    fs::rename(part, out);
    return out.string();
  }();
  return path;
}

double KbOf(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string k;
  while (in >> k) {
    if (k == key) {
      double kb = 0;
      in >> kb;
      return kb;
    }
  }
  return 0;
}

double Ms(TClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Report(benchmark::State& state) {
  state.counters["peak_rss_MB"] = KbOf("VmHWM:") / 1024.0;
  state.counters["rss_MB"] = KbOf("VmRSS:") / 1024.0;
}

void BM_OpenToFirstFrame(benchmark::State& state) {
  const std::string& video = BenchVideo();
  if (video.empty()) return state.SkipWithError("ffmpeg could not make the video");
  int frames = 0;
  for (auto _ : state) {
    TVideoFrames v(video);
    benchmark::DoNotOptimize(v.Frame(0));
    frames = v.FrameCount();
  }
  state.counters["frames"] = frames;
  state.counters["file_MB"] = double(fs::file_size(video)) / (1 << 20);
  Report(state);
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RandomSeek(benchmark::State& state) {
  const std::string& video = BenchVideo();
  if (video.empty()) return state.SkipWithError("ffmpeg could not make the video");
  TVideoFrames v(video);
  std::mt19937 rng(16);
  std::uniform_int_distribution<int> pick(0, v.FrameCount() - 1);
  std::vector<double> times;
  for (auto _ : state) {
    const int n = pick(rng);
    const auto t0 = TClock::now();
    benchmark::DoNotOptimize(v.Frame(n));
    times.push_back(Ms(TClock::now() - t0));
  }
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["max_ms"] = times.back();
  Report(state);
}
BENCHMARK(BM_RandomSeek)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

void BM_SequentialStepping(benchmark::State& state) {
  const std::string& video = BenchVideo();
  if (video.empty()) return state.SkipWithError("ffmpeg could not make the video");
  TVideoFrames v(video);
  const int count = v.FrameCount();
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v.Frame(n));
    n = (n + 1) % count;
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  Report(state);
}
BENCHMARK(BM_SequentialStepping)->Unit(benchmark::kMillisecond)->Iterations(750)->UseRealTime();

// Stepping through the whole video: peak memory stays that of a few frames.
void BM_WholeVideoMemory(benchmark::State& state) {
  const std::string& video = BenchVideo();
  if (video.empty()) return state.SkipWithError("ffmpeg could not make the video");
  for (auto _ : state) {
    TVideoFrames v(video);
    for (int n = 0; n < v.FrameCount(); n += 50) benchmark::DoNotOptimize(v.Frame(n));
    state.counters["cached_frames"] = double(v.CachedFrames());
  }
  Report(state);
}
BENCHMARK(BM_WholeVideoMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
