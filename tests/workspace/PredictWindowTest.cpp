// The window's new data set from images, the prediction window with its worker and Cancel,
// and the review marks of predicted landmarks across save and reopen.
#include <unistd.h>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cerrno>
#include <csignal>

#include "formats/Lmkcomm2.h"
#include "predict/Synthetic.h"
#include "workspace/DigitizeFixture.h"
#include "workspace/PredictDialog.h"

namespace fs = std::filesystem;

namespace {

class TPredictWindow : public TDigitizeFixture {
 protected:
  std::string ListText() {
    TTextOut out;
    WriteLandmarkFile(out, *DataList, true, false, "");
    return out.Text();
  }
  // A data file of 14 synthetic photos, the first 12 digitized.
  std::string MakeDigitizedSet() {
    const auto truth = MakeSyntheticSet(File(""), 14, 3);
    TdataList data;
    for (int k = 0; k < 14; ++k) {
      auto s = std::make_unique<TSpecimen>(k < 12 ? kSyntheticLandmarks : 0, 2);
      s->SetImageFn(fs::path(truth[k].ImageFile).filename().string());
      s->SetID("s" + std::to_string(k + 1));
      if (k < 12)
        for (int j = 0; j < kSyntheticLandmarks; ++j)
          s->PutXY(j + 1, {truth[k].Landmarks[j].x, truth[k].Height - truth[k].Landmarks[j].y});
      data.Add(std::move(s));
    }
    const std::string path = File("set.lmk");
    SaveLandmarkFile(path, data, false, false, "", false);
    return path;
  }
  TPredictDialogF& PredictDialog() {
    W->PredictLandmarksMenuClick();
    auto* d = W->findChild<TPredictDialogF*>();
    EXPECT_NE(d, nullptr);
    return *d;
  }
};

}  // namespace

TEST_F(TPredictWindow, NewDataSetFromAFolderInNaturalOrderSavedWithRelativeNames) {
  fs::create_directories(File("pics"));
  for (const char* n : {"img10.png", "img2.png", "img1.png", "img3.png", "img21.png"})
    MakeImage(std::string("pics/") + n, 60, 40);
  // The folder command of the File menu, as a user picks a folder.
  FDialogs->QueueFile(File("pics"));
  W->NewFromFolderMenu->trigger();
  ASSERT_EQ(nSpecimens, 5);
  EXPECT_EQ(CurrentSpecimen, 1);
  std::vector<std::string> ids;
  for (int k = 1; k <= 5; ++k) ids.push_back(specimen(k).ID());
  EXPECT_EQ(ids, (std::vector<std::string>{"img1", "img2", "img3", "img10", "img21"}));
  EXPECT_TRUE(DataChanged);

  // The data file's name is asked at the first save; image names become relative to it.
  FDialogs->QueueFile(File("set.lmk"));
  W->SaveMenuClick();
  const std::string text = Slurp(File("set.lmk"));
  EXPECT_NE(text.find("IMAGE=pics/img1.png\r\nID=img1"), std::string::npos) << text;
  EXPECT_EQ(text.find(File("pics")), std::string::npos) << text;

  // And the file opens again with its images found.
  Open(File("set.lmk"));
  EXPECT_EQ(nSpecimens, 5);
  EXPECT_FALSE(FDialogs->Shown("not found"));
}

TEST_F(TPredictWindow, TooFewDigitizedSpecimensSaysHowManyMore) {
  fs::create_directories(File("pics"));
  for (const char* n : {"a.png", "b.png"}) MakeImage(std::string("pics/") + n, 60, 40);
  FDialogs->QueueFile(File("pics"));
  W->NewFromImagesMenuClick();
  TPredictDialogF& d = PredictDialog();
  EXPECT_NE(d.CountsLabel->text().toStdString().find("digitize 10 more"), std::string::npos)
      << d.CountsLabel->text().toStdString();
  EXPECT_FALSE(d.AllButton->isEnabled());
  EXPECT_FALSE(d.CurrentButton->isEnabled());
  EXPECT_FALSE(d.CancelButton->isEnabled());
}

// The hook holds the training child in its long step for good: the Cancel must end it
// without waiting for the step, and the list must stay as it was.
TEST_F(TPredictWindow, CancelDuringTheLongTrainingStepEndsTheTrainingProcess) {
  TrainingStageHook = [](const std::string& stage) {
    if (stage.find("coarse") != std::string::npos)
      for (;;) ::pause();
  };
  Open(MakeDigitizedSet());
  const std::string before = ListText();
  TPredictDialogF& d = PredictDialog();
  const int earlier = LastTrainingChild();
  d.AllButton->click();
  const bool reached = QTest::qWaitFor(
      [&] { return d.StageLabel->text().contains("coarse") || !d.Running(); }, 600000);
  TrainingStageHook = nullptr;
  ASSERT_TRUE(reached && d.Running()) << d.LastOutcome();
  const int child = LastTrainingChild();
  ASSERT_NE(child, earlier);
  EXPECT_EQ(::kill(child, 0), 0);  // still held in the step
  d.CancelButton->click();
  EXPECT_FALSE(d.Running());
  EXPECT_EQ(d.LastOutcome(), "Cancelled");
  // The worker kills and reaps the child at its next look at the flag.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(child, 0) != 0 && errno == ESRCH; }, 600000));
  EXPECT_EQ(ListText(), before);
  EXPECT_FALSE(fs::exists(File("set.lmk.model")));
}

