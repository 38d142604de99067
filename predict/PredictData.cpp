/*
 * Decides which specimens of a data list can train a landmark model, trains one from their images,
 * and predicts landmarks for other specimens. Predictions are gathered as TPredictionResult values
 * first and written into the list by ApplyPredictions in a separate call. Image y runs downward
 * while data y runs up from the image bottom, so every transfer between the two flips y against
 * the image height. TrainingHashOf fingerprints the training specimens so a stored model can be
 * matched to them.
 */
#include "predict/PredictData.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "predict/ImageList.h"

namespace {
bool Missing(const Tcoords& p) {
  return p.x == -1.0 && p.y == -1.0;
}

bool Complete(const TSpecimen& s) {
  // Any missing landmark, a non-2-D specimen or a specimen with no image name rules it out for
  // training.
  if (s.nDims() != 2 || s.nLM() == 0 || !s.xy() || s.ImageFn().empty()) return false;
  for (const Tcoords& p : s.xy()->Points())
    if (Missing(p)) return false;
  return true;
}
}  // namespace

std::vector<int> TrainableSpecimens(const TdataList& data, int nLM) {
  std::vector<int> out;
  for (int k = 0; k < data.Count(); ++k) {
    const TSpecimen& s = *data.Items(k);
    if (Complete(s) && (nLM <= 0 || int(s.nLM()) == nLM)) out.push_back(k);
  }
  return out;
}

int TrainingLandmarkCount(const TdataList& data) {
  std::map<int, int> counts;
  // std::map iterates counts in ascending order and the test below is strict, so ties go to the
  // smaller count: five specimens with 10 and five with 12 give 10.
  for (int k : TrainableSpecimens(data)) ++counts[int(data.Items(k)->nLM())];
  int best = 0, bestCount = 0;
  for (const auto& [n, c] : counts)
    if (c > bestCount) {
      best = n;
      bestCount = c;
    }
  return best;
}

std::vector<int> SpecimensWithoutLandmarks(const TdataList& data) {
  std::vector<int> out;
  for (int k = 0; k < data.Count(); ++k) {
    const TSpecimen& s = *data.Items(k);
    // A specimen with landmarks but no coordinate list counts as empty; a 3-D specimen that has an
    // xyz list and landmarks does not.
    bool none = s.nLM() == 0 || (!s.xy() && !s.xyz());
    if (!none && s.xy()) {
      none = true;
      for (const Tcoords& p : s.xy()->Points())
        if (!Missing(p)) none = false;
    }
    if (none) out.push_back(k);
  }
  return out;
}

std::string TrainingHashOf(const TdataList& data, const std::vector<int>& which) {
  // The same 64-bit hash as Fnv1a in Predictor.cpp, but each string is followed by a 0xff byte, so
  // "ab","c" and "a","bc" hash differently.
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&](const std::string& s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
    h ^= 0xff;
    h *= 1099511628211ull;
  };
  for (int k : which) {
    const TSpecimen& s = *data.Items(k);
    // Only the file name counts, so moving the images to another folder keeps the hash.
    add(ExtractFileName(s.ImageFn()));
    char buf[64];
    for (const Tcoords& p : s.xy()->Points()) {
      // Coordinates enter the hash rounded to four decimals; edits smaller than that may leave it
      // unchanged.
      std::snprintf(buf, sizeof buf, "%.4f %.4f", p.x, p.y);
      add(buf);
    }
  }
  char out[40];
  // The result is the specimen count, a dash and 16 hex digits, for example "12-" and the digits
  // for 12 specimens.
  std::snprintf(out, sizeof out, "%zu-%016llx", which.size(), static_cast<unsigned long long>(h));
  return out;
}

