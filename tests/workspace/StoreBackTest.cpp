// What the window stores back and keeps: untouched coordinates come back exactly as read,
// measurements never reach the specimen, a failed open keeps the work that was open, an empty
// data set does not silently replace a file, and closing or an error in a command never pulls
// the data list away under running work.

#include <QCloseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "formats/Reader.h"
#include "model/TextFile.h"
#include "workspace/DigitizeFixture.h"

namespace {

// Helpers shared by the store-back tests, working on the fixture's window W and its fake dialogs.
class TStoreBack : public TDigitizeFixture {
 protected:
  // Queues the answers a save asks for: the file name, and Overwrite only when the file already
  // exists, since only then is that prompt shown.
  void Save(const std::string& path) {
    FDialogs->QueueFile(path);
    if (std::filesystem::exists(path)) FDialogs->QueueFileExists(TFileExistsChoice::Overwrite);
    W->SaveMenuClick();
  }
  // Adds one landmark with the mouse at bitmap (x, y) in digitizing mode.
  void AddLandmark(int x, int y) {
    // The mode goes back to Edit so that exactly one landmark is added and later clicks add none.
    W->SetMode(DigitizeLMmode);
    Click(x, y);
    W->SetMode(EditMode);
  }
  // Equal to the seven significant digits the file keeps of a coordinate.
  static void ExpectSame(Tcoords a, Tcoords b) {
    // The tolerance is 1e-6 of the expected value, but never below 1e-6. For 221.55556 that allows
    // about 2.2e-4; for 0.125 it allows 1e-6.
    EXPECT_NEAR(a.x, b.x, 1e-6 * std::max(1.0, std::abs(b.x)));
    EXPECT_NEAR(a.y, b.y, 1e-6 * std::max(1.0, std::abs(b.y)));
  }
  // Every landmark and curve point of specimen `before` is in `after` unchanged.
  static void ExpectSameData(const TSpecimen& before, const TSpecimen& after, std::uint32_t nLM) {
    // Only landmarks 1 to nLM are compared, so a landmark added after them is left out. Curves are
    // taken 0-based through Items(c - 1), while curve points are 1-based.
    for (std::uint32_t j = 1; j <= nLM; ++j) {
      SCOPED_TRACE("landmark " + std::to_string(j));
      ExpectSame(after.GetXY(j), before.GetXY(j));
    }
    ASSERT_EQ(after.nCurves(), before.nCurves());
    for (std::uint32_t c = 1; c <= before.nCurves(); ++c) {
      const Txy& a = *after.Curves()->Items(int(c) - 1);
      const Txy& b = *before.Curves()->Items(int(c) - 1);
      ASSERT_EQ(a.n(), b.n());
      for (int p = 1; p <= b.n(); ++p) {
        SCOPED_TRACE("curve point " + std::to_string(p));
        ExpectSame(a.GetXY(p), b.GetXY(p));
      }
    }
  }
};

// For each case, the file is read directly, then opened in the window, given one more landmark,
// saved and read again. Every value read before must survive the round trip.
TEST_F(TStoreBack, UntouchedLandmarksAndCurvePointsComeBackExactly) {
  struct TCase {
    const char* Name;
    std::string Content;  // "" for the example data
    int AddX, AddY;       // bitmap pixel of the landmark added
  };
  const TCase cases[] = {
      {"example with decimals", "", 200, 50},
      {"millimetres without an image",
       "LM=3\r\n1.23400 2.34500\r\n3.45600 1.23400\r\n2.00000 4.00000\r\n"
       "CURVES=1\r\nPOINTS=2\r\n0.12500 0.25000\r\n3.33333 2.66667\r\nID=mm\r\n",
       2, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string in;
    // An empty Content selects a copy of the example data instead of a written file.
    if (!c.Content.empty()) {
      in = File("mm.lmk");
      Put(in, c.Content);
    } else {
      in = CopyExamples();
    }
    const TdataList before = ReadBack(in);
    Open(in);
    const std::uint32_t n = specimen(1).nLM();
    AddLandmark(c.AddX, c.AddY);
    // The global nLM counts the landmarks of the current specimen, one more than were read.
    ASSERT_EQ(nLM, int(n) + 1);
    const std::string out = File("out.lmk");
    Save(out);
    const TdataList after = ReadBack(out);
    ASSERT_EQ(after.Count(), before.Count());
    ASSERT_EQ(after.Items(0)->nLM(), n + 1);
    ExpectSameData(*before.Items(0), *after.Items(0), n);
    // The new landmark takes its screen position.
    EXPECT_EQ(after.Items(0)->GetXY(n + 1).x, c.AddX);
  }
}

// Marker 1 is landmark 2. MoveObj moves the drawn object, and lmkPMimageObjectMoveResize tells the
// window. RightSBClick stores the specimen while stepping on.
TEST_F(TStoreBack, ADraggedLandmarkTakesItsNewPlaceAndTheOthersKeepTheirs) {
  const std::string in = CopyExamples();
  const TdataList before = ReadBack(in);
  Open(in);
  const int h = Markers()[1];  // 169.33333 221.55556 on screen at 169, 300 - 222 = 78
  Layer().MoveObj(h, 5, 0);
  W->lmkPMimageObjectMoveResize(h, -1, 5, 0);
  W->RightSBClick();
  // The moved landmark takes whole screen pixels, 169 + 5 = 174 and the rounded 222. The untouched
  // landmarks keep their fractional values.
  EXPECT_EQ(specimen(1).GetXY(2), (Tcoords{174, 222}));
  for (std::uint32_t j : {1u, 3u, 4u}) EXPECT_EQ(specimen(1).GetXY(j), before.Items(0)->GetXY(j));
}

// Moving landmark 1 by one pixel must neither disturb landmarks 2 and 3 nor lose the moved
// landmark's depth of 9.125.
TEST_F(TStoreBack, ThreeDimensionalSpecimensKeepDepthAndExactPlaces) {
  Put(File("d3.lmk"),
      "LM3=3\r\n1.50000 2.25000 9.12500\r\n3.75000 4.12500 8.00000\r\n"
      "5.33333 1.66667 7.25000\r\nID=three\r\n");
  const TdataList before = ReadBack(File("d3.lmk"));
  Open(File("d3.lmk"));
  const int h = Markers()[0];
  Layer().MoveObj(h, 1, 0);
  W->lmkPMimageObjectMoveResize(h, -1, 1, 0);
  W->PutSpecimen(CurrentSpecimen);
  const TSpecimen& s = specimen(1);
  ASSERT_TRUE(s.xyz());
  for (int j = 2; j <= 3; ++j) EXPECT_EQ(s.xyz()->GetXYZ(j), before.Items(0)->xyz()->GetXYZ(j));
  EXPECT_EQ(s.xyz()->GetXYZ(1).z, 9.125);
}

// Specimen 1 gets a landmark and is stored by stepping right and back. Specimen 2 is never edited,
// and both must read back with the same values.
TEST_F(TStoreBack, ACorpusFileInMillimetresKeepsItsShape) {
  const std::string in = std::string(MORVEX_CORPUS_DIR) + "/lithics.lmk";
  const TdataList before = ReadBack(in);
  Open(in);
  ASSERT_GT(specimen(1).nLM(), 0u);
  const std::uint32_t n = specimen(1).nLM();
  AddLandmark(5, 5);
  W->RightSBClick();
  W->LeftSBClick();
  // File() gives the output path, so the save does not go to the corpus path it was read from.
  const std::string out = File("lithics.lmk");
  Save(out);
  const TdataList after = ReadBack(out);
  ASSERT_EQ(after.Count(), before.Count());
  ExpectSameData(*before.Items(0), *after.Items(0), n);
  ExpectSameData(*before.Items(1), *after.Items(1), before.Items(1)->nLM());
}

// A measuring line and an angle are on the layer but must not become curves or landmarks. The 5
// landmarks are the example's 4 plus the one added.
TEST_F(TStoreBack, LinesAndAnglesDrawnWithTheMouseAreNeverStored) {
  Open(CopyExamples());
  const std::uint32_t curves = specimen(1).nCurves();
  // A landmark first, so that the next object the view makes follows a label.
  AddLandmark(30, 30);
  W->SetMode(MeasureMode1);
  // In MeasureMode1 a press, move and release draws the line. The angle below takes three clicks
  // with a move before each later click.
  QTest::mousePress(View().viewport(), Qt::LeftButton, {}, Scr(40, 40));
  QTest::mouseMove(View().viewport(), Scr(90, 80));
  QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, Scr(90, 80));
  W->SetMode(AngleMode1);
  Click(100, 100);
  Move(120, 100);
  Click(120, 100);
  Move(120, 130);
  Click(120, 130);
  std::vector<int> ids;
  for (int k = 0; k < Layer().ObjectsCount(); ++k)
    ids.push_back(Layer().ObjID(Layer().GetObjFromIndex(k)));
  EXPECT_NE(std::find(ids.begin(), ids.end(), idMeasureLine), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), idAngle), ids.end());
  W->SetMode(EditMode);
  W->PutSpecimen(CurrentSpecimen);
  EXPECT_EQ(specimen(1).nCurves(), curves);
  EXPECT_EQ(specimen(1).nLM(), 5u);
}

