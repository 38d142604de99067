// Flips, crops and enhancements of the image through the real window: the annotations follow
// the pixels, and undo and redo bring back both.

#include <fstream>
#include <set>

#include "digitize/ObjectLayer.h"
#include "imaging/EnhanceDialog.h"
#include "imaging/ImageProcessor.h"
#include "model/Outline.h"
#include "outline/core/OutlineConvert.h"
#include "workspace/DigitizeFixture.h"

namespace {

class ImageEdits : public TDigitizeFixture {
 protected:
  // A 200 x 100 image with two landmarks, one curve and (optionally) a chain outline.
  void OpenSmall(bool withChain = false) {
    // The 200 x 100 image has its dark square at 50..99 x 25..49. That is why pixel (60, 30) lies
    // inside it.
    MakeImage("small.png", 200, 100);
    std::string text =
        "LM=2\n50.00000 90.00000\n150.25000 60.25000\n"
        "CURVES=1\nPOINTS=2\n30.00000 90.00000\n31.50000 5.00000\n";
    // The chain starts at (60, 40), and its eight steps trace the border of the 3 x 3 square
    // 60..62 x 40..42.
    if (withChain) text += "OUTLINES=1\nCHAIN=8\n60 40\n00224466\n";
    text += "IMAGE=small.png\n";
    const std::string path = File("small.lmk");
    std::ofstream(path) << text;
    // Turning off the save-image question keeps image edits from asking anything when a file is
    // opened or saved.
    W->QuerysaveimageMenu->setChecked(false);
    Open(path);
    ASSERT_EQ(View().IEBitmap().Height(), 100);
  }
  QPoint Centre(int h) {
    return {Layer().ObjLeft(h) + Layer().ObjWidth(h) / 2,
            Layer().ObjTop(h) + Layer().ObjHeight(h) / 2};
  }
  int CurveHandle() {
    for (int k = 0; k < Layer().ObjectsCount(); ++k)
      if (Layer().ObjID(Layer().GetObjFromIndex(k)) == idCurve) return Layer().GetObjFromIndex(k);
    return -1;
  }
  // The old output is removed first, so a save that writes nothing cannot pass on a previous file.
  TdataList SaveAndRead() {
    const std::string out = File("out.lmk");
    std::filesystem::remove(out);
    FDialogs->QueueFile(out);
    W->SaveDataAsMenuClick();
    return ReadBack(out);
  }
  // Everything on screen that must come back: object boxes and points, and the bitmap.
  struct TScreen {
    // Each object's rectangle and polyline points are kept in drawing order, so a changed point or
    // a reordering makes two screens differ.
    std::vector<std::pair<TIEObjRect, std::vector<TIEPoint>>> Objects;
    TIEBitmap Image;
    bool operator==(const TScreen& o) const {
      return Objects == o.Objects && SamePixels(Image, o.Image);
    }
  };
  TScreen Screen() {
    TScreen s;
    for (int k = 0; k < Layer().ObjectsCount(); ++k) {
      const int h = Layer().GetObjFromIndex(k);
      s.Objects.push_back({Layer().ObjRect(h), Layer().ObjPolylinePoints(h)});
    }
    s.Image = View().IEBitmap();
    return s;
  }
};

TEST_F(ImageEdits, VerticalFlipMovesLandmarksAndCurvesWithThePixels) {
  OpenSmall();
  const std::vector<int> m = Markers();
  // Landmark y counts upward, so y 90 in a 100-row image is screen row 100 - 90 = 10.
  ASSERT_EQ(Centre(m[0]), QPoint(50, 10));
  const TIERGB corner = View().IEBitmap().PixelRGB(60, 30);
  W->FlipImage(TFlipDirection::fdVertical);
  EXPECT_TRUE(View().IEBitmap().PixelRGB(60, 99 - 30) == corner);
  // A vertical flip maps row 10 to 99 - 10 = 89. Saved, that is y = 100 - 89 = 11.
  EXPECT_EQ(Centre(m[0]), QPoint(50, 89));
  // The curve point mirrors to 90, which saves as y = 100 - 90 = 10.
  EXPECT_EQ(Layer().ObjPolylinePoint(CurveHandle(), 0), (TIEPoint{30, 90}));
  EXPECT_TRUE(ImageChanged);
  EXPECT_EQ(CurrentMode, EditMode);
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo Flip vertical");
  const TdataList back = SaveAndRead();
  const TSpecimen& s = *back.Items(0);
  EXPECT_DOUBLE_EQ(s.GetXY(1).y, 11);
  EXPECT_DOUBLE_EQ(s.GetXY(1).x, 50);
  EXPECT_DOUBLE_EQ(s.Curves()->Items(0)->GetXY(1).y, 10);
}

class TwoFlips : public ImageEdits, public ::testing::WithParamInterface<TFlipDirection> {};

TEST_P(TwoFlips, GiveBackEveryPointAndItsData) {
  OpenSmall(true);
  const TScreen before = Screen();
  W->FlipImage(GetParam());
  // One flip must change the screen, and the second flip must restore every object box, every
  // point and every pixel.
  EXPECT_FALSE(Screen() == before);
  W->FlipImage(GetParam());
  EXPECT_TRUE(Screen() == before);
  const TdataList back = SaveAndRead();
  const TSpecimen& s = *back.Items(0);
  // Untouched data come back as read, not as whole pixels.
  EXPECT_DOUBLE_EQ(s.GetXY(2).x, 150.25);
  EXPECT_DOUBLE_EQ(s.GetXY(2).y, 60.25);
  EXPECT_DOUBLE_EQ(s.Curves()->Items(0)->GetXY(2).x, 31.5);
  EXPECT_EQ(s.OutlineList()->Items(0)->x1(), 60);
  EXPECT_EQ(s.OutlineList()->Items(0)->y1(), 40);
}

INSTANTIATE_TEST_SUITE_P(ImageEdits, TwoFlips,
                         ::testing::Values(TFlipDirection::fdVertical,
                                           TFlipDirection::fdHorizontal),
                         [](const auto& info) {
                           return info.param == TFlipDirection::fdVertical ? "Vertical"
                                                                           : "Horizontal";
                         });

TEST_F(ImageEdits, FlippedChainOutlineIsSavedOnTheMirroredBoundary) {
  OpenSmall(true);
  W->FlipImage(TFlipDirection::fdHorizontal);
  const TdataList back = SaveAndRead();
  const TOutline& o = *back.Items(0)->OutlineList()->Items(0);
  ASSERT_EQ(o.kind(), OutlineChain);
  // Mirroring in x maps the chain's start column 60 to 200 - 1 - 60 = 139.
  EXPECT_EQ(o.x1(), 200 - 1 - 60);
  EXPECT_EQ(o.y1(), 40);
  // The square 60..62 x 40..42 mirrored is 137..139 x 40..42, with the same area.
  std::set<std::pair<int, int>> cells;
  for (const Ticoords& p : ChainPoints(o)) cells.insert({p.x, p.y});
  const std::set<std::pair<int, int>> expected = {{139, 40}, {138, 40}, {137, 40}, {137, 41},
                                                  {137, 42}, {138, 42}, {139, 42}, {139, 41}};
  EXPECT_EQ(cells, expected);
  // The mirrored landmark keeps its centre pixel mirrored: x' = W - 1 - x.
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(1).x, 149);
}

