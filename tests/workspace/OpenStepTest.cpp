// Opening files and stepping between specimens in the real main window.

#include <algorithm>

#include "workspace/DigitizeFixture.h"

namespace {

using TOpenStep = TDigitizeFixture;

// Tests how the real main window opens landmark, image and video files and moves between
// specimens. Each test opens data through the fixture, drives the window's slots, buttons and
// keys, and checks the shared globals (CurrentSpecimen, DataList, nLM, Scale, the change flags),
// the status panels, the layer objects and the scripted dialogs' records. Stepping stores the
// shown specimen back when it has changed, and the tests check that stored result. Any answer a
// command asks for has to be queued on FDialogs before that command runs. LandmarkFile builds LMK
// text for several specimens, so a test can control landmark counts and images.
std::string LandmarkFile(const std::vector<std::pair<int, std::string>>& specimens) {
  // Each entry: number of landmarks and the image line ("" for none).
  std::string s;
  // k numbers the specimens from 1, so each one gets its own x offset and its own ID "s<k>".
  int k = 0;
  for (const auto& [n, image] : specimens) {
    ++k;
    s += "LM=" + std::to_string(n) + "\r\n";
    // Landmark j of specimen k lies at (10j + k, 5j + 20). For example, landmark 3 of specimen 2
    // is (32, 35), so no two specimens share coordinates.
    for (int j = 1; j <= n; ++j)
      s += std::to_string(10 * j + k) + " " + std::to_string(5 * j + 20) + "\r\n";
    // An empty image string writes no IMAGE= line, which gives a specimen without a picture.
    if (!image.empty()) s += "IMAGE=" + image + "\r\n";
    s += "ID=s" + std::to_string(k) + "\r\n";
  }
  return s;
}

TEST_F(TOpenStep, OpeningTheExampleShowsSpecimenOneWithItsObjectsAndPanels) {
  const std::string lmk = CopyExamples();
  Open(lmk);
  EXPECT_EQ(CurrentSpecimen, 1);
  // The example data set holds three specimens.
  EXPECT_EQ(Text(W->nSpecPanel), " n=3");
  EXPECT_EQ(Text(W->FileNamePanel), "   1: specimen1.png");
  EXPECT_EQ(Text(W->nLMPanel), " #LM=4");
  EXPECT_EQ(Text(W->ScalePanel), "S=0.0500");
  EXPECT_EQ(CurrentMode, EditMode);
  EXPECT_TRUE(W->EditModeSB->isChecked());
  EXPECT_EQ(nLM, 4);
  EXPECT_EQ(nCurves, 1);
  EXPECT_EQ(ImageWidth, 400);
  EXPECT_EQ(ImageHeight, 300);
  // Markers, labels, the curve and the chain outline, in that order.
  std::vector<int> ids;
  for (int k = 0; k < Layer().ObjectsCount(); ++k)
    ids.push_back(Layer().ObjID(Layer().GetObjFromIndex(k)));
  // Ten objects: four marker/label pairs with IDs 1 and 2, then the curve with ID 3, then the
  // outline with ID 5.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 3, 5}));
  // Landmark 1 (314, 164) sits at bitmap row 300 - 164.
  EXPECT_EQ(MarkerCentre(Layer(), Markers()[0]), (TIEPoint{314, 136}));
  ASSERT_TRUE(OutlineList);
  EXPECT_EQ(OutlineList->Count(), 1);
  // The single outline entry owns the last layer object, at index 9.
  EXPECT_EQ(OutlineList->Items(0)->hObj(), Layer().GetObjFromIndex(9));
  EXPECT_TRUE(W->RightSB->isEnabled());
  // At specimen 1 there is nothing to step back to, so only Right is enabled.
  EXPECT_FALSE(W->LeftSB->isEnabled());
  EXPECT_TRUE(W->GotoMenu->isEnabled());
  EXPECT_TRUE(W->SavejustoutlinesMenu->isEnabled());
  EXPECT_NE(ListingText().find("Input file: " + lmk), std::string::npos);
  EXPECT_NE(ListingText().find("Specimen no. 1"), std::string::npos);
  EXPECT_EQ(W->windowTitle().toStdString(), CaptionPrefix + "specimens.lmk");
  EXPECT_FALSE(DataChanged);
  EXPECT_FALSE(SpecimenChanged);
  // A count of one record means that opening showed no warning or message of its own.
  EXPECT_TRUE(FDialogs->Records().size() == 1) << "only the open dialog was shown";
  const std::string filter = FDialogs->LastFileOptions().Filter;
  // rfind with position 0 tests for a prefix: the LMK entry comes first, followed by the graphics
  // formats.
  EXPECT_EQ(filter.rfind("LMK files (LMK)|*.lmk|All graphics|", 0), 0u) << filter;
  EXPECT_NE(filter.find("|JPEG2000 (*.jp2)|*.jp2|"), std::string::npos) << filter;
  // Video files are not offered while nothing can open them.
  EXPECT_EQ(filter.find("*.avi"), std::string::npos) << filter;
  // Clicking the landmark-count panel sends it to the listing.
  QTest::mouseClick(W->nLMPanel, Qt::LeftButton);
  EXPECT_NE(ListingText().rfind(" #LM=4"), std::string::npos);
}

TEST_F(TOpenStep, MissingFileAndBrokenFilesAreReportedAndKeepTheOpenDataSet) {
  // Opening a path that does not exist gives exactly this message text and nothing else.
  EXPECT_EQ(MessageOf([&] { W->OpenDataFile(File("nope.lmk"), false); }),
            "File: " + File("nope.lmk") + "\ndoes not exist!");
  const std::string lmk = CopyExamples();
  Open(lmk);
  // Moving to specimen 2 first lets the checks below tell a kept state apart from a reload of
  // specimen 1.
  W->RightSBClick();
  const int objects = Layer().ObjectsCount();
  ASSERT_GT(objects, 0);
  TSpecimen* shown = ActiveSpecimen;
  // The third line has letters where coordinates belong, so the LMK reader cannot parse it. The
  // PNG holds text that no image decoder accepts.
  Put(File("bad.lmk"), "LM=2\r\n1 2\r\nx y\r\n");
  Put(File("bad.png"), "not a picture");
  for (const char* bad : {"bad.lmk", "bad.png"}) {
    SCOPED_TRACE(bad);
    FDialogs->Clear();
    FDialogs->QueueFile(File(bad));
    try {
      W->OpenfileMenuClick();
    } catch (const std::exception& e) {
      Dialogs().ShowError(e.what());  // as the slot wrapper does
    }
    const auto& r = FDialogs->Records();
    // Each bad file yields exactly one message-kind record, whether it came from a thrown
    // exception or from the window's own report.
    EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const auto& x) { return x.Kind.rfind("message", 0) == 0; }),
              1);
    // The data set, the specimen on screen and the file name are those of before.
    EXPECT_EQ(DataList->Count(), 3);
    EXPECT_EQ(ActiveSpecimen, shown);
    EXPECT_EQ(CurrentSpecimen, 2);
    EXPECT_EQ(Layer().ObjectsCount(), objects);
    EXPECT_EQ(DataFileName, "specimens.lmk");
    EXPECT_EQ(FullFileName, lmk);
    EXPECT_EQ(W->windowTitle().toStdString(), CaptionPrefix + "specimens.lmk");
  }
  // The untouched specimen 2 can still be stored back with its four landmarks.
  EXPECT_TRUE(W->PutSpecimen(CurrentSpecimen));
  EXPECT_EQ(specimen(2).nLM(), 4u);
}

