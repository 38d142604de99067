#pragma once
// Landmark prediction: a HOG detector finds the specimen in a reduced image, a coarse
// regression-tree shape model places the landmarks in the detector's box, and a fine model
// refines them in the box of its own previous answer. Coordinates are original image pixels
// (x right, y down). dlib stays inside Predictor.cpp.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Errors.h"
#include "model/Vectors.h"
#include "predict/WorkImage.h"

using TShape = std::vector<Tcoords>;

// Raised when the cancel flag is seen; nothing has been changed at that point.
class EPredictCancelled : public EMorvexError {
 public:
  EPredictCancelled() : EMorvexError("Cancelled") {}
};

// Progress reports (fraction 0..1 and what is being done) and the cancel flag, both optional.
struct TPredictControl {
  std::function<void(double fraction, const std::string& stage)> Progress;
  const std::atomic<bool>* Cancel = nullptr;
  // Training runs in a child process, which a cancel ends at once: dlib's trainers cannot
  // be interrupted, and a cancelled thread would keep the CPU busy for minutes.
  bool InChildProcess = false;
  // Reports and raises EPredictCancelled when cancel was asked for.
  void Step(double fraction, const std::string& stage) const;
  void CheckCancel() const;
};

struct TTrainSample {
  const TWorkImage* Image = nullptr;
  TShape Landmarks;  // original pixels
};

struct TTrainOptions {
  int CascadeDepth = 10;
  int TreesPerLevel = 300;
  int TreeDepth = 4;
  int Oversampling = 20;
  double Nu = 0.1;
  int FeaturePool = 400;
  int Threads = 2;
  int Refinements = 1;    // fine passes after the coarse one
  int Votes = 7;          // boxes shifted and scaled a little whose fine answers are averaged
  int FineBoxCopies = 4;  // extra, slightly scaled boxes per specimen for the fine model
  unsigned Seed = 1;
};

class TLandmarkModel {
 public:
  static constexpr int MinTrainingSpecimens = 10;
  // The working size (longest side, pixels) that images are reduced to.
  static constexpr int WorkSize = 512;

  TLandmarkModel();
  TLandmarkModel(TLandmarkModel&&) noexcept;
  TLandmarkModel& operator=(TLandmarkModel&&) noexcept;
  ~TLandmarkModel();

  // Raises ElmkException for fewer than MinTrainingSpecimens samples or differing landmark
  // counts, EPredictCancelled when cancelled.
  static TLandmarkModel Train(const std::vector<TTrainSample>& samples, const TTrainOptions& o,
                              const TPredictControl& control);
  // The checks of Train on its samples alone.
  static void CheckSamples(const std::vector<TTrainSample>& samples);

  bool Empty() const;
  int nLM() const;
  // Identifies what the model was trained on (set by the caller; kept in the file).
  const std::string& TrainingHash() const;
  void SetTrainingHash(std::string h);

  // The landmarks found in the image, or nothing when no specimen is found.
  // refinements: fine passes after the coarse one; votes: boxes averaged in each pass (-1: the
  // model's own numbers), to measure what each step brings.
  std::optional<TShape> Predict(const TWorkImage& image, int refinements = -1,
                                int votes = -1) const;

  // Replaces the file only once the new one is complete.
  void Save(const std::string& path) const;
  // Raises ElmkException naming the file when it is not a complete, undamaged model.
  static TLandmarkModel Load(const std::string& path);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

// For tests: called with each stage's name after its progress report, in the process that
// trains (a child inherits it).
extern std::function<void(const std::string& stage)> TrainingStageHook;
// For tests: the last training child process started (0: none yet).
int LastTrainingChild();

// Mean distance between corresponding points, and the centroid size of a configuration.
double MeanPointError(const TShape& a, const TShape& b);
double CentroidSize(const TShape& s);
// The largest distance between two points of a configuration.
double LargestDistance(const TShape& s);