class CropAnswer : public ImageEdits, public ::testing::WithParamInterface<bool> {};

TEST_P(CropAnswer, MovesInsideObjectsAndAsksAboutTheOthers) {
  const bool ok = GetParam();
  OpenSmall();
  const std::vector<int> m = Markers();
  // m[1] is centred on (150, 40) and m[0] is moved to row 40. The selection 20..120 x 30..80 then
  // holds m[0] but not m[1].
  Layer().SetObjLeft(m[1], 150 - Layer().ObjWidth(m[1]) / 2);
  Layer().SetObjTop(m[1], 40 - Layer().ObjHeight(m[1]) / 2);
  Layer().SetObjTop(m[0], 40 - Layer().ObjHeight(m[0]) / 2);
  View().Select(20, 30, 120, 80);
  if (ok)
    FDialogs->QueueYes();
  else
    FDialogs->QueueCancel();
  EXPECT_EQ(W->CropImageToSelection(), ok);
  // The question is asked whether the answer is yes or cancel, because one object lies outside the
  // crop.
  EXPECT_TRUE(FDialogs->Shown(" Some adjusted objects are out of bounds.Continue anyway?"));
  if (ok) {
    EXPECT_EQ(View().IEBitmap().Width(), 100);
    EXPECT_EQ(ImageHeight, 50);
    // With yes, m[0] shifts by (-20, -30) to (30, 10). m[1], outside to the right, is held at the
    // last column, 99.
    EXPECT_EQ(Centre(m[0]), QPoint(30, 10));
    EXPECT_EQ(Centre(m[1]), QPoint(99, 10));
  } else {
    EXPECT_EQ(View().IEBitmap().Width(), 200);
    // With cancel, the image, the objects and the undo list stay as they were.
    EXPECT_EQ(Centre(m[0]), QPoint(50, 40));
    EXPECT_EQ(View().Proc().UndoCount(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ImageEdits, CropAnswer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ok" : "Cancel"; });

TEST_F(ImageEdits, RadiiFollowAFlipAndKeepTheirDirectionWhenSaved) {
  MakeImage("small.png", 200, 100);
  const std::string path = File("radii.lmk");
  std::ofstream(path) << "LM=1\n50.00000 90.00000\nOUTLINES=2\n"
                         "RADII=-4\n60 40 55.00000 40.00000\n 5.00000 6.00000 7.00000 8.00000\n"
                         "RADIIXY=3\n60 40\n50 45\n55 30\nIMAGE=small.png\n";
  W->QuerysaveimageMenu->setChecked(false);
  Open(path);
  {
    // Saved untouched, the clockwise radii stay clockwise.
    const TdataList back = SaveAndRead();
    // A first save before any flip shows that reading and writing alone keep the clockwise flag.
    EXPECT_TRUE(back.Items(0)->OutlineList()->Items(0)->clockwise());
  }
  W->FlipImage(TFlipDirection::fdHorizontal);
  const TdataList back = SaveAndRead();
  const TOutline& r = *back.Items(0)->OutlineList()->Items(0);
  ASSERT_EQ(r.kind(), OutlineRadii);
  // Mirroring reverses the direction of the radii, so clockwise becomes false. The start x 60
  // becomes 139 and the centre x 55 becomes 199 - 55 = 144. The radius lengths do not change.
  EXPECT_FALSE(r.clockwise());
  EXPECT_EQ(r.x1(), 139);
  EXPECT_DOUBLE_EQ(r.xBar(), 144);
  EXPECT_DOUBLE_EQ(r.yBar(), 40);
  EXPECT_DOUBLE_EQ(r.getri(4), 8);
  const TOutline& xy = *back.Items(0)->OutlineList()->Items(1);
  ASSERT_EQ(xy.kind(), OutlineRadiiXY);
  // Row 2 of the RADIIXY list, (50, 45), mirrors to x = 199 - 50 = 149 with y unchanged.
  EXPECT_EQ(xy.getRij(2, 1), 149);
  EXPECT_EQ(xy.getRij(2, 2), 45);
}

TEST_F(ImageEdits, CropKeepingEverythingInsideAsksNothing) {
  OpenSmall(true);
  // The selection spans 10..190 x 0..97. It cuts 10 columns on the left and 3 rows at the bottom,
  // and every object stays inside, so no ok/cancel question may appear.
  View().Select(10, 0, 190, 97);
  EXPECT_TRUE(W->CropImageToSelection());
  for (const auto& r : FDialogs->Records()) EXPECT_NE(r.Kind, "okcancel") << r.Text;
  const TdataList back = SaveAndRead();
  // The chain moved with the crop: 10 columns left, 3 rows less below it.
  EXPECT_EQ(back.Items(0)->OutlineList()->Items(0)->x1(), 50);
  EXPECT_EQ(back.Items(0)->OutlineList()->Items(0)->y1(), 37);
  // Landmark 2 shifts by the crop: 150.25 - 10 = 140.25 and 60.25 - 3 = 57.25. The fractions
  // survive.
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(2).x, 140.25);
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(2).y, 57.25);
}

TEST_F(ImageEdits, CropThroughAChainAsksThatItCannotBeAdjusted) {
  OpenSmall(true);
  // Starting the crop at column 61 cuts through the chain's square at 60..62. The chain cannot be
  // moved, so the question is asked, and the queued cancel keeps the image whole.
  View().Select(61, 0, 200, 100);
  FDialogs->QueueCancel();
  EXPECT_FALSE(W->CropImageToSelection());
  EXPECT_TRUE(FDialogs->Shown("Some objects cannot be adjusted."));
}

TEST_F(ImageEdits, CropUndoneSavesTheLandmarksOfBefore) {
  OpenSmall();
  View().Select(20, 0, 190, 100);
  ASSERT_TRUE(W->CropImageToSelection());
  ASSERT_TRUE(W->UndoMenu->isEnabled());
  W->UndoMenuClick();
  EXPECT_EQ(View().IEBitmap().Width(), 200);
  EXPECT_EQ(ImageWidth, 200);
  const TdataList back = SaveAndRead();
  // After an undone crop, the saved landmarks are the exact values read from the file.
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(1).x, 50);
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(1).y, 90);
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(2).x, 150.25);
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(2).y, 60.25);
}