TEST_F(TOpenStep, MissingLandmarkStaysMissingThroughNextAndPrevious) {
  Open(CopyExamples());
  W->RightSBClick();
  ASSERT_EQ(CurrentSpecimen, 2);
  const std::vector<int> m = Markers();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_TRUE(IsMissingMarker(Layer(), m[3]));
  // Integer division rounds half the marker size up, so the missing marker's centre sits just
  // inside the left edge.
  EXPECT_EQ(MarkerCentre(Layer(), m[3]).x, 0 + (LMsize + 1) / 2);  // drawn in the corner
  // Change the specimen so that every step stores it back.
  Layer().MoveObj(m[0], 5, 0);
  W->lmkPMimageObjectMoveResize(m[0], -1, 5, 0);
  W->RightSBClick();
  W->LeftSBClick();
  // Once stored and reloaded, landmark 4 is still missing at (-1, -1), not at the corner where it
  // is drawn.
  EXPECT_EQ(specimen(2).GetXY(4), (Tcoords{-1, -1}));
  EXPECT_TRUE(IsMissingMarker(Layer(), Markers()[3]));
  // The flag is set by hand so that the next step stores the specimen again, this time going
  // backwards.
  SpecimenChanged = true;
  W->LeftSBClick();
  W->RightSBClick();
  EXPECT_EQ(specimen(2).GetXY(4), (Tcoords{-1, -1}));
  // Landmark 1 started at x = 309 and was moved 5 to the right. The tolerance of 1 allows for
  // rounding through screen coordinates.
  EXPECT_NEAR(specimen(2).GetXY(1).x, 309 + 5, 1);
  EXPECT_EQ(CurrentMode, EditMode);
}

