// Landmark prediction: training time, prediction time per image, held-out error as % of the
// specimen's length (largest distance between two of its landmarks), peak memory. On the
// synthetic collection (train 45, predict 15) and on the otolith photos beside the repository
// (5-fold), and training once on all the otolith photos plus a few repeated (100 specimens).
// Errors are also given after the coarse model alone, after one and two fine passes on a
// single box, and with 3 boxes averaged (the model's default: 1 pass, 7 boxes). Training time
// is split by stage (wall and CPU) from the progress reports.
// MORVEX_PREDICT_OPTIONS="TreesPerLevel=300 Oversampling=10 ..." tries other training options
// without a rebuild; MORVEX_PREDICT_FOLDS=n runs only the first n folds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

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

TTrainOptions BenchOptions() {
  TTrainOptions o;
  const char* env = std::getenv("MORVEX_PREDICT_OPTIONS");
  if (!env) return o;
  const std::map<std::string, int*> ints = {
      {"CascadeDepth", &o.CascadeDepth},  {"TreesPerLevel", &o.TreesPerLevel},
      {"TreeDepth", &o.TreeDepth},        {"Oversampling", &o.Oversampling},
      {"FeaturePool", &o.FeaturePool},    {"Threads", &o.Threads},
      {"Refinements", &o.Refinements},    {"Votes", &o.Votes},
      {"FineBoxCopies", &o.FineBoxCopies}};
  std::istringstream in(env);
  std::string item;
  while (in >> item) {
    const auto eq = item.find('=');
    const std::string key = item.substr(0, eq);
    if (eq == std::string::npos) throw std::runtime_error("bad option " + item);
    const std::string value = item.substr(eq + 1);
    if (key == "Nu")
      o.Nu = std::stod(value);
    else if (ints.count(key))
      *ints.at(key) = std::stoi(value);
    else
      throw std::runtime_error("unknown option " + key);
  }
  return o;
}

// Wall and CPU seconds spent in each stage of a training, summed over trainings.
struct TStageTimes {
  std::map<std::string, double> Wall, Cpu;
  std::string Stage;
  std::chrono::steady_clock::time_point T;
  double C = 0;
  int Trainings = 0;

  TPredictControl Control() {
    TPredictControl c;
    ++Trainings;
    Stage.clear();
    c.Progress = [this](double, const std::string& stage) {
      if (stage == Stage) return;
      Close();
      Stage = stage;
      T = std::chrono::steady_clock::now();
      C = CpuSeconds();
    };
    return c;
  }
  void Close() {
    if (Stage.empty()) return;
    Wall[Stage] += Seconds(T);
    Cpu[Stage] += CpuSeconds() - C;
    Stage.clear();
  }
  void Report(benchmark::State& state) {
    Close();
    for (const auto& [stage, s] : Wall) {
      if (stage == "Trained") continue;
      std::string key = stage;
      std::replace(key.begin(), key.end(), ' ', '_');
      state.counters["stage_" + key + "_s"] = s / Trainings;
      state.counters["stage_" + key + "_cpu_s"] = Cpu[stage] / Trainings;
    }
  }
};

// Trains on every fold but one and predicts it, for each fold; fills the counters.
void RunFolds(benchmark::State& state, const TCase& c, const std::vector<std::vector<int>>& tests) {
  std::vector<double> errors, coarse, pass1, pass2, pass1v3, trainS, trainCpu;
  double predictS = 0, predictCpu = 0;
  int predicted = 0, missed = 0;
  TStageTimes stages;
  const TTrainOptions options = BenchOptions();
  for (const auto& test : tests) {
    std::vector<TTrainSample> train;
    for (int k = 0; k < int(c.Images.size()); ++k)
      if (std::find(test.begin(), test.end(), k) == test.end())
        train.push_back({&c.Images[k], c.Truth[k]});
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    const TLandmarkModel m = TLandmarkModel::Train(train, options, stages.Control());
    trainS.push_back(Seconds(t0));
    trainCpu.push_back(CpuSeconds() - c0);
    stages.Close();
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
  stages.Report(state);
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

// The otolith photos with their landmarks; false when they are not there.
bool LoadOtoliths(benchmark::State& state, TCase& c) {
  const fs::path dir = MORVEX_PREDICT_DATA_DIR "/otolith_sulcus";
  const fs::path lmk = dir / "train.lmk";
  if (!fs::exists(lmk)) {
    state.SkipWithError(("no " + lmk.string()).c_str());
    return false;
  }
  TdataList data;
  TTextFile f = TTextFile::Open(lmk.string());
  TSpecimen* first = nullptr;
  ReadLandmarkFile(f, first, data, false);
  for (int k : TrainableSpecimens(data)) {
    const TSpecimen& s = *data.Items(k);
    c.Images.push_back(LoadWorkImage((dir / s.ImageFn()).string(), TLandmarkModel::WorkSize));
    TShape t;
    for (const Tcoords& p : s.xy()->Points()) t.push_back({p.x, c.Images.back().OrigHeight - p.y});
    c.Truth.push_back(t);
  }
  return true;
}

void BM_PredictOtolithFiveFold(benchmark::State& state) {
  TCase c;
  if (!LoadOtoliths(state, c)) return;
  // Folds by position (every fifth specimen), so that each holds every kind of photo.
  std::vector<std::vector<int>> folds(5);
  for (int k = 0; k < int(c.Images.size()); ++k) folds[std::size_t(k % 5)].push_back(k);
  if (const char* n = std::getenv("MORVEX_PREDICT_FOLDS"))
    folds.resize(std::clamp<std::size_t>(std::size_t(std::atoi(n)), 1, folds.size()));
  for (auto _ : state) RunFolds(state, c, folds);
  state.counters["specimens"] = double(c.Images.size());
}
BENCHMARK(BM_PredictOtolithFiveFold)->Iterations(1)->Unit(benchmark::kSecond);

// Training on 100 specimens: every otolith photo, the first few twice.
void BM_PredictOtolithTrain100(benchmark::State& state) {
  TCase c;
  if (!LoadOtoliths(state, c)) return;
  std::vector<TTrainSample> train;
  for (int k = 0; train.size() < 100; k = (k + 1) % int(c.Images.size()))
    train.push_back({&c.Images[std::size_t(k)], c.Truth[std::size_t(k)]});
  TStageTimes stages;
  const TTrainOptions options = BenchOptions();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    const TLandmarkModel m = TLandmarkModel::Train(train, options, stages.Control());
    stages.Close();
    state.counters["train_s"] = Seconds(t0);
    state.counters["train_cpu_s"] = CpuSeconds() - c0;
    benchmark::DoNotOptimize(m.nLM());
  }
  state.counters["train_images"] = double(train.size());
  state.counters["peak_mb"] = PeakMB();
  stages.Report(state);
}
BENCHMARK(BM_PredictOtolithTrain100)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