TEST_F(ImageEdits, FlipUndoRedoGivesTheFlippedPointsAgain) {
  OpenSmall(true);
  const TScreen before = Screen();
  W->FlipImage(TFlipDirection::fdHorizontal);
  const TScreen flipped = Screen();
  W->UndoMenuClick();
  EXPECT_TRUE(Screen() == before);
  // The redo caption names the flip that was undone.
  EXPECT_EQ(W->RedoMenu->text().toStdString(), "&Redo Flip horizontal");
  W->RedoMenuClick();
  EXPECT_TRUE(Screen() == flipped);
  const TdataList back = SaveAndRead();
  EXPECT_EQ(back.Items(0)->OutlineList()->Items(0)->x1(), 139);
}

TEST_F(ImageEdits, WhatWasAddedOrMovedAfterAFlipFollowsItsUndoAndRedo) {
  OpenSmall();
  const std::vector<int> m = Markers();
  W->FlipImage(TFlipDirection::fdHorizontal);
  // m[0] sits at column 149 after the horizontal flip. A new landmark is added and m[0] is moved 5
  // columns before undo.
  const int added = W->AddLMobject(20, 30);
  Layer().MoveObj(m[0], 5, 0);  // 149 -> 154
  const QPoint moved = Centre(m[0]);
  W->UndoMenuClick();
  // Undoing the flip also mirrors what was added or moved after it: 199 - 20 = 179 for the new
  // landmark, and 199 - moved.x for m[0].
  EXPECT_EQ(Centre(added), QPoint(179, 30));
  EXPECT_EQ(Centre(m[0]), QPoint(199 - moved.x(), moved.y()));
  W->RedoMenuClick();
  EXPECT_EQ(Centre(added), QPoint(20, 30));
  EXPECT_EQ(Centre(m[0]), moved);
  W->UndoMenuClick();
  // The landmark nobody touched comes back with its data exactly.
  const TdataList back = SaveAndRead();
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(2).x, 150.25);
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(2).y, 60.25);
}

