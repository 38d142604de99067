// Landmark prediction: training time, prediction time per image, held-out error as % of the
// specimen's length (largest distance between two of its landmarks), peak memory. On the
// synthetic collection (train 45, predict 15) and on the otolith photos beside the repository
// (5-fold). Errors are also given after the coarse model alone, after one and two fine passes
// on a single box, and with 3 boxes averaged (the model's default: 1 pass, 7 boxes).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "formats/Lmkcomm2.h"
#include "predict/PredictData.h"
#include "predict/Synthetic.h"

namespace fs = std::filesystem;

namespace {

struct TCase {
  std::vector<TWorkImage> Images;
  std::vector<TShape> Truth;  // original pixels, y down
};

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double PeakMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double pos = q * double(v.size() - 1);
  const auto i = std::size_t(pos);
  const double f = pos - double(i);
  return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / double(v.size());
}

// Trains on every fold but one and predicts it, for each fold; fills the counters.
void RunFolds(benchmark::State& state, const TCase& c, const std::vector<std::vector<int>>& tests) {
  std::vector<double> errors, coarse, pass1, pass2, pass1v3, trainS, trainCpu;
  double predictS = 0, predictCpu = 0;
  int predicted = 0, missed = 0;
  for (const auto& test : tests) {
    std::vector<TTrainSample> train;
    for (int k = 0; k < int(c.Images.size()); ++k)
      if (std::find(test.begin(), test.end(), k) == test.end())
        train.push_back({&c.Images[k], c.Truth[k]});
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    const TLandmarkModel m = TLandmarkModel::Train(train, TTrainOptions{}, {});
    trainS.push_back(Seconds(t0));
    trainCpu.push_back(CpuSeconds() - c0);
    for (int k : test) {
      const auto t1 = std::chrono::steady_clock::now();
      const double c1 = CpuSeconds();
      const auto shape = m.Predict(c.Images[k]);
      predictS += Seconds(t1);
      predictCpu += CpuSeconds() - c1;
      ++predicted;
      if (!shape) {
        ++missed;
        continue;
      }
      const double length = LargestDistance(c.Truth[k]) / 100;
      errors.push_back(MeanPointError(*shape, c.Truth[k]) / length);
      coarse.push_back(MeanPointError(*m.Predict(c.Images[k], 0), c.Truth[k]) / length);
      pass1.push_back(MeanPointError(*m.Predict(c.Images[k], 1, 1), c.Truth[k]) / length);
      pass2.push_back(MeanPointError(*m.Predict(c.Images[k], 2, 1), c.Truth[k]) / length);
      pass1v3.push_back(MeanPointError(*m.Predict(c.Images[k], 1, 3), c.Truth[k]) / length);
    }
  }
  state.counters["train_images"] = double(c.Images.size() - tests[0].size());
  state.counters["train_s"] = Mean(trainS);
  state.counters["train_cpu_s"] = Mean(trainCpu);
  state.counters["predict_ms_per_image"] = predicted ? predictS * 1000 / predicted : 0;
  state.counters["predict_cpu_ms_per_image"] = predicted ? predictCpu * 1000 / predicted : 0;
  state.counters["mean_err_pct"] = Mean(errors);
  state.counters["p90_err_pct"] = Percentile(errors, 0.9);
  state.counters["coarse_only_err_pct"] = Mean(coarse);
  state.counters["one_pass_err_pct"] = Mean(pass1);
  state.counters["two_pass_err_pct"] = Mean(pass2);
  state.counters["one_pass_3_votes_err_pct"] = Mean(pass1v3);
  state.counters["not_found"] = missed;
  state.counters["peak_mb"] = PeakMB();
}

void BM_PredictSynthetic(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("morvex_bench_predict_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto set = MakeSyntheticSet(dir.string(), 60, 7);
  TCase c;
  for (const auto& s : set) {
    c.Images.push_back(LoadWorkImage(s.ImageFile, TLandmarkModel::WorkSize));
    c.Truth.push_back(s.Landmarks);
  }
  fs::remove_all(dir);
  std::vector<int> test;
  for (int k = 45; k < 60; ++k) test.push_back(k);
  for (auto _ : state) RunFolds(state, c, {test});
}
BENCHMARK(BM_PredictSynthetic)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PredictOtolithFiveFold(benchmark::State& state) {
  const fs::path dir = MORVEX_PREDICT_DATA_DIR "/otolith_sulcus";
  const fs::path lmk = dir / "train.lmk";
  if (!fs::exists(lmk)) {
    state.SkipWithError(("no " + lmk.string()).c_str());
    return;
  }
  TdataList data;
  TTextFile f = TTextFile::Open(lmk.string());
  TSpecimen* first = nullptr;
  ReadLandmarkFile(f, first, data, false);
  TCase c;
  for (int k : TrainableSpecimens(data)) {
    const TSpecimen& s = *data.Items(k);
    c.Images.push_back(LoadWorkImage((dir / s.ImageFn()).string(), TLandmarkModel::WorkSize));
    TShape t;
    for (const Tcoords& p : s.xy()->Points()) t.push_back({p.x, c.Images.back().OrigHeight - p.y});
    c.Truth.push_back(t);
  }
  // Folds by position (every fifth specimen), so that each holds every kind of photo.
  std::vector<std::vector<int>> folds(5);
  for (int k = 0; k < int(c.Images.size()); ++k) folds[std::size_t(k % 5)].push_back(k);
  for (auto _ : state) RunFolds(state, c, folds);
  state.counters["specimens"] = double(c.Images.size());
}
BENCHMARK(BM_PredictOtolithFiveFold)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