// Opening a file that is not an image shows an error and leaves the 3 open specimens. Saving them
// back gives the same count and the same byte size.
TEST_F(TStoreBack, AFailedOpenFollowedBySaveKeepsTheDataFile) {
  const std::string lmk = CopyExamples();
  Open(lmk);
  const std::string before = Slurp(lmk);
  Put(File("broken.png"), "not an image at all");
  FDialogs->QueueFile(File("broken.png"));
  W->OpenfileMenu->trigger();  // the error is shown, not thrown through Qt
  EXPECT_TRUE(FDialogs->Shown("broken.png"));
  ASSERT_EQ(DataList->Count(), 3);
  Save(lmk);
  EXPECT_EQ(ReadBack(lmk).Count(), 3);
  EXPECT_EQ(Slurp(lmk).size(), before.size());
}

// The answers are queued in the order the save asks: file name, overwrite, then the question about
// saving no specimens. No leaves the file as it was, and Yes empties it.
TEST_F(TStoreBack, SavingNoSpecimensOverAFileAsksFirst) {
  const std::string target = File("keep.lmk");
  Put(target, "LM=1\r\n1 2\r\n");
  FDialogs->QueueFile(target);
  FDialogs->QueueFileExists(TFileExistsChoice::Overwrite);
  FDialogs->QueueNo();
  W->SaveMenuClick();
  EXPECT_TRUE(FDialogs->Shown("There are no specimens to save."));
  EXPECT_EQ(Slurp(target), "LM=1\r\n1 2\r\n");
  FDialogs->QueueFile(target);
  FDialogs->QueueFileExists(TFileExistsChoice::Overwrite);
  FDialogs->QueueYes();
  W->SaveMenuClick();
  EXPECT_EQ(Slurp(target), "");
}

