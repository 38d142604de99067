// The engine on a synthetic collection made here: accuracy, model files, cancel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "common/TestFiles.h"
#include "formats/Lmkcomm2.h"
#include "predict/PredictData.h"
#include "predict/Synthetic.h"

namespace fs = std::filesystem;

namespace {

// One synthetic collection shared by all tests: 60 specimens with their images loaded at the
// model's working size, and a model trained on the first 45, which leaves indexes 45 to 59 for
// held-out checks.
struct TSet {
  fs::path Dir;
  std::vector<TSyntheticSpecimen> Specimens;
  std::vector<TWorkImage> Images;
  TLandmarkModel Model;  // trained on the first 45
};

// Built once on first use through a function-local static that runs this lambda; the object is
// never deleted, so images and model stay valid for the whole run, and only the folder is removed,
// by TCleanUp.
TSet& Synthetic() {
  static TSet* set = [] {
    auto* s = new TSet;
    s->Dir = fs::temp_directory_path() / ("morvex_predict_" + std::to_string(::getpid()));
    fs::create_directories(s->Dir);
    s->Specimens = MakeSyntheticSet(s->Dir.string(), 60, 7);
    for (const auto& sp : s->Specimens)
      s->Images.push_back(LoadWorkImage(sp.ImageFile, TLandmarkModel::WorkSize));
    std::vector<TTrainSample> train;
    // Each sample points into s->Images, which is complete by now and receives no more elements,
    // so these addresses stay valid.
    for (int k = 0; k < 45; ++k) train.push_back({&s->Images[k], s->Specimens[k].Landmarks});
    // Fewer trees than the program uses, to keep the test short; still well within 2 %.
    TTrainOptions o;
    o.TreesPerLevel = 150;
    o.Oversampling = 10;
    s->Model = TLandmarkModel::Train(train, o, {});
    return s;
  }();
  return *set;
}

// Removes the images when the tests end.
class TCleanUp : public ::testing::Environment {
 public:
  // Removes the same folder name Synthetic uses; the error_code overload keeps a failed removal
  // from throwing during teardown.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("morvex_predict_" + std::to_string(::getpid())),
                   ec);
  }
};
// Registered during static initialization, so gtest runs TearDown once after all tests; gtest owns
// the environment object.
const auto* const kCleanUp = ::testing::AddGlobalTestEnvironment(new TCleanUp);

// The data list of the synthetic set as an LMK file would hold it: images by file name, data
// y up from the bottom; specimens from `unlabelled` on have no landmarks.
std::unique_ptr<TdataList> SyntheticData(int count, int unlabelled) {
  auto data = std::make_unique<TdataList>();
  const auto& sp = Synthetic().Specimens;
  for (int k = 0; k < count; ++k) {
    // Labelled specimens are made with room for kSyntheticLandmarks points, the others with none.
    auto s = std::make_unique<TSpecimen>(k < unlabelled ? kSyntheticLandmarks : 0, 2);
    s->SetImageFn(fs::path(sp[k].ImageFile).filename().string());
    s->SetID("s" + std::to_string(k + 1));
    if (k < unlabelled)
      for (int j = 0; j < kSyntheticLandmarks; ++j)
        s->PutXY(j + 1, {sp[k].Landmarks[j].x, sp[k].Height - sp[k].Landmarks[j].y});
    data->Add(std::move(s));
  }
  return data;
}

// The list's full LMK text serves as a fingerprint, to show that a cancelled run left the list
// unchanged.
std::string AsText(TdataList& data) {
  TTextOut out;
  WriteLandmarkFile(out, data, true, false, "");
  return out.Text();
}

}  // namespace

