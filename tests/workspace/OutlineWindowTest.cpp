// Outlines in the real main window: tracing with a press in Outline mode, the outline menu,
// the four stored forms with their read-back, the exports, areas and the threshold preview.

#include <QMenu>
#include <QTextEdit>
#include <filesystem>

#include "imaging/PixelView.h"
#include "outline/OutlineTool.h"
#include "outline/core/OutlineMeasure.h"
#include "outline/core/Tracer.h"
#include "windows/Lmklst.h"
#include "workspace/DigitizeFixture.h"

namespace {

// Tests outline work in the real main window. A press in Outline mode traces a trial outline, and
// the tests check it against the core tracer run on the same bitmap through BuildThresholdGrid and
// TraceOutline. The TOutlines helpers build a synthetic disc image, switch to Outline mode, and
// read back chain codes, layer objects by ID, every screen pixel and the listing text. Saving from
// the outline menu turns the trial into one OutlineList entry of one of four kinds, with its own
// layer object. Stepping stores that entry in the specimen, and the data file written afterwards
// reads back in the same form. Further tests cover the menu's enabled items, deleting outlines and
// points, exports, cut-off traces, area and perimeter, the threshold preview and clockwise
// tracing.
class TOutlines : public TDigitizeFixture {
 protected:
  // A light 300 x 400 image with a disc of grey value `disc` centred at (150, 200).
  std::string DiscImage(const std::string& name, int disc = 30, int radius = 40) {
    QImage img(300, 400, QImage::Format_RGB32);
    img.fill(QColor(220, 220, 220));
    // A pixel belongs to the disc when its squared distance from (150, 200) is at most radius².
    // With the default radius of 40, the disc spans x 110 to 190 and y 160 to 240.
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 300; ++x)
        if ((x - 150) * (x - 150) + (y - 200) * (y - 200) <= radius * radius)
          img.setPixel(x, y, qRgb(disc, disc, disc));
    const std::string path = File(name);
    EXPECT_TRUE(img.save(QString::fromStdString(path)));
    return path;
  }
  void OpenDisc(int disc = 30) {
    Open(DiscImage("disc.png", disc));
    // At 100% zoom a click at (150, 200) lands on the disc centre in image pixels.
    ASSERT_DOUBLE_EQ(View().Zoom(), 100);
    QTest::mouseClick(W->OutlineSB, Qt::LeftButton);
    ASSERT_EQ(CurrentMode, OutlineMode);
  }
  std::vector<int> ObjectsWithID(int id) {
    std::vector<int> r;
    for (int k = 0; k < Layer().ObjectsCount(); ++k)
      if (Layer().ObjID(Layer().GetObjFromIndex(k)) == id) r.push_back(Layer().GetObjFromIndex(k));
    return r;
  }
  static std::vector<int> Codes(const TOutline& o) {
    std::vector<int> c;
    // Chain codes are indexed from 1 to n.
    for (std::uint32_t i = 1; i <= o.n(); ++i) c.push_back(o.geti(i));
    return c;
  }
  // Every pixel of the image on screen.
  std::vector<TIERGB> Pixels() {
    const TIEBitmap& b = View().IEBitmap();
    std::vector<TIERGB> p;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) p.push_back(b.PixelRGB(x, y));
    return p;
  }
  // The listing window's editor holds the text that commands log.
  static std::string Listing() { return lmkLstF->Editor->toPlainText().toStdString(); }
  // The example data on screen at specimen 3 (a dark leaf on a light ground).
  void OpenSpecimen3() {
    Open(CopyExamples());
    W->RightSBClick();
    W->RightSBClick();
    ASSERT_EQ(CurrentSpecimen, 3);
    W->SetMode(OutlineMode);
  }
};

