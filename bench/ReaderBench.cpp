// Reading the 50 MB benchmark file from memory, next to a raw line scan of the same bytes.

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "BenchData.h"
#include "formats/Lmkcomm2.h"

namespace {

const std::string& Text() {
  static const std::string text = MakeBenchLmkText();
  return text;
}

// Made before any benchmark runs, so that no timing includes it.
[[maybe_unused]] const bool kMade = !Text().empty();

void BM_ReadLandmarkFile(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    TTextFile f = TTextFile::View(text);
    TdataList data;
    TSpecimen* specimen = nullptr;
    if (!ReadLandmarkFile(f, specimen, data, false)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(data.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
#if defined(__GLIBC__)
  // The heap the read list holds, outside the timing: a whole process reading the file needs
  // the text and this, and nothing more should show in its peak.
  const std::size_t before = mallinfo2().uordblks;
  {
    TTextFile f = TTextFile::View(text);
    TdataList data;
    TSpecimen* specimen = nullptr;
    ReadLandmarkFile(f, specimen, data, false);
    state.counters["model_MB"] = static_cast<double>(mallinfo2().uordblks - before) / 1e6;
  }
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
#endif
}
BENCHMARK(BM_ReadLandmarkFile)->Unit(benchmark::kMillisecond);

// The read alone: freeing the list afterwards (180,000 specimens with their texts) is left out
// of the timing, as a program that reads a file keeps what it read.
void BM_ReadLandmarkFileOnly(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    auto data = std::make_unique<TdataList>();
    TTextFile f = TTextFile::View(text);
    TSpecimen* specimen = nullptr;
    if (!ReadLandmarkFile(f, specimen, *data, false)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(data->Count());
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadLandmarkFileOnly)->Unit(benchmark::kMillisecond);

// The floor: finding every line end with memchr, touching nothing else.
void BM_RawLineScan(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    std::size_t lines = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (!nl) break;
      p = static_cast<const char*>(nl) + 1;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RawLineScan)->Unit(benchmark::kMillisecond);

// The reference: a simple reader of the same text that takes every "KEY=value" line and
// parses every coordinate with std::from_chars into flat arrays, with none of the format's
// checks, messages or specimen objects.
void BM_SimpleFromCharsReader(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    std::vector<double> coords;
    std::vector<std::string_view> keys;
    coords.reserve(text.size() / 9);
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
      const char* e = nl ? nl : end;
      if (const void* eq = std::memchr(p, '=', std::size_t(e - p))) {
        keys.emplace_back(p, std::size_t(static_cast<const char*>(eq) - p));
      } else {
        const char* q = p;
        while (q < e) {
          while (q < e && (*q == ' ' || *q == '\t' || *q == '\r')) ++q;
          if (q >= e) break;
          double v = 0;
          const auto r = std::from_chars(q, e, v);
          if (r.ec != std::errc()) break;
          coords.push_back(v);
          q = r.ptr;
        }
      }
      p = e + 1;
    }
    benchmark::DoNotOptimize(coords.data());
    benchmark::DoNotOptimize(keys.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SimpleFromCharsReader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