TEST_F(TOpenStep, NextAtTheLastSpecimenOnlyLogsAndGoToStaysInRange) {
  Open(CopyExamples());
  W->RightSBClick();
  W->RightSBClick();
  ASSERT_EQ(CurrentSpecimen, 3);
  EXPECT_FALSE(W->RightSB->isEnabled());
  // Counts how often specimen 3's header appears in the listing. Each log of the specimen adds one
  // more.
  const auto count = [&] {
    const std::string t = ListingText();
    int n = 0;
    for (std::size_t p = t.find("Specimen no. 3"); p != std::string::npos;
         p = t.find("Specimen no. 3", p + 1))
      ++n;
    return n;
  };
  const int before = count();
  // At the last specimen, Next does not move anywhere but still logs the specimen once more.
  W->RightSBClick();
  EXPECT_EQ(CurrentSpecimen, 3);
  EXPECT_EQ(count(), before + 1);

  FDialogs->QueueNumber(99);  // beyond the count: the same specimen again
  W->GotoMenuClick();
  EXPECT_EQ(CurrentSpecimen, 3);
  // The caption gives the valid range, 1 to the number of specimens.
  EXPECT_EQ(FDialogs->Records().back().Caption, "Go to specimen (1 to 3)");
  EXPECT_EQ(FDialogs->Records().back().Text, "Go to specimen number:");
  FDialogs->QueueNumber(1);
  W->GotoMenuClick();
  EXPECT_EQ(CurrentSpecimen, 1);
  EXPECT_FALSE(W->LeftSB->isEnabled());
  EXPECT_TRUE(W->RightSB->isEnabled());
  EXPECT_EQ(Text(W->FileNamePanel), "   1: specimen1.png");
}

TEST_F(TOpenStep, DeletingSpecimens) {
  Open(CopyExamples());
  W->RightSBClick();
  W->RightSBClick();
  W->DeletecurrentspecimenMenuClick();  // the last one: the one before it shows
  EXPECT_EQ(DataList->Count(), 2);
  EXPECT_EQ(CurrentSpecimen, 2);
  // IDs are compared as the example file holds them, including the trailing space.
  EXPECT_EQ(ActiveSpecimen->ID(), "leaf-02 ");
  W->DeletecurrentspecimenMenuClick();
  // After the second delete only specimen 1 is left, so Left is disabled again.
  EXPECT_EQ(DataList->Count(), 1);
  EXPECT_EQ(CurrentSpecimen, 1);
  EXPECT_FALSE(W->LeftSB->isEnabled());
  W->DeletecurrentspecimenMenuClick();  // the only one stays
  EXPECT_EQ(DataList->Count(), 1);
  EXPECT_EQ(ActiveSpecimen->ID(), "leaf-01 ");
}

TEST_F(TOpenStep, ScaleCarriesForwardToUnscaledSpecimensButNotBack) {
  const std::string img = MakeImage("a.png", 120, 100);
  Put(File("five.lmk"),
      LandmarkFile({{2, "a.png"}, {2, "a.png"}, {2, "a.png"}, {2, "a.png"}, {2, "a.png"}}));
  Open(File("five.lmk"));
  W->RightSBClick();
  W->RightSBClick();
  ASSERT_EQ(CurrentSpecimen, 3);
  // What the scale tool does on specimen 3.
  ScaleList[2] = 0.25;
  Scale = 0.25;
  SpecimenChanged = true;
  // Specimen 4 has no scale of its own, so stepping forward carries 0.25 onto it, and the same
  // then happens for specimen 5.
  W->RightSBClick();
  EXPECT_DOUBLE_EQ(specimen(4).scale(), 0.25);
  EXPECT_EQ(Text(W->ScalePanel), "S=0.2500");
  W->RightSBClick();
  EXPECT_DOUBLE_EQ(specimen(5).scale(), 0.25);
  FDialogs->QueueNumber(2);
  W->GotoMenuClick();
  // Going back to specimen 2 does not give it the scale: its stored scale stays 0, the panel is
  // blank and Scale resets to 1.
  EXPECT_DOUBLE_EQ(specimen(2).scale(), 0);
  EXPECT_EQ(Text(W->ScalePanel), "");
  EXPECT_DOUBLE_EQ(Scale, 1);
}