// The error for a held-out specimen is its mean point distance divided by its centroid size. These
// are averaged over specimens 45 to 59 by dividing each term by 15. The mean shape of the 45
// training specimens is the baseline.
TEST(Predict, HeldOutErrorIsSmallAndBeatsTheMeanShape) {
  TSet& s = Synthetic();
  ASSERT_EQ(s.Model.nLM(), kSyntheticLandmarks);
  TShape mean(kSyntheticLandmarks);
  for (int k = 0; k < 45; ++k)
    for (int j = 0; j < kSyntheticLandmarks; ++j) {
      // Dividing each term by 45 builds the average in one pass.
      mean[j].x += s.Specimens[k].Landmarks[j].x / 45;
      mean[j].y += s.Specimens[k].Landmarks[j].y / 45;
    }
  double predicted = 0, meanShape = 0;
  for (int k = 45; k < 60; ++k) {
    const TShape& truth = s.Specimens[k].Landmarks;
    const auto shape = s.Model.Predict(s.Images[k]);
    ASSERT_TRUE(shape) << "no specimen found in image " << k + 1;
    const double cs = CentroidSize(truth);
    predicted += MeanPointError(*shape, truth) / cs / 15;
    meanShape += MeanPointError(mean, truth) / cs / 15;
  }
  std::cout << "held-out mean error " << predicted * 100 << " % of centroid size (mean shape "
            << meanShape * 100 << " %)\n";
  EXPECT_LT(predicted, 0.02);
  // The same threshold would reject a predictor that ignores the image.
  EXPECT_GT(meanShape, 0.02);
}

// Save and Load keep the landmark count, the training hash and the predictions exactly. A
// truncated file, one with its last byte replaced, and unrelated text are each refused with a
// message that names the file and says damaged. A missing file gives Cannot open.
TEST(Predict, ModelFileRoundTripsAndDamageIsRefused) {
  TSet& s = Synthetic();
  const fs::path file = s.Dir / "m.model";
  s.Model.SetTrainingHash("45-abc");
  s.Model.Save(file.string());
  const TLandmarkModel back = TLandmarkModel::Load(file.string());
  EXPECT_EQ(back.nLM(), kSyntheticLandmarks);
  EXPECT_EQ(back.TrainingHash(), "45-abc");
  // Exact equality, not a tolerance, between the reloaded and the original model on a held-out
  // image.
  EXPECT_EQ(*back.Predict(s.Images[50]), *s.Model.Predict(s.Images[50]));

  const std::string bytes = Slurp(file);
  // Cut short, one byte changed, and not a model at all.
  for (const std::string& bad :
       {bytes.substr(0, bytes.size() / 2), bytes.substr(0, bytes.size() - 1) + "x",
        std::string("LM=3\n1 2\n")}) {
    const fs::path f = s.Dir / "bad.model";
    Put(f, bad);
    const std::string msg = MessageOf([&] { TLandmarkModel::Load(f.string()); });
    EXPECT_NE(msg.find("damaged"), std::string::npos) << msg;
    EXPECT_NE(msg.find("bad.model"), std::string::npos) << msg;
  }
  EXPECT_NE(
      MessageOf([&] { TLandmarkModel::Load((s.Dir / "none.model").string()); }).find("Cannot open"),
      std::string::npos);
}

// CheckModelFits throws with both counts when the data set's landmark count differs from the
// model's 12, and throws nothing when they match.
TEST(Predict, ModelForAnotherLandmarkCountIsRefused) {
  const std::string msg = MessageOf([] { CheckModelFits(Synthetic().Model, 10, "m.model"); });
  EXPECT_EQ(msg, "The model m.model places 12 landmarks, but the data set has 10.");
  EXPECT_EQ(MessageOf([] { CheckModelFits(Synthetic().Model, 12, "m.model"); }),
            "<no ElmkException>");
}

// 20 specimens of which 9 are labelled, one short of the 10 that training needs; the message
// states both numbers.
TEST(Predict, TooFewTrainingSpecimensSaysHowManyAreNeeded) {
  auto data = SyntheticData(20, 9);
  const std::string msg =
      MessageOf([&] { TrainOnData(*data, Synthetic().Dir.string(), TTrainOptions{}, {}); });
  EXPECT_EQ(msg,
            "Training needs at least 10 specimens with an image and every landmark; the data set "
            "has 9.");
}

