// Saving, appending and clearing from the real main window; files are written and read back.

#include "formats/Reader.h"
#include "model/TextFile.h"
#include "model/TextOutFile.h"
#include "workspace/DigitizeFixture.h"

namespace {

// Adds two helpers to the window fixture: Save answers the next file dialog with a path and clicks
// Save, and Nudge leaves both the specimen and the data changed. When the target file already
// exists, a test must also queue the answer to the file-exists question, as the later tests do.
class TSave : public TDigitizeFixture {
 protected:
  void TearDown() override {
    // The write hook is set through a free function, not on the window. It is cleared here before
    // the base teardown, so a test that fails before clearing it cannot leave every later write
    // refused.
    SetFileWriteHook(nullptr);
    TDigitizeFixture::TearDown();
  }
  void Save(const std::string& path) {
    FDialogs->QueueFile(path);
    W->SaveMenuClick();
  }
  // Moves landmark 1 of the specimen on screen, as a drag would.
  void Nudge() {
    // Markers()[0] is the layer object of landmark 1 of the current specimen.
    const int h = Markers()[0];
    // The object is moved on the layer first, then the window's move/resize handler is called as
    // the view would call it after a drag. This way the specimen takes its coordinate from the
    // moved object.
    Layer().MoveObj(h, 1, 0);
    W->lmkPMimageObjectMoveResize(h, -1, 1, 0);
    W->lmkPMimageMouseDown(Qt::NoButton, {}, -100, -100);  // the press tail sets DataChanged
  }
};

// Checks the whole save path: a first save clears both change flags and names the file, Append
// doubles the records, Overwrite restores three, and Cancel writes nothing.
TEST_F(TSave, SaveWritesEverySpecimenAndAppendGivesThemTwice) {
  Open(CopyExamples());
  Nudge();
  const std::string out = File("out.lmk");
  Save(out);
  EXPECT_FALSE(DataChanged);
  EXPECT_FALSE(SpecimenChanged);
  // SaveFileName holds only the bare name, while out is the full path in the test folder.
  EXPECT_EQ(SaveFileName, "out.lmk");
  // The title names the file that now holds the data.
  EXPECT_EQ(W->windowTitle().toStdString(), CaptionPrefix + "out.lmk");
  // LastFileOptions describes the most recent file dialog, here the Save dialog.
  EXPECT_EQ(FDialogs->LastFileOptions().Title, "Save data");
  EXPECT_EQ(FDialogs->LastFileOptions().DefaultExt, "LMK");
  TdataList once = ReadBack(out);
  ASSERT_EQ(once.Count(), 3);
  // The tolerance of 0.5 allows for rounding of the nudged coordinate when the text file is
  // written and read back.
  EXPECT_NEAR(once.Items(0)->GetXY(1).x, 315, 0.5);
  EXPECT_EQ(once.Items(1)->GetXY(4), (Tcoords{-1, -1}));
  ASSERT_TRUE(once.Items(0)->OutlineList());
  EXPECT_EQ(once.Items(0)->OutlineList()->Items(0)->n(), 448u);
  EXPECT_EQ(once.Items(0)->nCurves(), 1u);
  // The image name is saved bare because the Include image path item starts unchecked.
  EXPECT_EQ(once.Items(0)->ImageFn(), "specimen1.png");

  FDialogs->QueueFile(out);
  // The file exists now, so the window asks what to do. Append puts the same three specimens after
  // the old ones, so record 3 (counting from 0) matches record 0.
  FDialogs->QueueFileExists(TFileExistsChoice::Append);
  W->SaveMenuClick();
  TdataList twice = ReadBack(out);
  ASSERT_EQ(twice.Count(), 6);
  EXPECT_EQ(twice.Items(3)->ID(), once.Items(0)->ID());

  FDialogs->QueueFile(out);
  FDialogs->QueueFileExists(TFileExistsChoice::Overwrite);
  W->SaveMenuClick();
  EXPECT_EQ(ReadBack(out).Count(), 3);

  const std::string before = Slurp(out);
  FDialogs->QueueFile(out);
  FDialogs->QueueFileExists(TFileExistsChoice::Cancel);
  // Nudge comes after the answers are queued, so there is a change that Cancel must leave unsaved:
  // the bytes stay equal and DataChanged stays true.
  Nudge();
  W->SaveMenuClick();
  EXPECT_EQ(Slurp(out), before);
  EXPECT_TRUE(DataChanged);
}

// The extension picks the writer. An unknown extension gets a message and creates no file, and a
// later LMK save still works after that refusal.
TEST_F(TSave, SaveAsChoosesTheFormatByExtension) {
  Open(CopyExamples());
  FDialogs->QueueFile(File("m.mxt"));
  W->SaveDataAsMenuClick();
  const std::string mxt = Slurp(File("m.mxt"));
  EXPECT_FALSE(mxt.empty());
  // The filter lists pairs of a description and a pattern, each part separated by '|'.
  EXPECT_EQ(FDialogs->LastFileOptions().Filter, "LMK files (*.LMK)|*.LMK|MXT files (*.MXT)|*.MXT");
  FDialogs->QueueFile(File("x.txt"));
  EXPECT_EQ(MessageOf([&] { W->SaveDataAsMenuClick(); }),
            "Only file types LMK and MXT are supported");
  EXPECT_FALSE(std::filesystem::exists(File("x.txt")));
  FDialogs->QueueFile(File("again.lmk"));
  W->SaveDataAsMenuClick();
  EXPECT_EQ(ReadBack(File("again.lmk")).Count(), 3);
}

// A plain image has no landmark objects, so an MXT save stops before any file is created.
TEST_F(TSave, MxtIsRefusedWithoutLandmarksOnScreen) {
  Open(MakeImage("empty.png", 50, 50));
  FDialogs->QueueFile(File("none.mxt"));
  EXPECT_EQ(MessageOf([&] { W->SaveDataAsMenuClick(); }), "No landmarks, nothing to save.");
  EXPECT_FALSE(std::filesystem::exists(File("none.mxt")));
}

// Every write fails with ENOSPC, both for Overwrite and for Append. The old bytes must survive,
// DataChanged must stay set, and no temporary file may be left in the folder.
TEST_F(TSave, AFailedWriteLeavesTheOldFileWholeAndTheChangesMarked) {
  Open(CopyExamples());
  const std::string out = File("keep.lmk");
  Put(out, "LM=1\r\n1 2\r\n");
  Nudge();
  // The hook has the shape of POSIX write: it gets a descriptor, a buffer and a length, and
  // returns -1 with errno set on failure.
  SetFileWriteHook([](int, const char*, std::size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  FDialogs->QueueFile(out);
  FDialogs->QueueFileExists(TFileExistsChoice::Overwrite);
  EXPECT_THROW(W->SaveMenuClick(), EInOutError);
  EXPECT_EQ(Slurp(out), "LM=1\r\n1 2\r\n");
  EXPECT_TRUE(DataChanged);
  FDialogs->QueueFile(out);
  FDialogs->QueueFileExists(TFileExistsChoice::Append);
  EXPECT_THROW(W->SaveMenuClick(), EInOutError);
  EXPECT_EQ(Slurp(out), "LM=1\r\n1 2\r\n");
  SetFileWriteHook(nullptr);
  int files = 0;
  // The comparison gives a bool, which adds 0 or 1, so files counts the names that contain ".tmp".
  for (const auto& e : std::filesystem::directory_iterator(FFiles.path().toStdString()))
    files += e.path().filename().string().find(".tmp") != std::string::npos;
  EXPECT_EQ(files, 0) << "no temporary file is left behind";
}

// With the item checked, the save writes the folder in front of the image name, and the specimen
// in memory keeps that full name too. Unchecking the item gives the bare name again.
TEST_F(TSave, IncludeImagePathWritesTheFolderInFrontAndTheSpecimenKeepsIt) {
  Open(CopyExamples());
  W->IncludeimagepathMenu->setChecked(true);
  Nudge();
  Save(File("paths.lmk"));
  // Items(2) is the third specimen.
  EXPECT_EQ(ReadBack(File("paths.lmk")).Items(2)->ImageFn(), File("specimen3.png"));
  EXPECT_EQ(specimen(3).ImageFn(), File("specimen3.png"));
  W->IncludeimagepathMenu->setChecked(false);
  Save(File("bare.lmk"));
  EXPECT_EQ(ReadBack(File("bare.lmk")).Items(2)->ImageFn(), "specimen3.png");
}

// Appending a file adds its specimens but keeps the screen on specimen 1. It also marks the data
// changed, which is why the later appends are first asked whether to save.
TEST_F(TSave, AppendingAFileAddsItsSpecimensAndKeepsTheScreen) {
  Open(CopyExamples());
  std::filesystem::copy_file(File("specimens.lmk"), File("more.lmk"));
  FDialogs->QueueFile(File("more.lmk"));
  W->AppendfileMenuClick();
  EXPECT_EQ(DataList->Count(), 6);
  EXPECT_EQ(nSpecimens, 6);
  EXPECT_TRUE(DataChanged);
  EXPECT_EQ(CurrentSpecimen, 1);
  EXPECT_EQ(ActiveSpecimen, &specimen(1));
  FDialogs->QueueNumber(6);
  W->GotoMenuClick();
  EXPECT_EQ(FDialogs->Records().back().Caption, "Go to specimen (1 to 6)");
  // The ID keeps the trailing space it has in the file.
  EXPECT_EQ(ActiveSpecimen->ID(), "leaf-03 ");

  // A file that does not read keeps every specimen that was open.
  Put(File("broken.lmk"), "LM=2\r\n1 2\r\n");
  FDialogs->QueueNo();  // no save first
  FDialogs->QueueFile(File("broken.lmk"));
  // This file declares two landmarks but gives one coordinate line, so it fails to read. The list
  // keeps all six specimens and the screen stays on specimen 6, where Goto left it.
  W->AppendfileMenuClick();
  EXPECT_EQ(DataList->Count(), 6);
  EXPECT_EQ(ActiveSpecimen, &specimen(6));
  FDialogs->QueueNo();
  FDialogs->QueueFile(File("m.txt"));
  // A .txt name is refused only after the save question has been answered No.
  EXPECT_EQ(MessageOf([&] { W->AppendfileMenuClick(); }), "Only LMK files can be appended.");
  EXPECT_EQ(DataList->Count(), 6);
}

// RightSBClick moves the screen to specimen 2 first. Clearing then returns it to specimen 1,
// empties the layer and leaves DataChanged false.
TEST_F(TSave, ClearDataKeepsImageNamesAndIds) {
  Open(CopyExamples());
  W->RightSBClick();
  FDialogs->QueueNo();
  // With No to the confirmation, nothing is cleared.
  W->ClearfileMenuClick();
  EXPECT_EQ(specimen(1).nLM(), 4u);
  FDialogs->QueueYes();
  W->ClearfileMenuClick();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(specimen(i).nLM(), 0u);
    EXPECT_EQ(specimen(i).nCurves(), 0u);
    EXPECT_EQ(specimen(i).OutlineList(), nullptr);
    EXPECT_EQ(specimen(i).ImageFn(), "specimen" + std::to_string(i) + ".png");
    EXPECT_EQ(specimen(i).ID(), "leaf-0" + std::to_string(i) + " ");
  }
  EXPECT_EQ(CurrentSpecimen, 1);
  EXPECT_EQ(nLM, 0);
  EXPECT_EQ(Layer().ObjectsCount(), 0);
  EXPECT_EQ(Text(W->FileNamePanel), "   1: specimen1.png");
  EXPECT_FALSE(DataChanged);
  // The cleared specimens have no scale; specimen 1 takes the one the file ended with.
  EXPECT_DOUBLE_EQ(Scale, 0.05);
  EXPECT_EQ(Text(W->ScalePanel), "");
}

// The first query returns true with nothing changed. After Nudge, No keeps the window open and Yes
// lets it close.
TEST_F(TSave, QuitAsksOnlyWhenSomethingChanged) {
  Open(CopyExamples());
  EXPECT_TRUE(W->FormCloseQuery());
  EXPECT_TRUE(FDialogs->Records().size() == 1);
  Nudge();
  FDialogs->QueueNo();
  EXPECT_FALSE(W->FormCloseQuery());
  EXPECT_EQ(FDialogs->Records().back().Text, "Information not saved,\nQuit anyway?");
  FDialogs->QueueYes();
  EXPECT_TRUE(W->FormCloseQuery());
}

// The order of queued answers matters: Yes answers the save question, the first file answers the
// save dialog, and the second file answers the open dialog.
TEST_F(TSave, OpeningAnotherFileOffersToSaveChangedData) {
  Open(CopyExamples());
  Nudge();
  FDialogs->QueueYes();  // save first
  FDialogs->QueueFile(File("first.lmk"));
  FDialogs->QueueFile(File("specimens.lmk"));
  W->OpenfileMenuClick();
  EXPECT_TRUE(FDialogs->Shown("Data changed,\nsave to file?"));
  EXPECT_NEAR(ReadBack(File("first.lmk")).Items(0)->GetXY(1).x, 315, 0.5);
  EXPECT_FALSE(DataChanged);
}

}  // namespace

namespace {

// The outlines go to a text file and the listing logs where they went. An LMK name is refused, and
// no file is created.
TEST_F(TSave, SaveJustOutlinesWritesTheOutlinesAlone) {
  Open(CopyExamples());
  FDialogs->QueueFile(File("outlines.txt"));
  W->SavejustoutlinesMenuClick();
  EXPECT_EQ(FDialogs->LastFileOptions().Title, "Save just outlines");
  EXPECT_FALSE(Slurp(File("outlines.txt")).empty());
  EXPECT_NE(ListingText().find("Outlines saved to file " + File("outlines.txt")),
            std::string::npos);
  FDialogs->QueueFile(File("outlines.lmk"));
  EXPECT_EQ(MessageOf([&] { W->SavejustoutlinesMenuClick(); }),
            "Cannot save just outlines to LMK files.");
  EXPECT_FALSE(std::filesystem::exists(File("outlines.lmk")));
}

}  // namespace

#include <QTimer>

namespace {

// A file of 3000 specimens keeps the save running while the zero-delay timer fires. Each command
// called from the timer has no dialog answer queued, so it must return without acting.
TEST_F(TSave, WhileSavingOtherCommandsWait) {
  std::string big;
  // Each record is LM=2 followed by two coordinate pairs.
  for (int k = 0; k < 3000; ++k) big += "LM=2\r\n1 2\r\n3 4\r\n";
  Put(File("big.lmk"), big);
  Open(File("big.lmk"));
  ASSERT_EQ(DataList->Count(), 3000);
  bool busySeen = false;
  // W.get() is the timer's context, so the call is dropped if the window is destroyed first.
  QTimer::singleShot(0, W.get(), [&] {
    busySeen = W->Busy();
    // Nothing is queued for these: re-entering would ask the scripted dialogs and fail.
    W->SaveMenuClick();
    W->AppendfileMenuClick();
    W->DeletecurrentspecimenMenuClick();
    W->RightSBClick();
    // Clicks on the view are held off too.
    W->SetMode(DigitizeLMmode);
    Click(5, 5);
  });
  Save(File("big-out.lmk"));
  // A click in digitize mode would add a landmark, so nLM still being 2 shows the click was held
  // off.
  EXPECT_EQ(nLM, 2);
  EXPECT_TRUE(busySeen);
  EXPECT_FALSE(W->Busy());
  EXPECT_EQ(ReadBack(File("big-out.lmk")).Count(), 3000);
  EXPECT_EQ(DataList->Count(), 3000);
  EXPECT_EQ(CurrentSpecimen, 1);
}

}  // namespace