TEST_F(TOutlines, APressInsideADarkDiscTracesItAsTheCoreDoes) {
  OpenDisc();
  Click(150, 200);
  ASSERT_TRUE(TrialOutline);
  const TOutline& t = *TrialOutline;
  // A disc of radius 40 has a boundary well over 100 chain steps long.
  EXPECT_GT(t.n(), 100u);
  EXPECT_EQ(Text(W->FileNamePanel), " outline = " + std::to_string(t.n()) + " points");
  // The same trace made by the core on the same pixels.
  TThresholdGrid grid;
  int rows = 0, cols = 0;
  // The grid is rebuilt from the bitmap on screen, and default settings are used, so both traces
  // see the same pixels and rules.
  BuildThresholdGrid(PixelViewOf(View().IEBitmap()), rows, cols, grid);
  TTraceSettings s;
  const TTraceResult core = TraceOutline(grid, 150, 200, s);
  ASSERT_TRUE(core.Outline);
  EXPECT_EQ(Codes(t), Codes(*core.Outline));
  EXPECT_EQ(t.x1(), core.Outline->x1());
  EXPECT_DOUBLE_EQ(EnclosedArea(t, 0).Area, EnclosedArea(*core.Outline, 0).Area);
  // Drawn in the trial outline colour through every traced point.
  ASSERT_GE(t.hObj(), 0);
  EXPECT_EQ(Layer().ObjID(t.hObj()), idOutlineChain);
  EXPECT_EQ(Layer().ObjPenColor(t.hObj()), static_cast<TIEColor>(TrialOutlineColor));
  // The polyline holds the start point plus one point per chain code.
  EXPECT_EQ(Layer().ObjPolylinePointsCount(t.hObj()), static_cast<int>(t.n()) + 1);
  EXPECT_EQ(W->OutlineTool().TrialPoints().size(), t.n() + 1);
  // A full redraw leaves the trial outline in the trial colour and does not repaint it as a saved
  // one.
  W->UpdateObjects();
  EXPECT_EQ(Layer().ObjPenColor(t.hObj()), static_cast<TIEColor>(TrialOutlineColor));
  // A second press replaces the trial outline and its object.
  const int first = t.hObj();
  Click(160, 210);
  // The old trial object is deleted from the layer rather than left behind.
  EXPECT_FALSE(Layer().IsObject(first));
  EXPECT_EQ(ObjectsWithID(idOutlineChain).size(), 1u);
}

TEST_F(TOutlines, LightOtolithsOnBlackAreTracedClosedAsTheCoreTracesThem) {
  const std::filesystem::path dir = std::filesystem::path(MORVEX_REALWORLD_DIR) / "outlines";
  // Without the sample images on disk, the test is skipped instead of failing.
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << dir << " missing";
  // These globals make light objects on a dark ground the targets, at grey level 60. The core
  // trace below is given the same settings.
  Dark = false;
  Threshold = 60;
  for (const char* name : {"17051001_L.jpg", "170513013_L.jpg", "KM1_L.jpg"}) {
    SCOPED_TRACE(name);
    Open((dir / name).string());
    W->SetMode(OutlineMode);
    W->contour(700, 512);
    ASSERT_TRUE(TrialOutline);
    EXPECT_TRUE(W->OutlineTool().TrialClosed());
    EXPECT_GT(TrialOutline->n(), 1000u);
    TThresholdGrid grid;
    int rows = 0, cols = 0;
    BuildThresholdGrid(PixelViewOf(View().IEBitmap()), rows, cols, grid);
    TTraceSettings s;
    s.Dark = false;
    s.Threshold = 60;
    const TTraceResult core = TraceOutline(grid, 700, 512, s);
    ASSERT_TRUE(core.Outline);
    EXPECT_EQ(Codes(*TrialOutline), Codes(*core.Outline));
    // Kept as 64 radii, every radius reaches the boundary, not the centre.
    FDialogs->QueueNumber(64);
    W->SaveasradiiMenu->trigger();
    const TOutline& r = *OutlineList->Items(OutlineList->Count() - 1);
    ASSERT_EQ(r.n(), 64u);
    // A radius above 50 pixels shows it reaches the object's edge, not its centre.
    for (std::uint32_t i = 1; i <= 64; ++i) EXPECT_GT(r.getri(i), 50) << i;
    // Clearing the change flags lets each following image open from an unchanged state.
    DataChanged = SpecimenChanged = false;
  }
}

TEST_F(TOutlines, TheStoredThresholdAndDarknessDecideWithoutTheImageToolsWindow) {
  ASSERT_TRUE(ImageToolsF.isNull());
  // The disc has grey 100 on a ground of 220.
  OpenDisc(100);
  Threshold = 50;
  // At threshold 50 the disc (100) does not count as dark, so there is nothing to trace.
  Click(150, 200);
  EXPECT_FALSE(TrialOutline);
  EXPECT_EQ(Text(W->FileNamePanel), " no outline!");
  // At threshold 150 the disc counts as dark and the ground (220) does not, so the disc is traced.
  Threshold = 150;
  Click(150, 200);
  ASSERT_TRUE(TrialOutline);
  const std::uint32_t dark = TrialOutline->n();
  // Light objects at the same threshold: the light ground touches the left edge.
  Dark = false;
  Click(150, 200);
  EXPECT_FALSE(TrialOutline);
  EXPECT_EQ(Text(W->FileNamePanel), " no outline!");
  EXPECT_GT(dark, 0u);
}

