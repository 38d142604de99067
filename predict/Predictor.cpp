/*
 * Trains, stores and applies a landmark model made of three dlib parts: a HOG detector that finds
 * the specimen's box, a coarse shape predictor run on that box, and a fine shape predictor applied
 * in refinement passes around the current answer. Train can hand the whole job to
 * TrainInChildProcess and can train the fine part on a TBackground thread beside the other two.
 * Save writes a text header followed by the serialized parts and a checksum of them; Load checks
 * every field and the checksum before use. All geometry is done in work-image pixels with y
 * downward, scaled back to original image coordinates on output.
 */
#include "predict/Predictor.h"

#include <dlib/image_processing.h>
#include <dlib/serialize.h>
#include <dlib/svm_threaded.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "formats/SafeReplace.h"
#include "predict/ChildTraining.h"

namespace {

using TImage = dlib::array2d<unsigned char>;
using TScanner = dlib::scan_fhog_pyramid<dlib::pyramid_down<6>>;
using TDetector = dlib::object_detector<TScanner>;

constexpr const char* kMagic = "MORVEX2 LANDMARK MODEL";
// Load accepts only a first line that matches kMagic and this number exactly.
constexpr int kVersion = 1;
// Detections scoring below the detector's own decision boundary are "no specimen" (a blank
// image scores about -0.2, specimens well above 0).
constexpr double kDetectSlack = 0;

struct TBox {
  // Box edges in work-image pixels, y downward.
  double l, t, r, b;
  double w() const { return r - l; }
  double h() const { return b - t; }
};

dlib::rectangle ToRect(const TBox& b) {
  return dlib::rectangle(std::lround(b.l), std::lround(b.t), std::lround(b.r), std::lround(b.b));
}

TBox Bounds(const std::vector<dlib::dpoint>& pts) {
  TBox b{pts[0].x(), pts[0].y(), pts[0].x(), pts[0].y()};
  for (const auto& p : pts) {
    b.l = std::min(b.l, p.x());
    b.r = std::max(b.r, p.x());
    b.t = std::min(b.t, p.y());
    b.b = std::max(b.b, p.y());
  }
  return b;
}

// The fine model's box: the configuration's bounds with a margin, never flat.
TBox FineBox(const std::vector<dlib::dpoint>& pts) {
  TBox b = Bounds(pts);
  // A margin of 20 % each way. Flat shapes get a minimum thickness: bounds 100 wide and 10 high
  // give a box 120 by 36, and a single point gives 2.88 by 2.88.
  const double m = std::max({b.w(), b.h(), 8.0});
  const double w = std::max(b.w(), 0.3 * m), h = std::max(b.h(), 0.3 * m);
  const double cx = (b.l + b.r) / 2, cy = (b.t + b.b) / 2;
  return {cx - 0.6 * w, cy - 0.6 * h, cx + 0.6 * w, cy + 0.6 * h};
}

// The detector's box: a fixed aspect ratio (width / height) around the fine box.
TBox DetectorBox(const std::vector<dlib::dpoint>& pts, double aspect) {
  const TBox f = FineBox(pts);
  double w = f.w(), h = f.h();
  // Only one side grows: a 120 by 36 box with aspect 2 becomes 120 by 60, around the same centre.
  if (w / h < aspect)
    w = h * aspect;
  else
    h = w / aspect;
  const double cx = (f.l + f.r) / 2, cy = (f.t + f.b) / 2;
  return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

TImage ToDlib(const TWorkImage& w) {
  TImage img(w.Height, w.Width);
  for (int y = 0; y < w.Height; ++y)
    for (int x = 0; x < w.Width; ++x) img[y][x] = w.Pixels[std::size_t(y) * w.Width + x];
  return img;
}

std::vector<dlib::dpoint> ToWork(const TShape& s, const TWorkImage& w) {
  std::vector<dlib::dpoint> out;
  out.reserve(s.size());
  // ScaleX and ScaleY turn original image coordinates into work-image pixels.
  for (const Tcoords& c : s) out.emplace_back(c.x * w.ScaleX(), c.y * w.ScaleY());
  return out;
}

dlib::full_object_detection Detection(const TBox& box, const std::vector<dlib::dpoint>& pts) {
  std::vector<dlib::point> parts;
  parts.reserve(pts.size());
  // dlib stores parts as integer points, so each landmark is rounded to the nearest pixel.
  for (const auto& p : pts) parts.emplace_back(std::lround(p.x()), std::lround(p.y()));
  return dlib::full_object_detection(ToRect(box), parts);
}

std::vector<dlib::dpoint> Parts(const dlib::full_object_detection& d) {
  std::vector<dlib::dpoint> out;
  for (unsigned long i = 0; i < d.num_parts(); ++i) out.emplace_back(d.part(i).x(), d.part(i).y());
  return out;
}

double Overlap(const dlib::rectangle& a, const dlib::rectangle& b) {
  const double inter = a.intersect(b).area();
  // Intersection over union: two 10 by 10 boxes sharing half their width give 50 / 150 = 0.33.
  return inter / double(a.area() + b.area() - inter);
}

std::uint64_t Fnv1a(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

dlib::shape_predictor TrainShapes(const dlib::array<TImage>& images,
                                  const std::vector<std::vector<dlib::full_object_detection>>& objs,
                                  const TTrainOptions& o, int threads, double jitter,
                                  const std::string& seed) {
  dlib::shape_predictor_trainer t;
  t.set_cascade_depth(unsigned(o.CascadeDepth));
  t.set_num_trees_per_cascade_level(unsigned(o.TreesPerLevel));
  t.set_tree_depth(unsigned(o.TreeDepth));
  t.set_oversampling_amount(unsigned(o.Oversampling));
  t.set_oversampling_translation_jitter(jitter);
  t.set_nu(o.Nu);
  t.set_feature_pool_size(unsigned(o.FeaturePool));
  t.set_num_threads(unsigned(std::max(1, threads)));
  // Each model gets its own seed string, so the coarse and fine trainers draw different random
  // samples.
  t.set_random_seed(seed);
  t.be_quiet();
  return t.train(images, objs);
}

// Runs a job on its own thread; the owner waits for it on every way out, since the job
// uses the owner's locals.
class TBackground {
 public:
  // FError is declared before FThread, so it already exists when the thread starts and may write
  // to it.
  explicit TBackground(std::function<void()> job)
      : FThread([this, job = std::move(job)] {
          try {
            job();
          } catch (...) {
            FError = std::current_exception();
          }
        }) {}
  // Joins without rethrowing, so a job still running during an exception elsewhere is waited for
  // and its error dropped.
  ~TBackground() {
    if (FThread.joinable()) FThread.join();
  }
  void Wait() {
    FThread.join();
    // The job's exception comes back here, on the owner's thread.
    if (FError) std::rethrow_exception(FError);
  }

 private:
  std::exception_ptr FError;
  std::thread FThread;
};

}  // namespace

void TPredictControl::CheckCancel() const {
  if (Cancel && Cancel->load()) throw EPredictCancelled();
}

void TPredictControl::Step(double fraction, const std::string& stage) const {
  CheckCancel();
  // The fraction is clamped to 0..1 before it reaches Progress.
  if (Progress) Progress(std::clamp(fraction, 0.0, 1.0), stage);
  if (TrainingStageHook) TrainingStageHook(stage);
}

std::function<void(const std::string& stage)> TrainingStageHook;

struct TLandmarkModel::TImpl {
  int nLM = 0;
  // Width / height of every detector box, also used to place the detector's training boxes.
  double Aspect = 1;
  int Refinements = 1;
  // Refinements and Votes are the defaults Predict uses when called with negative values.
  int Votes = 1;
  std::string Hash;
  TDetector Detector;
  dlib::shape_predictor Coarse;
  dlib::shape_predictor Fine;
};

TLandmarkModel::TLandmarkModel() = default;
TLandmarkModel::TLandmarkModel(TLandmarkModel&&) noexcept = default;
TLandmarkModel& TLandmarkModel::operator=(TLandmarkModel&&) noexcept = default;
TLandmarkModel::~TLandmarkModel() = default;

bool TLandmarkModel::Empty() const {
  return !F;
}
int TLandmarkModel::nLM() const {
  return F ? F->nLM : 0;
}
const std::string& TLandmarkModel::TrainingHash() const {
  static const std::string none;
  // A model without data answers an empty hash.
  return F ? F->Hash : none;
}
void TLandmarkModel::SetTrainingHash(std::string h) {
  if (F) F->Hash = std::move(h);
}

void TLandmarkModel::CheckSamples(const std::vector<TTrainSample>& samples) {
  if (int(samples.size()) < MinTrainingSpecimens)
    throw ElmkException("At least " + std::to_string(MinTrainingSpecimens) +
                        " specimens with an image and every landmark are needed to train; " +
                        std::to_string(samples.size()) + " given.");
  const std::size_t n = samples.front().Landmarks.size();
  if (n == 0) throw ElmkException("The training specimens have no landmarks.");
  // A sample without an image is refused as well, with the same message.
  for (const auto& s : samples)
    if (s.Landmarks.size() != n || !s.Image)
      throw ElmkException("The training specimens differ in their landmark counts.");
}

TLandmarkModel TLandmarkModel::Train(const std::vector<TTrainSample>& samples,
                                     const TTrainOptions& o, const TPredictControl& control) {
  CheckSamples(samples);
  // The child builds its own TPredictControl without InChildProcess, so this path runs once and
  // the real training happens in the child.
  if (control.InChildProcess) return TrainInChildProcess(samples, o, control);
  const std::size_t n = samples.front().Landmarks.size();
  control.Step(0, "Preparing");

  auto impl = std::make_unique<TImpl>();
  impl->nLM = int(n);
  impl->Refinements = o.Refinements;
  impl->Votes = o.Votes;

  dlib::array<TImage> images;
  std::vector<std::vector<dlib::dpoint>> truth;
  for (const auto& s : samples) {
    images.push_back(ToDlib(*s.Image));
    truth.push_back(ToWork(s.Landmarks, *s.Image));
  }

  // Fine model: the box of the true configuration, and copies scaled a little, since at run
  // time its box comes from the previous, imperfect answer. It needs neither the detector
  // nor the coarse model: with two threads or more it trains beside them, as dlib's trainers
  // keep barely more than one core busy each.
  std::vector<std::vector<dlib::full_object_detection>> fine(truth.size());
  // The fixed seed makes the jittered copies repeat between runs with the same options.
  std::mt19937 rng(o.Seed);
  std::uniform_real_distribution<double> jitter(-0.08, 0.08);
  for (std::size_t i = 0; i < truth.size(); ++i) {
    const TBox f = FineBox(truth[i]);
    fine[i].push_back(Detection(f, truth[i]));
    for (int k = 0; k < o.FineBoxCopies; ++k) {
      const double s = 1 + jitter(rng), cx = (f.l + f.r) / 2, cy = (f.t + f.b) / 2;
      // Scale s lies in 0.92..1.08 and the width gets a further 1 ± 0.04: s = 1.05 and a second
      // draw of 0.06 give a half width of w / 2 × 1.05 × 1.03.
      const double hw = f.w() / 2 * s * (1 + jitter(rng) / 2), hh = f.h() / 2 * s;
      fine[i].push_back(Detection({cx - hw, cy - hh, cx + hw, cy + hh}, truth[i]));
    }
  }
  const bool beside = o.Threads >= 2;
  // With Threads 5 both trainers get 2 threads; with one thread or none everything runs in turn on
  // 1 thread.
  const int threads = beside ? o.Threads / 2 : std::max(1, o.Threads);
  auto trainFine = [&] {
    impl->Fine = TrainShapes(images, fine, o, threads, 0.05, "fine" + std::to_string(o.Seed));
  };
  // Declared after images, fine and impl, so on an exception it is destroyed first and joins
  // before the data it uses goes away.
  std::optional<TBackground> fineJob;
  if (beside) fineJob.emplace(trainFine);

  // Detector: one window shape for all, the median aspect of the specimens.
  std::vector<double> aspects;
  double smallest = 1e300;
  for (const auto& t : truth) {
    const TBox f = FineBox(t);
    aspects.push_back(f.w() / f.h());
  }
  // nth_element finds the median; with an even count it takes the upper middle, so aspects 0.5, 1,
  // 2, 3 give 2.
  std::nth_element(aspects.begin(), aspects.begin() + long(aspects.size() / 2), aspects.end());
  impl->Aspect = std::clamp(aspects[aspects.size() / 2], 0.25, 4.0);
  std::vector<std::vector<dlib::rectangle>> boxes;
  for (const auto& t : truth) {
    const TBox d = DetectorBox(t, impl->Aspect);
    smallest = std::min(smallest, d.w() * d.h());
    boxes.push_back({ToRect(d)});
  }
  // The window must fit inside the smallest specimen; 80 x 80 is HOG's usual size.
  const double area = std::max(std::min(6400.0, 0.8 * smallest), 900.0);
  const auto ww = static_cast<unsigned long>(std::lround(std::sqrt(area * impl->Aspect)));
  const auto wh = static_cast<unsigned long>(std::lround(std::sqrt(area / impl->Aspect)));
  TScanner scanner;
  // Neither side may fall below 16 pixels.
  scanner.set_detection_window_size(std::max(ww, 16ul), std::max(wh, 16ul));
  dlib::structural_object_detection_trainer<TScanner> dt(scanner);
  dt.set_num_threads(unsigned(threads));
  dt.set_c(1);
  dt.set_epsilon(0.01);
  dt.be_quiet();
  control.Step(0.02, "Training the specimen finder");
  try {
    // Drops training boxes the scanner cannot match with its window, so dlib's trainer does not
    // stop on them.
    dlib::remove_unobtainable_rectangles(dt, images, boxes);
    impl->Detector = dt.train(images, boxes);
  } catch (const dlib::error& e) {
    throw ElmkException(std::string("The specimen finder cannot be trained on these images: ") +
                        e.what());
  }

  // Coarse model: on the boxes the detector actually gives for the training images, so it
  // learns the detector's own errors; where it misses, on the ideal box.
  control.Step(0.22, "Finding the training specimens");
  std::vector<std::vector<dlib::full_object_detection>> coarse(truth.size());
  for (std::size_t i = 0; i < truth.size(); ++i) {
    const TBox ideal = DetectorBox(truth[i], impl->Aspect);
    std::vector<dlib::rect_detection> dets;
    // Detections below kDetectSlack are dropped here exactly as in Predict, so the coarse model
    // sees the same boxes as at run time.
    impl->Detector(images[i], dets, kDetectSlack);
    dlib::rectangle r = ToRect(ideal);
    double best = -1e300;
    for (const auto& d : dets)
      if (d.detection_confidence > best && Overlap(d.rect, ToRect(ideal)) > 0.5) {
        best = d.detection_confidence;
        r = d.rect;
      }
    const TBox used{double(r.left()), double(r.top()), double(r.right()), double(r.bottom())};
    coarse[i].push_back(Detection(used, truth[i]));
    // When the detector's box differs, the ideal box is added as a second example for the same
    // image.
    if (r != ToRect(ideal)) coarse[i].push_back(Detection(ideal, truth[i]));
  }
  control.Step(0.25, "Training the coarse landmark model");
  impl->Coarse = TrainShapes(images, coarse, o, threads, 0.1, "coarse" + std::to_string(o.Seed));
  control.Step(0.6, "Training the fine landmark model");
  // If the fine model trains beside, this waits for it and rethrows its error; otherwise it trains
  // now on this thread.
  if (fineJob)
    fineJob->Wait();
  else
    trainFine();
  control.Step(1, "Trained");
  TLandmarkModel m;
  m.F = std::move(impl);
  return m;
}

std::optional<TShape> TLandmarkModel::Predict(const TWorkImage& image, int refinements,
                                              int votes) const {
  if (!F) throw ElmkException("No landmark model.");
  const TImage img = ToDlib(image);
  std::vector<dlib::rect_detection> dets;
  F->Detector(img, dets, kDetectSlack);
  // No detection above the threshold means no specimen in the image.
  if (dets.empty()) return std::nullopt;
  const auto best = std::max_element(dets.begin(), dets.end(), [](const auto& a, const auto& b) {
    return a.detection_confidence < b.detection_confidence;
  });
  std::vector<dlib::dpoint> pts = Parts(F->Coarse(img, best->rect));
  // Zero passes give the coarse answer unchanged.
  const int passes = refinements < 0 ? F->Refinements : refinements;
  // At most 9 votes, one for each row of kVariants.
  const int n = std::clamp(votes < 0 ? F->Votes : votes, 1, 9);
  // The box itself, then shifted by 4 % either way and scaled by 5 %: the regression trees
  // err differently on each, and their mean is steadier than any one answer.
  static const double kVariants[9][3] = {{0, 0, 1},    {0.04, 0, 1},    {-0.04, 0, 1},
                                         {0, 0.04, 1}, {0, -0.04, 1},   {0, 0, 0.95},
                                         {0, 0, 1.05}, {0.03, 0.03, 1}, {-0.03, -0.03, 1}};
  for (int k = 0; k < passes; ++k) {
    const TBox b = FineBox(pts);
    std::vector<dlib::dpoint> sum(pts.size(), dlib::dpoint(0, 0));
    for (int v = 0; v < n; ++v) {
      // Shifts scale with the box: a box 120 wide gets dx 4.8 for the second variant.
      const double dx = kVariants[v][0] * b.w(), dy = kVariants[v][1] * b.h(), s = kVariants[v][2];
      const double cx = (b.l + b.r) / 2 + dx, cy = (b.t + b.b) / 2 + dy;
      const TBox vb{cx - b.w() / 2 * s, cy - b.h() / 2 * s, cx + b.w() / 2 * s, cy + b.h() / 2 * s};
      const auto answer = Parts(F->Fine(img, ToRect(vb)));
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += answer[i];
    }
    // Each pass replaces the points by the mean of the votes, and the next pass centres its box on
    // that mean.
    for (std::size_t i = 0; i < sum.size(); ++i) pts[i] = sum[i] / double(n);
  }
  TShape out;
  out.reserve(pts.size());
  // The output is in original image pixels, still with y downward.
  for (const auto& p : pts) out.push_back({p.x() / image.ScaleX(), p.y() / image.ScaleY()});
  return out;
}

void TLandmarkModel::Save(const std::string& path) const {
  if (!F) throw ElmkException("No landmark model to save.");
  std::ostringstream payload;
  dlib::serialize(F->Detector, payload);
  dlib::serialize(F->Coarse, payload);
  dlib::serialize(F->Fine, payload);
  const std::string body = payload.str();
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(body)));
  std::ostringstream head;
  // 17 digits let the aspect read back as the same double.
  head.precision(17);
  head << kMagic << ' ' << kVersion << '\n'
       << "landmarks=" << F->nLM << '\n'
       << "training=" << F->Hash << '\n'
       << "aspect=" << F->Aspect << '\n'
       << "refinements=" << F->Refinements << '\n'
       << "votes=" << F->Votes << '\n'
       << "payload=" << body.size() << ' ' << hash << '\n';
  SafeReplaceFile(path, [&](TTextOut& out) {
    out.Write(head.str());
    out.Write(body);
  });
}