// Each pass cancels at the first progress report whose stage text contains the word, once per
// stage in turn; then prediction is cancelled once progress passes 0.3. Every run must throw
// EPredictCancelled and leave the list's text unchanged.
TEST(Predict, CancelDuringTrainingAndPredictionLeavesTheListAsItWas) {
  auto data = SyntheticData(16, 12);
  const std::string before = AsText(*data);
  TTrainOptions quick;
  quick.CascadeDepth = 2;
  quick.TreesPerLevel = 10;
  quick.Oversampling = 2;
  for (const std::string stageWord : {"Reading", "finder", "coarse", "fine"}) {
    std::atomic<bool> cancel{false};
    std::vector<std::string> stages;
    TPredictControl c;
    c.Cancel = &cancel;
    // Cancel is set from inside the progress callback, so the trainer has to check the flag at
    // some point after reporting.
    c.Progress = [&](double, const std::string& stage) {
      stages.push_back(stage);
      if (stage.find(stageWord) != std::string::npos) cancel = true;
    };
    EXPECT_THROW(TrainOnData(*data, Synthetic().Dir.string(), quick, c), EPredictCancelled)
        << stageWord;
    EXPECT_EQ(AsText(*data), before);
  }

  std::atomic<bool> cancel{false};
  TPredictControl c;
  c.Cancel = &cancel;
  c.Progress = [&](double f, const std::string&) {
    if (f > 0.3) cancel = true;
  };
  EXPECT_THROW(PredictOnData(Synthetic().Model, *data, SpecimensWithoutLandmarks(*data),
                             Synthetic().Dir.string(), c),
               EPredictCancelled);
  EXPECT_EQ(AsText(*data), before);
}

// Sets the training stage hook for the life of a test.
struct THookScope {
  // Sets the global TrainingStageHook and clears it on destruction, so a hook that blocks or kills
  // cannot reach later tests, even when an assertion returns early.
  explicit THookScope(std::function<void(const std::string&)> h) {
    TrainingStageHook = std::move(h);
  }
  ~THookScope() { TrainingStageHook = nullptr; }
};