TLandmarkModel TrainOnData(const TdataList& data, const std::string& dataFolder,
                           const TTrainOptions& o, const TPredictControl& control) {
  const int nLM = TrainingLandmarkCount(data);
  const std::vector<int> which = TrainableSpecimens(data, nLM);
  // TrainableSpecimens is filtered to the most common landmark count, so specimens with another
  // count are left out of both the check and training.
  if (int(which.size()) < TLandmarkModel::MinTrainingSpecimens)
    throw ElmkException("Training needs at least " +
                        std::to_string(TLandmarkModel::MinTrainingSpecimens) +
                        " specimens with an image and every landmark; the data set has " +
                        std::to_string(which.size()) + ".");
  std::vector<TWorkImage> images;
  images.reserve(which.size());
  std::vector<TTrainSample> samples;
  for (std::size_t i = 0; i < which.size(); ++i) {
    // Reading images takes the first fifth of the progress bar; Step also throws on cancel between
    // images.
    control.Step(0.2 * double(i) / double(which.size()), "Reading images");
    const TSpecimen& s = *data.Items(which[i]);
    const std::string file = ResolveSpecimenImage(s.ImageFn(), dataFolder);
    try {
      images.push_back(LoadWorkImage(file, TLandmarkModel::WorkSize));
    } catch (const EInOutError& e) {
      // The 1-based specimen number is added so the user can find the unreadable image.
      throw ElmkException(std::string(e.what()) + " (specimen " + std::to_string(which[i] + 1) +
                          ")");
    }
  }
  for (std::size_t i = 0; i < which.size(); ++i) {
    const TSpecimen& s = *data.Items(which[i]);
    TTrainSample t;
    // Pointers into images are taken only after every image has been loaded, so no later growth
    // can move them; images must outlive Train.
    t.Image = &images[i];
    for (const Tcoords& p : s.xy()->Points())
      t.Landmarks.push_back({p.x, images[i].OrigHeight - p.y});
    samples.push_back(std::move(t));
  }
  TPredictControl inner;
  inner.Cancel = control.Cancel;
  inner.InChildProcess = control.InChildProcess;
  // Training progress is mapped onto the remaining 80 %: a training fraction of 0.5 is shown as
  // 0.6.
  inner.Progress = [&](double f, const std::string& stage) {
    if (control.Progress) control.Progress(0.2 + 0.8 * f, stage);
  };
  TLandmarkModel m = TLandmarkModel::Train(samples, o, inner);
  // The hash is computed from the same list that was trained on, so it matches a later
  // TrainingHashOf while nothing changes.
  m.SetTrainingHash(TrainingHashOf(data, which));
  return m;
}

void CheckModelFits(const TLandmarkModel& m, int nLM, const std::string& modelName) {
  if (m.nLM() != nLM)
    throw ElmkException("The model " + modelName + " places " + std::to_string(m.nLM()) +
                        " landmarks, but the data set has " + std::to_string(nLM) + ".");
}

std::vector<TPredictionResult> PredictOnData(const TLandmarkModel& m, const TdataList& data,
                                             const std::vector<int>& which,
                                             const std::string& dataFolder,
                                             const TPredictControl& control) {
  std::vector<TPredictionResult> out;
  for (std::size_t i = 0; i < which.size(); ++i) {
    // Step throws on cancel, which ends the whole run; per-specimen failures are recorded in
    // Message instead.
    control.Step(double(i) / double(which.size()),
                 "Predicting " + std::to_string(i + 1) + " of " + std::to_string(which.size()));
    TPredictionResult r;
    r.Index = which[i];
    const TSpecimen& s = *data.Items(which[i]);
    if (s.ImageFn().empty()) {
      r.Message = "Specimen " + std::to_string(which[i] + 1) + " has no image.";
    } else {
      try {
        const TWorkImage img =
            LoadWorkImage(ResolveSpecimenImage(s.ImageFn(), dataFolder), TLandmarkModel::WorkSize);
        r.BaseX = img.OrigWidth;
        r.BaseY = img.OrigHeight;
        // A null answer means the detector found nothing; the landmarks are flipped back to data y
        // and clamped as below.
        if (auto shape = m.Predict(img)) {
          r.Found = true;
          // Kept inside the image, as the window keeps landmarks it opens.
          for (const Tcoords& p : *shape)
            r.DataXY.push_back({std::clamp(p.x, 0.0, double(img.OrigWidth - 1)),
                                std::clamp(img.OrigHeight - p.y, 1.0, double(img.OrigHeight))});
        } else {
          r.Message = "Specimen " + std::to_string(which[i] + 1) + ": no specimen found in " +
                      s.ImageFn() + ".";
        }
      } catch (const EInOutError& e) {
        r.Message = "Specimen " + std::to_string(which[i] + 1) + ": " + e.what();
      }
    }
    out.push_back(std::move(r));
  }
  control.Step(1, "Predicted");
  return out;
}

int ApplyPredictions(TdataList& data, const std::vector<TPredictionResult>& results,
                     bool overwrite) {
  // The empty list is taken once before any writing, so specimens filled earlier in this call
  // still count as empty.
  const std::vector<int> empty = SpecimensWithoutLandmarks(data);
  int written = 0;
  for (const TPredictionResult& r : results) {
    if (!r.Found || r.Index < 0 || r.Index >= data.Count()) continue;
    TSpecimen& s = *data.Items(r.Index);
    const bool hasNone = std::find(empty.begin(), empty.end(), r.Index) != empty.end();
    if (!hasNone && !overwrite) continue;
    // A 3-D specimen is never given predicted 2-D landmarks, even with overwrite.
    if (s.nDims() != 2) continue;
    auto xy = std::make_unique<Txy>(int(r.DataXY.size()));
    // PutXY takes 1-based landmark numbers.
    for (std::size_t j = 0; j < r.DataXY.size(); ++j) xy->PutXY(int(j + 1), r.DataXY[j]);
    s.SetXY(std::move(xy));
    s.SetBaseX(r.BaseX);
    s.SetBaseY(r.BaseY);
    ++written;
  }
  return written;
}

std::string ModelFileFor(const std::string& dataFile) {
  return dataFile + ".model";
}