TEST_F(ImageEdits, ALandmarkAddedAfterACropGoesBackOntoTheWholeImage) {
  OpenSmall();
  View().Select(20, 0, 190, 97);
  ASSERT_TRUE(W->CropImageToSelection());
  const int added = W->AddLMobject(5, 7);
  W->UndoMenuClick();
  // Undoing the crop puts the new landmark back onto the whole image: the crop's left edge of 20
  // is added to x 5. The crop's top is 0, so y is unchanged.
  EXPECT_EQ(Centre(added), QPoint(25, 7));
  W->RedoMenuClick();
  EXPECT_EQ(Centre(added), QPoint(5, 7));
}

TEST_F(ImageEdits, GreyAndNegativeArePixelStepsThatLeaveTheObjects) {
  OpenSmall();
  const TScreen before = Screen();
  W->NegativeImage();
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo Negative");
  EXPECT_TRUE(Screen().Objects == before.Objects);
  W->ConvertImageToGray();
  // After Negative and then grey, the test pixel has equal channels. Two undos then bring back the
  // original bitmap, and the undo item is disabled because no step is left.
  const TIERGB p = View().IEBitmap().PixelRGB(60, 30);
  EXPECT_EQ(p.r, p.g);
  EXPECT_EQ(p.g, p.b);
  W->UndoMenuClick();
  W->UndoMenuClick();
  EXPECT_TRUE(SamePixels(View().IEBitmap(), before.Image));
  EXPECT_FALSE(W->UndoMenu->isEnabled());
}