TEST_F(TOpenStep, DifferentLandmarkCountWarnsOnceGoingForward) {
  MakeImage("a.png", 200, 200);
  Put(File("w.lmk"), LandmarkFile({{10, "a.png"}, {12, "a.png"}}));
  Open(File("w.lmk"));
  EXPECT_FALSE(FDialogs->Shown("Number of landmarks"));
  W->RightSBClick();
  // The warning names the new count (12) and the previous one (10).
  EXPECT_TRUE(
      FDialogs->Shown("Number of landmarks (12)\nnot the same as in previous specimen (10)."));
  FDialogs->Clear();
  // Stepping back to 10 landmarks gives no warning, because only forward steps compare counts.
  W->LeftSBClick();
  EXPECT_FALSE(FDialogs->Shown("Number of landmarks"));
}

TEST_F(TOpenStep, LandmarksOutsideTheImageAreConstrainedWithOneWarning) {
  MakeImage("a.png", 100, 80);
  // The image is 100 × 80. (150, 10) lies past the right edge, (-4, 90) lies past the left and
  // top, and (-1, -1) marks a missing landmark.
  Put(File("c.lmk"), "LM=3\r\n150 10\r\n-4 90\r\n-1 -1\r\nIMAGE=a.png\r\n");
  Open(File("c.lmk"));
  EXPECT_TRUE(FDialogs->Shown(
      "Landmarks were constrained to be within image.\nPoints displayed at margins of image."));
  // A coordinate outside the image is pulled to one marker size inside the margin, so 150 becomes
  // 100 − LMsize. A coordinate already inside, like y = 10, is kept.
  EXPECT_EQ(specimen(1).GetXY(1), (Tcoords{100.0 - LMsize, 10}));
  EXPECT_EQ(specimen(1).GetXY(2), (Tcoords{double(LMsize), 80.0 - LMsize}));
  // Missing landmarks are not constrained.
  EXPECT_EQ(specimen(1).GetXY(3), (Tcoords{-1, -1}));
}

TEST_F(TOpenStep, ImageWithAWindowsPathIsFoundBesideTheDataFile) {
  MakeImage("leaf.png", 90, 60);
  // Only the file name of the Windows path is used, and it is looked up in the data file's folder.
  Put(File("win.lmk"), "LM=1\r\n10 10\r\nIMAGE=C:\\pics\\leaf.png\r\n");
  Open(File("win.lmk"));
  EXPECT_FALSE(FDialogs->Shown("Image file not found"));
  EXPECT_EQ(ImageWidth, 90);
  EXPECT_FALSE(View().IsEmpty());
  EXPECT_TRUE(W->IncludeimagepathMenu->isChecked());

  Put(File("lost.lmk"), "LM=1\r\n10 10\r\nIMAGE=gone.png\r\n");
  Open(File("lost.lmk"));
  // The message names the full path that was tried beside the data file.
  EXPECT_TRUE(FDialogs->Shown("Image file not found: " + File("gone.png")));
}

TEST_F(TOpenStep, SpecimensWithoutImagesShowOnABlankSizedToTheirLandmarks) {
  Put(File("noimg.lmk"), "LM=2\r\n100 50\r\n200 150\r\nLM=1\r\n10 20\r\n");
  Open(File("noimg.lmk"));
  EXPECT_EQ(Text(W->FileNamePanel), " Specimen:   1");
  EXPECT_TRUE(View().IsEmpty());
  // With no image, the blank's size comes from the largest landmark coordinates, 200 and 150.
  EXPECT_EQ(ImageWidth, 200);
  EXPECT_EQ(ImageHeight, 150);
  // The blank bitmap is 20% larger than that: 200 × 1.2 = 240 and 150 × 1.2 = 180.
  EXPECT_EQ(View().Maths().BitmapWidth(), 240);
  EXPECT_EQ(View().Maths().BitmapHeight(), 180);
  // Landmark 2 at (200, 150) is drawn at bitmap row 150 − 150 = 0.
  EXPECT_EQ(MarkerCentre(Layer(), Markers()[1]), (TIEPoint{200, 0}));
}