TEST_F(TStoreBack, ClosingWhileAFileIsReadWaitsForTheRead) {
  std::string big;
  // Each record is four lines, LM=2, two points and an ID, so the file holds 4000 specimens.
  for (int k = 0; k < 4000; ++k) big += "LM=2\r\n1 2\r\n3 4\r\nID=x" + std::to_string(k) + "\r\n";
  Put(File("big.lmk"), big);
  // The flag starts true, so the test also fails if the timer never fires during the read.
  bool closedDuringRead = true;
  QTimer::singleShot(0, W.get(), [&] {
    W->close();
    closedDuringRead = !W->isVisible();
  });
  Open(File("big.lmk"));
  EXPECT_FALSE(closedDuringRead);
  ASSERT_TRUE(DataList);
  EXPECT_EQ(DataList->Count(), 4000);
  // The close asked for meanwhile runs once the read is over.
  QSignalSpy closed(W.get(), &TMorvexF::Closed);
  QCoreApplication::processEvents();
  EXPECT_EQ(closed.count(), 1);
}

// SaveUndoCaptioned stores the caption that UpdateMenu shows in the Undo and Redo items.
TEST_F(TStoreBack, UndoAndRedoRestoreThePixelsWithTheirCaption) {
  Open(CopyExamples());
  TImageProcessor& p = View().Proc();
  const TIERGB before = View().IEBitmap().PixelRGB(0, 0);
  p.SaveUndoCaptioned("Paint");
  // Each channel is set to 255 minus itself, which never equals the old value; for example, 100
  // becomes 155.
  View().IEBitmap().SetPixelRGB(
      0, 0,
      {std::uint8_t(255 - before.r), std::uint8_t(255 - before.g), std::uint8_t(255 - before.b)});
  const TIERGB painted = View().IEBitmap().PixelRGB(0, 0);
  ASSERT_NE(painted, before);
  W->UpdateMenu();
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo Paint");
  W->UndoMenu->trigger();
  EXPECT_EQ(View().IEBitmap().PixelRGB(0, 0), before);
  // After the one stored step is undone, nothing is left to undo, and Redo offers the same
  // caption.
  EXPECT_FALSE(W->UndoMenu->isEnabled());
  EXPECT_EQ(W->RedoMenu->text().toStdString(), "&Redo Paint");
  W->RedoMenu->trigger();
  EXPECT_EQ(View().IEBitmap().PixelRGB(0, 0), painted);
  EXPECT_TRUE(W->UndoMenu->isEnabled());
}

// On a fresh window with nothing done, Undo and Redo are off while the zoom box accepts input.
TEST_F(TStoreBack, UndoAndRedoStartDisabledAndTheZoomBoxTakesTyping) {
  EXPECT_TRUE(W->ZoomEdit->isEnabled());
  EXPECT_FALSE(W->UndoMenu->isEnabled());
  EXPECT_FALSE(W->RedoMenu->isEnabled());
}

}  // namespace