TLandmarkModel TLandmarkModel::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ElmkException("Cannot open the model file " + path);
  auto damaged = [&](const std::string& why) {
    return ElmkException("The model file " + path + " is damaged or not a landmark model (" + why +
                         ").");
  };
  std::string line;
  // The header lines must come in this exact order, each starting with its key.
  if (!std::getline(in, line) || line != std::string(kMagic) + ' ' + std::to_string(kVersion))
    throw damaged("unknown header");
  auto impl = std::make_unique<TImpl>();
  std::size_t size = 0;
  std::string hash;
  auto value = [&](const char* key) {
    if (!std::getline(in, line) || line.rfind(key, 0) != 0) throw damaged(std::string("no ") + key);
    return line.substr(std::string(key).size());
  };
  try {
    impl->nLM = std::stoi(value("landmarks="));
    impl->Hash = value("training=");
    impl->Aspect = std::stod(value("aspect="));
    impl->Refinements = std::stoi(value("refinements="));
    impl->Votes = std::stoi(value("votes="));
    std::istringstream p(value("payload="));
    p >> size >> hash;
  } catch (const std::logic_error&) {
    throw damaged("bad header value");
  }
  // Votes 1..9 matches the rows of kVariants; !(Aspect > 0) also rejects NaN; size is capped at
  // 2^31 bytes before the buffer is allocated.
  if (impl->nLM <= 0 || impl->Refinements < 0 || impl->Refinements > 10 || impl->Votes < 1 ||
      impl->Votes > 9 || !(impl->Aspect > 0) || size == 0 || size > (std::size_t(1) << 31))
    throw damaged("bad header value");
  std::string body(size, '\0');
  if (!in.read(body.data(), std::streamsize(size))) throw damaged("cut short");
  char check[32];
  std::snprintf(check, sizeof check, "%016llx", static_cast<unsigned long long>(Fnv1a(body)));
  // A missing hash leaves hash empty and fails here; bytes after the payload also count as damage.
  if (hash != check || in.peek() != std::char_traits<char>::eof()) throw damaged("checksum");
  try {
    std::istringstream s(body);
    dlib::deserialize(impl->Detector, s);
    dlib::deserialize(impl->Coarse, s);
    dlib::deserialize(impl->Fine, s);
  } catch (const std::exception& e) {
    throw damaged(e.what());
  }
  // Both shape predictors must place exactly the landmark count the header names.
  if (impl->Coarse.num_parts() != unsigned(impl->nLM) ||
      impl->Fine.num_parts() != unsigned(impl->nLM))
    throw damaged("landmark count");
  TLandmarkModel m;
  m.F = std::move(impl);
  return m;
}

double MeanPointError(const TShape& a, const TShape& b) {
  if (a.size() != b.size() || a.empty()) throw EMathError("configurations differ in size");
  double sum = 0;
  // For (0,0),(3,4) against (0,0),(0,0) the distances are 0 and 5, so the mean is 2.5.
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::hypot(a[i].x - b[i].x, a[i].y - b[i].y);
  return sum / double(a.size());
}

double CentroidSize(const TShape& s) {
  double cx = 0, cy = 0;
  for (const auto& p : s) {
    cx += p.x;
    cy += p.y;
  }
  cx /= double(s.size());
  cy /= double(s.size());
  double ss = 0;
  // For (0,0) and (2,0) the centroid is (1,0), the sum of squares 2 and the result √2 ≈ 1.414.
  for (const auto& p : s) ss += (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy);
  return std::sqrt(ss);
}

double LargestDistance(const TShape& s) {
  double d = 0;
  // All pairs are compared, so time grows with the square of the count; fewer than two points give
  // 0.
  for (std::size_t i = 0; i < s.size(); ++i)
    for (std::size_t j = i + 1; j < s.size(); ++j)
      d = std::max(d, std::hypot(s[i].x - s[j].x, s[i].y - s[j].y));
  return d;
}