TEST_F(TOpenStep, TemplateModeCarriesLandmarksToASpecimenWithoutData) {
  MakeImage("a.png", 200, 200);
  // The middle specimen has no landmarks, so template mode has something to fill it with.
  Put(File("t.lmk"), LandmarkFile({{3, "a.png"}, {0, "a.png"}, {2, "a.png"}}));
  Open(File("t.lmk"));
  W->TemplateMenu->setChecked(true);
  W->TemplateMenuClick();
  EXPECT_EQ(Text(W->TemplatePanel), " T");
  W->RightSBClick();
  ASSERT_EQ(CurrentSpecimen, 2);
  // The three landmarks of specimen 1 are carried over to the empty specimen 2.
  EXPECT_EQ(nLM, 3);
  EXPECT_TRUE(TemplateActive);
  EXPECT_EQ(Text(W->TemplatePanel), " T0");
  // Passing over one marker takes the whole configuration along.
  const std::vector<int> m = Markers();
  W->lmkPMimageObjectOver(m[1]);
  // Six selected objects are three markers and their three labels.
  EXPECT_EQ(Layer().SelObjectsCount(), 6);
  // Releasing the mouse fixes the first template object, and after that hovering selects a single
  // marker.
  W->lmkPMimageMouseUp(Qt::LeftButton, {}, 0, 0);
  EXPECT_EQ(TemplateFirstObj, m[1]);
  W->lmkPMimageObjectOver(m[2]);
  EXPECT_EQ(Layer().SelObjectsCount(), 1);
  SpecimenChanged = true;
  ASSERT_TRUE(W->PutSpecimen(2));
  EXPECT_EQ(specimen(2).nLM(), 3u);
  EXPECT_EQ(specimen(2).GetXY(2), specimen(1).GetXY(2));
  // A specimen with data of its own switches template mode off, and shows only its own.
  W->TemplateMenu->setChecked(true);
  FDialogs->QueueNumber(3);
  W->GotoMenuClick();
  EXPECT_FALSE(W->TemplateMenu->isChecked());
  EXPECT_EQ(nLM, 2);
  EXPECT_EQ(Markers().size(), 2u);
  SpecimenChanged = true;
  ASSERT_TRUE(W->PutSpecimen(3));
  EXPECT_EQ(specimen(3).nLM(), 2u);
}

TEST_F(TOpenStep, EditingAThreeDimensionalSpecimenKeepsItsDepth) {
  // LM3 marks three coordinates per landmark, so the third value is depth.
  Put(File("3d.lmk"), "LM3=2\r\n10 20 3.5\r\n40 50 -7\r\n");
  Open(File("3d.lmk"));
  ASSERT_EQ(nLM, 2);
  const int h = Markers()[1];
  Layer().MoveObj(h, 2, 0);
  W->lmkPMimageObjectMoveResize(h, -1, 2, 0);
  ASSERT_TRUE(W->PutSpecimen(1));
  ASSERT_EQ(specimen(1).nDims(), 3u);
  EXPECT_DOUBLE_EQ(specimen(1).getXY3(1, 3), 3.5);
  EXPECT_DOUBLE_EQ(specimen(1).getXY3(2, 3), -7);
  // Landmark 2 was moved 2 to the right, from x = 40 to 42. Its y and depth stay the same.
  EXPECT_DOUBLE_EQ(specimen(1).getXY3(2, 1), 42);
  EXPECT_DOUBLE_EQ(specimen(1).getXY3(2, 2), 50);
}

TEST_F(TOpenStep, OpeningASingleImageMakesOneSpecimen) {
  const std::string img = MakeImage("one.png", 64, 48);
  Open(img);
  EXPECT_EQ(DataList->Count(), 1);
  EXPECT_EQ(specimen(1).ImageFn(), "one.png");
  EXPECT_EQ(ImageHeight, 48);
  EXPECT_FALSE(W->RightSB->isEnabled());
  EXPECT_EQ(Text(W->FileNamePanel), "   1: one.png");
  // Opening a bare image sets no data file name to save to.
  EXPECT_TRUE(SaveFileName.empty());
}

TEST_F(TOpenStep, UndoAndRedoItemsFollowTheImageProcessor) {
  Open(MakeImage("u.png", 40, 30));
  EXPECT_FALSE(W->UndoMenu->isEnabled());
  // With empty undo lists, the item shows no caption after "&Undo ".
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo ");
  View().Proc().SaveUndoCaptioned("Negative");
  View().Proc().SaveRedoCaptioned("Flip");
  // The menu reads the processor's lists only when UpdateMenu runs.
  W->UpdateMenu();
  EXPECT_TRUE(W->UndoMenu->isEnabled());
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo Negative");
  EXPECT_EQ(W->RedoMenu->text().toStdString(), "&Redo Flip");
  // Showing a specimen starts its image with empty lists.
  W->LoadSpecimen(1);
  EXPECT_FALSE(W->UndoMenu->isEnabled());
  EXPECT_FALSE(W->RedoMenu->isEnabled());
}