TEST_F(ImageEdits, AnEditWhileThePreviewIsShownActsOnTheRealImage) {
  OpenSmall();
  const TIEBitmap real = View().IEBitmap();
  W->ViewThresholdImage(128);
  W->FlipImage(TFlipDirection::fdHorizontal);
  // The flip drops the threshold preview first and flips the real image. That one step is what
  // undo reverses.
  EXPECT_FALSE(ThresholdShown);
  TIEBitmap expected = real;
  TImageProcessor(expected).Flip(TFlipDirection::fdHorizontal);
  EXPECT_TRUE(SamePixels(View().IEBitmap(), expected));
  W->UndoMenuClick();
  EXPECT_TRUE(SamePixels(View().IEBitmap(), real));
}

TEST_F(ImageEdits, LoadingTheNextImageDisablesUndoAndRedo) {
  Open(CopyExamples());
  // The question is turned off only after opening, so it is already off when RightSBClick loads
  // the second specimen.
  W->QuerysaveimageMenu->setChecked(false);
  W->FlipImage(TFlipDirection::fdVertical);
  W->FlipImage(TFlipDirection::fdVertical);
  W->UndoMenuClick();
  ASSERT_TRUE(W->UndoMenu->isEnabled());
  ASSERT_TRUE(W->RedoMenu->isEnabled());
  W->RightSBClick();
  ASSERT_EQ(CurrentSpecimen, 2);
  EXPECT_FALSE(W->UndoMenu->isEnabled());
  EXPECT_FALSE(W->RedoMenu->isEnabled());
  // With the undo list emptied, the menu shows the bare "&Undo " with no step name.
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo ");
}

// Enhancement results made by hand, as the dialog hands them over.
TEnhanceResult Rotated(const TIEBitmap& src) {
  // A quarter turn: (x, y) goes to (H - 1 - y, x).
  TEnhanceResult r;
  r.Caption = "Rotate";
  r.Image = TIEBitmap(src.Height(), src.Width(), TIEPixelFormat::ie24RGB);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x)
      r.Image.SetPixelRGB(src.Height() - 1 - y, x, src.PixelRGB(x, y));
  r.Moved = true;
  // The affine row maps x' = -y + H - 1 and y' = x. That matches the pixel loop above, so
  // annotations and pixels turn together.
  r.Affine[0][0] = 0, r.Affine[0][1] = -1, r.Affine[0][2] = src.Height() - 1;
  r.Affine[1][0] = 1, r.Affine[1][1] = 0, r.Affine[1][2] = 0;
  return r;
}