// Signal 0 only probes for the process, and ESRCH means no such process. A process that has exited
// but has not been reaped still answers, so true here also means it was reaped.
bool ProcessGone(int pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A small cascade, few trees and little oversampling keep the training runs in these tests short.
TTrainOptions QuickOptions() {
  TTrainOptions quick;
  quick.CascadeDepth = 2;
  quick.TreesPerLevel = 10;
  quick.Oversampling = 2;
  return quick;
}

// Training in a child process must give the same sequence of progress fractions and stage texts,
// the same training hash, and predictions within 1e-9 of training in this process. A changed
// LastTrainingChild shows a new child was used, and that child must be reaped.
TEST(Predict, TrainingInAChildProcessGivesTheSameModelAndProgress) {
  auto data = SyntheticData(16, 12);
  const std::string folder = Synthetic().Dir.string();
  std::vector<std::string> here, apart;
  TPredictControl c;
  c.Progress = [&](double f, const std::string& stage) {
    here.push_back(std::to_string(f) + " " + stage);
  };
  const TLandmarkModel a = TrainOnData(*data, folder, QuickOptions(), c);
  c.InChildProcess = true;
  c.Progress = [&](double f, const std::string& stage) {
    apart.push_back(std::to_string(f) + " " + stage);
  };
  const int before = LastTrainingChild();
  const TLandmarkModel b = TrainOnData(*data, folder, QuickOptions(), c);
  EXPECT_NE(LastTrainingChild(), before);
  EXPECT_TRUE(ProcessGone(LastTrainingChild()));
  EXPECT_EQ(apart, here);
  EXPECT_EQ(b.TrainingHash(), a.TrainingHash());
  EXPECT_EQ(b.nLM(), kSyntheticLandmarks);
  for (int k = 12; k < 16; ++k) {
    const auto pa = a.Predict(Synthetic().Images[k]), pb = b.Predict(Synthetic().Images[k]);
    ASSERT_EQ(pa.has_value(), pb.has_value()) << k;
    if (pa) {
      EXPECT_LT(MeanPointError(*pa, *pb), 1e-9) << k;
    }
  }
}

// With two threads the fine model trains beside the finder and the coarse model; the model
// must be the one trained step after step.
TEST(Predict, TrainingTheFineModelBesideTheRestGivesTheSameModel) {
  // 14 training samples, with images 14 to 19 outside that set used for the comparison.
  std::vector<TTrainSample> train;
  for (int k = 0; k < 14; ++k)
    train.push_back({&Synthetic().Images[k], Synthetic().Specimens[k].Landmarks});
  TTrainOptions one = QuickOptions(), two = QuickOptions();
  one.Threads = 1;
  two.Threads = 2;
  std::vector<std::string> stagesOne, stagesTwo;
  TPredictControl c;
  c.Progress = [&](double, const std::string& stage) { stagesOne.push_back(stage); };
  const TLandmarkModel a = TLandmarkModel::Train(train, one, c);
  c.Progress = [&](double, const std::string& stage) { stagesTwo.push_back(stage); };
  const TLandmarkModel b = TLandmarkModel::Train(train, two, c);
  EXPECT_EQ(stagesTwo, stagesOne);
  for (int k = 14; k < 20; ++k) {
    const auto pa = a.Predict(Synthetic().Images[k]), pb = b.Predict(Synthetic().Images[k]);
    ASSERT_EQ(pa.has_value(), pb.has_value()) << k;
    if (pa) {
      EXPECT_LT(MeanPointError(*pa, *pb), 1e-9) << k;
    }
  }
  // Coarse alone and fine passes alone differ from each other, so both models are compared.
  const auto ca = a.Predict(Synthetic().Images[15], 0), cb = b.Predict(Synthetic().Images[15], 0);
  ASSERT_TRUE(ca && cb);
  EXPECT_LT(MeanPointError(*ca, *cb), 1e-9);
}

// The hook stands for a long dlib step: it never returns, so only a cancel that does not
// wait for the step can end the training.
TEST(Predict, CancelWhileTheChildTrainsKillsItAndLeavesNothing) {
  // The null THookScope only ensures the hook is cleared after the loop, since each pass assigns a
  // new hook directly. Afterwards no temp entry may start with the training prefix and this
  // process id, or a folder was left behind.
  auto data = SyntheticData(16, 12);
  const std::string before = AsText(*data);
  const THookScope reset(nullptr);
  for (const std::string stageWord : {"finder", "coarse", "fine"}) {
    std::atomic<bool> cancel{false};
    TPredictControl c;
    c.Cancel = &cancel;
    c.InChildProcess = true;
    int seen = 0;
    // On the chosen stage the hook blocks forever in pause, so the training can only end by the
    // child being killed.
    TrainingStageHook = [stageWord](const std::string& stage) {
      if (stage.find(stageWord) != std::string::npos)
        for (;;) ::pause();
    };
    // The stage must be reported exactly once, and cancel is set on that report.
    c.Progress = [&](double, const std::string& stage) {
      if (stage.find(stageWord) != std::string::npos) {
        ++seen;
        cancel = true;
      }
    };
    EXPECT_THROW(TrainOnData(*data, Synthetic().Dir.string(), QuickOptions(), c), EPredictCancelled)
        << stageWord;
    EXPECT_EQ(seen, 1) << stageWord;
    EXPECT_TRUE(ProcessGone(LastTrainingChild())) << stageWord;
    EXPECT_EQ(AsText(*data), before);
  }
  // No temporary folders of this process are left.
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_EQ(e.path().filename().string().rfind(
                  "morvex2-training-" + std::to_string(::getpid()) + "-", 0),
              std::string::npos)
        << e.path();
}

// Three ways a child can fail, each triggered at one stage. An exception's message is passed
// through unchanged, newline included. A kill by signal 9 is reported with its number. An exit
// without a model gets its own message.
TEST(Predict, AFailingTrainingChildGivesAClearError) {
  auto data = SyntheticData(16, 12);
  const struct {
    const char* Stage;
    std::function<void()> Act;
    std::string Message;
  } cases[] = {
      {"coarse", [] { throw ElmkException("No room\nfor the model"); }, "No room\nfor the model"},
      {"fine", [] { ::raise(SIGKILL); },
       "The training process was stopped by signal 9 (out of memory?)."},
      {"finder", [] { ::_exit(0); }, "The training process ended without a model."},
  };
  for (const auto& k : cases) {
    // k is captured by reference; it is an element of cases and outlives this scope.
    const THookScope hook([&k](const std::string& stage) {
      if (stage.find(k.Stage) != std::string::npos) k.Act();
    });
    TPredictControl c;
    c.InChildProcess = true;
    EXPECT_EQ(MessageOf([&] { TrainOnData(*data, Synthetic().Dir.string(), QuickOptions(), c); }),
              k.Message)
        << k.Stage;
    EXPECT_TRUE(ProcessGone(LastTrainingChild())) << k.Stage;
  }
}

// 45 of 50 specimens are labelled. Prediction is also asked for specimen 3, which already has
// landmarks. Predicted y values must lie within 15 of the flipped truth.
TEST(Predict, PredictionsFillOnlySpecimensWithoutLandmarks) {
  auto data = SyntheticData(50, 45);
  EXPECT_EQ(TrainableSpecimens(*data).size(), 45u);
  EXPECT_EQ(SpecimensWithoutLandmarks(*data), (std::vector<int>{45, 46, 47, 48, 49}));
  const TLandmarkModel& m = Synthetic().Model;
  // Ask for a labelled specimen too: it must keep what it holds.
  const auto results =
      PredictOnData(m, *data, {3, 45, 46, 47, 48, 49}, Synthetic().Dir.string(), {});
  ASSERT_EQ(results.size(), 6u);
  const std::string keep = AsText(*data).substr(0, 200);
  const Tcoords before = data->Items(3)->GetXY(1);
  // Only 5 of the 6 results are applied: labelled specimen 3 keeps its first point unchanged.
  EXPECT_EQ(ApplyPredictions(*data, results, false), 5);
  EXPECT_EQ(data->Items(3)->GetXY(1), before);
  for (int k = 45; k < 50; ++k) {
    const TSpecimen& s = *data->Items(k);
    ASSERT_EQ(s.nLM(), 12u);
    const auto& truth = Synthetic().Specimens[k];
    // Data y is measured up from the image bottom.
    for (int j = 1; j <= 12; ++j)
      EXPECT_NEAR(s.GetXY(j).y, truth.Height - truth.Landmarks[j - 1].y, 15) << k << " " << j;
  }
  EXPECT_TRUE(SpecimensWithoutLandmarks(*data).empty());
}

// A uniform grey 320 by 240 image gives no shape: Predict returns an empty optional.
TEST(Predict, AnEmptyImageHasNoSpecimen) {
  const std::vector<std::uint8_t> flat(320 * 240, 150);
  EXPECT_FALSE(Synthetic().Model.Predict(MakeWorkImage(flat.data(), 320, 240, 512)));
}

// The hash follows the landmark values of the training specimens: two lists built alike hash the
// same, and moving one point of specimen 4 changes it.
TEST(Predict, TrainingHashFollowsTheTrainingSpecimens) {
  auto a = SyntheticData(20, 15);
  auto b = SyntheticData(20, 15);
  const auto which = TrainableSpecimens(*a);
  EXPECT_EQ(TrainingHashOf(*a, which), TrainingHashOf(*b, which));
  b->Items(4)->PutXY(2, {1, 2});
  EXPECT_NE(TrainingHashOf(*a, which), TrainingHashOf(*b, which));
}