TEST_F(TOpenStep, AVideoFileSaysVideoInputIsNotAvailable) {
  Put(File("clip.mov"), "not a video");
  Open(File("clip.mov"));
  EXPECT_TRUE(FDialogs->Shown("Video input is not available yet"));
  // SourceKind stays 0 when the video file is refused.
  EXPECT_EQ(SourceKind, 0);
}

TEST_F(TOpenStep, KeysStepOnlyWhileTheButtonIsEnabled) {
  Open(CopyExamples());
  QTest::keyClick(View().viewport(), Qt::Key_Right);
  EXPECT_EQ(CurrentSpecimen, 2);
  QTest::keyClick(View().viewport(), Qt::Key_Space);
  EXPECT_EQ(CurrentSpecimen, 3);
  // FormKeyDown returns whether the key was consumed. At the last specimen, Alt+N has nothing to
  // do.
  EXPECT_FALSE(W->FormKeyDown(Qt::Key_N, Qt::AltModifier));  // last: not consumed
  EXPECT_TRUE(W->FormKeyDown(Qt::Key_P, Qt::AltModifier));
  EXPECT_EQ(CurrentSpecimen, 2);
  QTest::keyClick(View().viewport(), Qt::Key_Left);
  EXPECT_EQ(CurrentSpecimen, 1);
  // Left at specimen 1 is not consumed, because the Left button is disabled there.
  EXPECT_FALSE(W->FormKeyDown(Qt::Key_Left, {}));
}

TEST_F(TOpenStep, NextWithoutAFileMakesNewBlankSpecimens) {
  // With no file open, each Next adds an empty specimen and marks the data as changed.
  W->RightSBClick();
  W->RightSBClick();
  EXPECT_EQ(DataList->Count(), 2);
  EXPECT_EQ(CurrentSpecimen, 2);
  EXPECT_TRUE(DataChanged);
  EXPECT_TRUE(W->LeftSB->isEnabled());
  W->SetMode(DigitizeLMmode);
  // In landmark-digitizing mode a click adds a landmark at that point.
  Click(30, 40);
  EXPECT_EQ(nLM, 1);
  W->LeftSBClick();
  EXPECT_EQ(specimen(2).nLM(), 1u);
  // The stored y is flipped against the specimen's base height: baseY − 40.
  EXPECT_EQ(specimen(2).GetXY(1), (Tcoords{30, specimen(2).baseY() - 40}));
  EXPECT_GT(specimen(2).baseY(), 40);
}

}  // namespace

#include <QProgressDialog>
#include <QTimer>

namespace {

TEST_F(TOpenStep, WhileAFileIsReadOtherCommandsWaitAndProgressShows) {
  std::string big;
  for (int k = 0; k < 4000; ++k) big += "LM=2\r\n1 2\r\n3 4\r\nID=x" + std::to_string(k) + "\r\n";
  Put(File("big.lmk"), big);
  bool busySeen = false, progressSeen = false;
  // A zero-delay timer runs from the event loop that turns while the file is being read. This lets
  // it see the busy state and the progress dialog.
  QTimer::singleShot(0, W.get(), [&] {
    busySeen = W->Busy();
    progressSeen = W->findChild<QProgressDialog*>() != nullptr;
    // Nothing is queued for these: re-entering would ask the scripted dialogs and fail.
    W->OpenfileMenuClick();
    W->SaveMenuClick();
    W->RightSBClick();
  });
  Open(File("big.lmk"));
  EXPECT_TRUE(busySeen);
  EXPECT_TRUE(progressSeen);
  // After reading, the window is no longer busy and the progress dialog has been removed.
  EXPECT_FALSE(W->Busy());
  EXPECT_EQ(W->findChild<QProgressDialog*>(), nullptr);
  // The commands that ran during the read changed nothing: all 4000 specimens are loaded and
  // specimen 1 is shown.
  EXPECT_EQ(DataList->Count(), 4000);
  EXPECT_EQ(CurrentSpecimen, 1);
}

}  // namespace