TEST_F(TOutlines, APressOnTheBottomRowIsRefused) {
  // A dark band along the bottom edge, away from the left edge.
  QImage img(200, 100, QImage::Format_RGB32);
  img.fill(QColor(230, 230, 230));
  for (int y = 60; y < 100; ++y)
    for (int x = 50; x < 150; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
  ASSERT_TRUE(img.save(QString::fromStdString(File("band.png"))));
  Open(File("band.png"));
  W->SetMode(OutlineMode);
  W->contour(100, 100);  // grid row 0
  EXPECT_FALSE(TrialOutline);
  EXPECT_EQ(Text(W->FileNamePanel), " no outline!");
  // A press higher up, off row 0, traces the band.
  W->contour(100, 80);
  EXPECT_TRUE(TrialOutline);
}

TEST_F(TOutlines, TheMenuOffersTheCommandsThatHaveSomethingToActOn) {
  OpenDisc();
  // Right-clicking at (20, 20), on the light ground, opens the outline menu before any trace
  // exists.
  Click(20, 20, Qt::RightButton);
  ASSERT_TRUE(W->OutlinePopupMenu->isVisible());
  for (QAction* a : {W->SaveasXYmenu, W->SaveasChainMenu, W->SaveasradiiXYMenu, W->SaveasradiiMenu,
                     W->DiscardTrialOutlineMenu, W->EnclosedareaMenu, W->PerimeterMenu})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_TRUE(W->ViewthresholdMenu->isEnabled());
  // Refresh is offered only while a threshold preview is on screen.
  EXPECT_FALSE(W->RefreshDisplayMenu->isEnabled());
  W->OutlinePopupMenu->hide();
  Click(150, 200);
  Click(20, 20, Qt::RightButton);
  for (QAction* a : {W->SaveasXYmenu, W->SaveasChainMenu, W->SaveasradiiXYMenu, W->SaveasradiiMenu,
                     W->DiscardTrialOutlineMenu, W->EnclosedareaMenu, W->PerimeterMenu})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  W->OutlinePopupMenu->hide();
  W->DiscardTrialOutlineMenu->trigger();
  EXPECT_FALSE(TrialOutline);
  EXPECT_TRUE(W->OutlineTool().TrialPoints().empty());
  EXPECT_TRUE(ObjectsWithID(idOutlineChain).empty());
  // Discarding clears the trial, its points and its layer object.
  EXPECT_EQ(Text(W->FileNamePanel), " No outline!");
}

struct TFormRow {
  const char* Name;
  // A pointer to the window's menu action, so that each row triggers its own save command.
  QAction* TMorvexF::*Item;
  int Asked;  // the number answered in the dialog; 0: no dialog
  TOutlineKind Kind;
  // The layer object ID that the saved outline must carry.
  int ID;
  std::uint32_t Count;  // 0: all codes of the trace
};

class TSaveForms : public TOutlines, public ::testing::WithParamInterface<TFormRow> {};

TEST_P(TSaveForms, AddOneEntryAndObjectThatTheDataFileKeeps) {
  const TFormRow& row = GetParam();
  OpenSpecimen3();
  // (220, 120) lies on the dark leaf of example specimen 3.
  Click(220, 120);
  ASSERT_TRUE(TrialOutline);
  const std::uint32_t n = TrialOutline->n();
  if (row.Asked) FDialogs->QueueNumber(row.Asked);
  (W.get()->*row.Item)->trigger();
  // No queued answer is left over, so the save asked exactly as many questions as the row expects.
  EXPECT_EQ(FDialogs->Pending(), 0u);
  EXPECT_FALSE(TrialOutline);
  ASSERT_TRUE(OutlineList);
  ASSERT_EQ(OutlineList->Count(), 1);
  const TOutline& e = *OutlineList->Items(0);
  EXPECT_EQ(e.kind(), row.Kind);
  EXPECT_EQ(e.n(), row.Count ? row.Count : n);
  ASSERT_TRUE(Layer().IsObject(e.hObj()));
  EXPECT_EQ(Layer().ObjID(e.hObj()), row.ID);
  // Saved outlines switch from the trial colour to OutlineColor.
  EXPECT_EQ(Layer().ObjPenColor(e.hObj()), static_cast<TIEColor>(OutlineColor));
  EXPECT_EQ(ObjectsWithID(row.ID).size(), 1u);
  EXPECT_TRUE(W->SavejustoutlinesMenu->isEnabled());
  std::unique_ptr<TOutline> kept;
  // The read-back below is compared with this copy, which was taken before stepping away.
  e.CreateCopy(kept);
  // Going back a specimen stores specimen 3 with its new outline.
  W->LeftSBClick();
  TSpecimen& s3 = specimen(3);
  ASSERT_TRUE(s3.OutlineList());
  ASSERT_EQ(s3.OutlineList()->Count(), 1);
  // The data file holds it in the same form.
  FDialogs->QueueFile(File("out.lmk"));
  W->SaveDataAsMenuClick();
  TdataList back = ReadBack(File("out.lmk"));
  ASSERT_EQ(back.Count(), 3);
  // The read-back list is zero-based, so index 2 is specimen 3.
  ASSERT_TRUE(back.Items(2)->OutlineList());
  ASSERT_EQ(back.Items(2)->OutlineList()->Count(), 1);
  const TOutline& r = *back.Items(2)->OutlineList()->Items(0);
  EXPECT_EQ(r.kind(), row.Kind);
  switch (row.Kind) {
    case TOutlineKind::OutlineChain:
      // A chain keeps its exact codes and start point.
      EXPECT_EQ(Codes(r), Codes(*kept));
      EXPECT_EQ(r.x1(), kept->x1());
      EXPECT_EQ(r.y1(), kept->y1());
      break;
    case TOutlineKind::OutlineRadii:
      ASSERT_EQ(r.n(), kept->n());
      // Radii are compared to 1e-4, because they pass through the file as decimal text.
      for (std::uint32_t i = 1; i <= r.n(); ++i) EXPECT_NEAR(r.getri(i), kept->getri(i), 1e-4);
      break;
    case TOutlineKind::OutlineXY:
    case TOutlineKind::OutlineRadiiXY: {
      ASSERT_EQ(r.n(), kept->n());
      const bool xy = row.Kind == TOutlineKind::OutlineXY;
      for (std::uint32_t i = 1; i <= r.n(); ++i)
        for (std::uint32_t j = 1; j <= 2; ++j)
          EXPECT_EQ(xy ? r.getPij(i, j) : r.getRij(i, j),
                    xy ? kept->getPij(i, j) : kept->getRij(i, j))
              << i << "," << j;
      break;
    }
  }
}

const TFormRow kFormRows[] = {
    {"Chain", &TMorvexF::SaveasChainMenu, 0, TOutlineKind::OutlineChain, idOutlineChain, 0},
    {"XY", &TMorvexF::SaveasXYmenu, 40, TOutlineKind::OutlineXY, idOutlineXY, 40},
    {"Radii", &TMorvexF::SaveasradiiMenu, 64, TOutlineKind::OutlineRadii, idOutlineRadii, 64},
    {"RadiiXY", &TMorvexF::SaveasradiiXYMenu, 32, TOutlineKind::OutlineRadiiXY, idOutlineRadiiXY,
     32},
};

INSTANTIATE_TEST_SUITE_P(Outline, TSaveForms, ::testing::ValuesIn(kFormRows),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TOutlines, DeletingAnOutlineOrAPointOfAnXYOutlineFromTheEditMenu) {
  OpenDisc();
  Click(150, 200);
  FDialogs->QueueNumber(12);
  W->SaveasXYmenu->trigger();
  Click(150, 200);
  W->SaveasChainMenu->trigger();
  ASSERT_EQ(OutlineList->Count(), 2);
  const int xy = OutlineList->Items(0)->hObj();
  const int chain = OutlineList->Items(1)->hObj();
  ASSERT_EQ(Layer().ObjPolylinePointsCount(xy), 12);
  W->SetMode(EditMode);
  // A right click on a point of the XY outline opens the edit menu for that point.
  const TIEPoint p = Layer().ObjPolylinePoints(xy)[3];
  Select(xy);
  Click(p.x, p.y, Qt::RightButton);
  ASSERT_TRUE(W->EditPopupMenu->isVisible());
  EXPECT_TRUE(W->DeleteoutlinepointMenu->isVisible());
  W->EditPopupMenu->hide();
  // Deleting the point leaves 11 vertices.
  W->DeleteoutlinepointMenu->trigger();
  EXPECT_EQ(Layer().ObjPolylinePointsCount(xy), 11);
  // The chain is deleted with its entry; the XY outline and its entry stay.
  Select(chain);
  W->DeleteoutlineMenu->trigger();
  EXPECT_FALSE(Layer().IsObject(chain));
  ASSERT_EQ(OutlineList->Count(), 1);
  EXPECT_EQ(OutlineList->Items(0)->hObj(), xy);
  // Stored back, the XY outline holds the points left on screen.
  ASSERT_TRUE(W->PutSpecimen(CurrentSpecimen));
  ASSERT_TRUE(ActiveSpecimen->OutlineList());
  ASSERT_EQ(ActiveSpecimen->OutlineList()->Count(), 1);
  EXPECT_EQ(ActiveSpecimen->OutlineList()->Items(0)->n(), 11u);
}

TEST_F(TOutlines, SaveJustOutlinesToMWritesTheVariablesOfEverySpecimen) {
  OpenSpecimen3();
  Click(220, 120);
  FDialogs->QueueNumber(16);
  W->SaveasradiiMenu->trigger();
  ASSERT_TRUE(SpecimenChanged);
  FDialogs->QueueFile(File("just.m"));
  W->SavejustoutlinesMenu->trigger();
  const std::string text = Slurp(File("just.m"));
  // Specimen 1 holds only a chain, which a matrix script cannot take; specimen 3 its radii.
  EXPECT_NE(text.find("OutlineRadii_3_1 = ["), std::string::npos) << text;
  // No variable ending in _1_1 means specimen 1's chain outline was skipped.
  EXPECT_EQ(text.find("_1_1 = ["), std::string::npos) << text;
  EXPECT_NE(Listing().find("Cannot write chain code to this file type."), std::string::npos);
}

TEST_F(TOutlines, SaveJustOutlinesRefusesAnLmkTargetAndTouchesNoFile) {
  OpenSpecimen3();
  Click(220, 120);
  W->SaveasChainMenu->trigger();
  const std::string target = File("keep.lmk");
  Put(target, "untouched");
  FDialogs->QueueFile(target);
  W->SavejustoutlinesMenu->trigger();
  EXPECT_TRUE(FDialogs->Shown("Cannot save just outlines to LMK files."));
  // The existing LMK file keeps its bytes.
  EXPECT_EQ(Slurp(target), "untouched");
  FDialogs->QueueFile(File("new.lmk"));
  W->SavejustoutlinesMenu->trigger();
  // A new LMK target is not created either.
  EXPECT_FALSE(std::filesystem::exists(File("new.lmk")));
}

TEST_F(TOutlines, ACutOffTraceIsStoredOnlyWhenTheUserSaysSo) {
  // A dark block whose boundary is far longer than the tracer's 6000 codes.
  QImage img(2200, 1800, QImage::Format_RGB32);
  img.fill(QColor(230, 230, 230));
  for (int y = 100; y < 1700; ++y)
    for (int x = 100; x < 2100; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
  ASSERT_TRUE(img.save(QString::fromStdString(File("big.png"))));
  Open(File("big.png"));
  W->SetMode(OutlineMode);
  // The block's boundary is about 2 × (2000 + 1600) = 7200 pixels, so the trace stops at 6000
  // codes and is not closed.
  W->contour(1000, 900);
  ASSERT_TRUE(TrialOutline);
  EXPECT_EQ(TrialOutline->n(), 6000u);
  EXPECT_EQ(Text(W->FileNamePanel), " outline cutoff at 6000");
  EXPECT_FALSE(W->OutlineTool().TrialClosed());
  struct TSave {
    QAction* TMorvexF::*Item;
    bool Number;
  };
  for (const TSave s : {TSave{&TMorvexF::SaveasChainMenu, false},
                        {&TMorvexF::SaveasXYmenu, true},
                        {&TMorvexF::SaveasradiiMenu, true},
                        {&TMorvexF::SaveasradiiXYMenu, true}}) {
    FDialogs->Clear();
    // Each form asks about the cut-off first. Answering No stores nothing and keeps the trial.
    FDialogs->QueueNo();
    (W.get()->*s.Item)->trigger();
    EXPECT_TRUE(FDialogs->Shown("cut off at 6000")) << (W.get()->*s.Item)->text().toStdString();
    EXPECT_TRUE(TrialOutline) << "refused: the trial outline stays";
    EXPECT_FALSE(OutlineList && OutlineList->Count() > 0);
  }
  // Answering Yes lets the cut-off trace be saved.
  FDialogs->QueueYes();
  W->SaveasChainMenu->trigger();
  ASSERT_TRUE(OutlineList);
  EXPECT_EQ(OutlineList->Count(), 1);
}

TEST_F(TOutlines, AreaPerimeterAndThePixelAreasGoToPanelAndListing) {
  OpenDisc();
  Click(150, 200);
  ASSERT_TRUE(TrialOutline);
  // The core's result supplies the expected panel text.
  const TAreaResult area = EnclosedArea(*TrialOutline, 0);
  W->EnclosedareaMenu->trigger();
  EXPECT_EQ(Text(W->FileNamePanel), area.StatusText);
  EXPECT_EQ(area.StatusText.rfind("Area=", 0), 0u);
  EXPECT_NE(Listing().find("Centroid = "), std::string::npos);
  Scale = 0.05;
  W->PerimeterMenu->trigger();
  EXPECT_EQ(Text(W->FileNamePanel), ChainPerimeter(*TrialOutline, 0.05).StatusText);
  // Scale goes back to 1 so the pixel-area texts below use a scale of 1.
  Scale = 1;
  // The preview at the stored threshold: the disc's pixels are black.
  const std::vector<TIERGB> before = Pixels();
  std::int32_t b = 0, w = 0;
  // Pixel counts are taken on the real image before the preview changes it.
  BWarea(PixelViewOf(View().IEBitmap()), Threshold, b, w);
  W->ViewthresholdMenu->trigger();
  EXPECT_TRUE(ThresholdShown);
  EXPECT_NE(Pixels(), before);
  // The disc alone covers about π × 40² ≈ 5027 pixels.
  EXPECT_GT(b, 4000);
  // Every pixel of the 300 × 400 image is counted as either black or white.
  EXPECT_EQ(b + w, 300 * 400);
  EXPECT_EQ(Text(W->FileNamePanel), BWareaText(b, w, 1));
  EXPECT_NE(Listing().find(BWareaText(b, w, 1)), std::string::npos);
  // A trace puts the preview away first and traces the real image.
  Click(150, 200);
  EXPECT_FALSE(ThresholdShown);
  EXPECT_EQ(Pixels(), before);
  // "Refresh display" of the outline menu and of the Options menu bring the image back.
  W->ViewthresholdMenu->trigger();
  W->RefreshDisplayMenu->trigger();
  EXPECT_FALSE(ThresholdShown);
  EXPECT_EQ(Pixels(), before);
  ASSERT_NE(W->RefreshDisplayOptionsMenu, nullptr);
  // The Options menu's refresh is checked separately, with a fresh preview.
  W->ViewthresholdMenu->trigger();
  EXPECT_NE(Pixels(), before);
  W->RefreshDisplayOptionsMenu->trigger();
  EXPECT_FALSE(ThresholdShown);
  EXPECT_EQ(Pixels(), before);
}

TEST_F(TOutlines, ClockwiseOutlinesReverseTheTraceAndSayItInTheListing) {
  OpenDisc();
  Click(150, 200);
  const std::vector<int> ccw = Codes(*TrialOutline);
  W->ClockwiseOutlinesMenu->trigger();
  EXPECT_TRUE(Clockwise);
  EXPECT_NE(Listing().find("Outline contours will be traced clockwise."), std::string::npos);
  Click(150, 200);
  const std::vector<int> cw = Codes(*TrialOutline);
  ASSERT_EQ(cw.size(), ccw.size());
  // A clockwise trace is the counter-clockwise one read backwards, with each code turned to the
  // opposite direction. For example, code 1 becomes (1 + 4) mod 8 = 5.
  for (std::size_t i = 0; i < cw.size(); ++i) EXPECT_EQ(cw[i], (ccw[ccw.size() - 1 - i] + 4) % 8);
  EXPECT_TRUE(TrialOutline->clockwise());
}

}  // namespace