TEST_F(ImageEdits, AnAcceptedRotationMovesTheAnnotationsInOneStep) {
  OpenSmall();
  const TScreen before = Screen();
  const std::vector<int> m = Markers();
  ASSERT_TRUE(W->ApplyEnhanceResult(Rotated(View().IEBitmap())));
  EXPECT_EQ(View().IEBitmap().Width(), 100);
  EXPECT_EQ(ImageWidth, 100);
  EXPECT_EQ(ImageHeight, 200);
  // Landmark 1 at screen (50, 10) goes to (100 - 1 - 10, 50) = (89, 50). The curve's first point,
  // (30, 10), goes to (89, 30).
  EXPECT_EQ(Centre(m[0]), QPoint(89, 50));
  EXPECT_EQ(Layer().ObjPolylinePoint(CurveHandle(), 0), (TIEPoint{89, 30}));
  // The rotation of the pixels and the annotations is one undo step, and one undo restores the
  // whole screen.
  EXPECT_EQ(View().Proc().UndoCount(), 1);
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo Rotate");
  W->UndoMenuClick();
  EXPECT_TRUE(Screen() == before);
}

TEST_F(ImageEdits, AChainUnderARotationIsAskedAbout) {
  OpenSmall(true);
  const TScreen before = Screen();
  FDialogs->QueueCancel();
  // A chain cannot follow a rotation. With cancel, nothing is applied and no undo step is added.
  EXPECT_FALSE(W->ApplyEnhanceResult(Rotated(View().IEBitmap())));
  EXPECT_TRUE(FDialogs->Shown("Some objects cannot be adjusted.Continue anyway?"));
  EXPECT_TRUE(Screen() == before);
  EXPECT_EQ(View().Proc().UndoCount(), 0);
}

TEST_F(ImageEdits, AnEnhancementCropMovesChainsExactly) {
  OpenSmall(true);
  TEnhanceResult r;
  r.Caption = "Crop";
  r.Image = View().IEBitmap().Copy({20, 0, 180, 100});
  r.Moved = true;
  // The affine is a pure shift of 20 columns to the left. The chain therefore moves exactly (60 to
  // 40) and asks nothing, and landmark 2 becomes 150.25 - 20 = 130.25.
  r.Affine[0][2] = -20;
  ASSERT_TRUE(W->ApplyEnhanceResult(r));
  for (const auto& rec : FDialogs->Records()) EXPECT_NE(rec.Kind, "okcancel") << rec.Text;
  EXPECT_EQ(Centre(Markers()[0]), QPoint(30, 10));
  const TdataList back = SaveAndRead();
  EXPECT_EQ(back.Items(0)->OutlineList()->Items(0)->x1(), 40);
  EXPECT_EQ(back.Items(0)->OutlineList()->Items(0)->y1(), 40);
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(2).x, 130.25);
  EXPECT_DOUBLE_EQ(back.Items(0)->GetXY(2).y, 60.25);
}

TEST_F(ImageEdits, APixelOnlyEnhancementLeavesTheObjects) {
  OpenSmall();
  const TScreen before = Screen();
  TEnhanceResult r;
  r.Caption = "Contrast";
  r.Image = View().IEBitmap();
  // With Moved left false, only the pixels are replaced: every object stays put, and the caption
  // names the undo step.
  TImageProcessor(r.Image).Negative();
  ASSERT_TRUE(W->ApplyEnhanceResult(r));
  EXPECT_TRUE(Screen().Objects == before.Objects);
  EXPECT_TRUE(SamePixels(View().IEBitmap(), r.Image));
  EXPECT_EQ(W->UndoMenu->text().toStdString(), "&Undo Contrast");
  EXPECT_TRUE(ImageChanged);
}

}  // namespace