TEST_F(TPredictWindow, CancelLeavesTheListThenPredictionIsMarkedUntilAccepted) {
  Open(MakeDigitizedSet());
  ASSERT_EQ(nSpecimens, 14);
  const std::string before = ListText();
  TPredictDialogF& d = PredictDialog();
  EXPECT_NE(d.CountsLabel->text().toStdString().find("12 specimens"), std::string::npos);
  ASSERT_TRUE(d.AllButton->isEnabled());

  d.AllButton->click();
  EXPECT_TRUE(d.Running());
  EXPECT_TRUE(d.CancelButton->isEnabled());
  QTest::qWait(300);  // the window stays responsive meanwhile
  d.CancelButton->click();
  EXPECT_FALSE(d.Running());
  EXPECT_EQ(d.LastOutcome(), "Cancelled");
  EXPECT_EQ(ListText(), before);

  d.AllButton->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d.Running(); }, 900000));
  EXPECT_EQ(d.LastOutcome(), "Predicted 2 specimens") << d.LastOutcome();
  EXPECT_EQ(specimen(13).nLM(), 12u);
  EXPECT_EQ(specimen(14).nLM(), 12u);
  EXPECT_TRUE(fs::exists(File("set.lmk.model")));
  // The digitized ones are untouched.
  EXPECT_EQ(ListText().substr(0, 1500), before.substr(0, 1500));

  FDialogs->QueueNumber(13);
  W->GotoMenuClick();
  ASSERT_EQ(CurrentSpecimen, 13);
  EXPECT_EQ(Text(W->ReviewPanel), "predicted, not reviewed");
  ASSERT_EQ(Markers().size(), 12u);
  EXPECT_TRUE(W->AcceptPredictionMenu->isEnabled());
  EXPECT_EQ(Layer().ObjPenStyle(Markers()[0]), TIEPenStyle::psDot);
  // Moving a marker is a review: the ordinary style and no mark, also after leaving.
  Layer().ModifyObj(Markers()[3], [](TIEVObject& o) { o.Left += 2; });
  W->lmkPMimageObjectMoveResize(Markers()[3], 0, 2, 0);
  EXPECT_TRUE(SpecimenChanged);
  EXPECT_EQ(Text(W->ReviewPanel), "");
  EXPECT_EQ(Layer().ObjPenStyle(Markers()[0]), TIEPenStyle::psSolid);
  FDialogs->QueueNumber(13);
  W->GotoMenuClick();
  EXPECT_EQ(Text(W->ReviewPanel), "");
  // The other predicted specimen keeps its mark.
  FDialogs->QueueNumber(14);
  W->GotoMenuClick();
  EXPECT_EQ(Text(W->ReviewPanel), "predicted, not reviewed");

  // Saving keeps the marks beside the file, not in it; reopening brings them back.
  FDialogs->QueueFile(File("set.lmk"));
  FDialogs->QueueFileExists(TFileExistsChoice::Overwrite);
  W->SaveMenuClick();
  EXPECT_TRUE(fs::exists(File("set.lmk.predicted")));
  EXPECT_EQ(Slurp(File("set.lmk")).find("predicted"), std::string::npos);
  Open(File("set.lmk"));
  FDialogs->QueueNumber(13);
  W->GotoMenuClick();
  EXPECT_EQ(Text(W->ReviewPanel), "");
  FDialogs->QueueNumber(14);
  W->GotoMenuClick();
  EXPECT_EQ(Text(W->ReviewPanel), "predicted, not reviewed");
  EXPECT_EQ(Layer().ObjPenStyle(Markers()[0]), TIEPenStyle::psDot);
  // Saving again does not count as a review.
  FDialogs->QueueFile(File("set.lmk"));
  FDialogs->QueueFileExists(TFileExistsChoice::Overwrite);
  W->SaveMenuClick();
  Open(File("set.lmk"));
  FDialogs->QueueNumber(14);
  W->GotoMenuClick();
  EXPECT_EQ(Text(W->ReviewPanel), "predicted, not reviewed");
  W->AcceptPredictionMenuClick();
  EXPECT_EQ(Text(W->ReviewPanel), "");
  EXPECT_FALSE(W->AcceptPredictionMenu->isEnabled());
  EXPECT_EQ(Layer().ObjPenStyle(Markers()[0]), TIEPenStyle::psSolid);
  FDialogs->QueueNumber(1);
  W->GotoMenuClick();
  EXPECT_EQ(Text(W->ReviewPanel), "");
}
