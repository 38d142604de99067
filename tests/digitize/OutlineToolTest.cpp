// The outline and curve tools on their own: a view with a drawn image, a state of their own and
// a context that records what the tools ask of the window.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "digitize/CurveTool.h"
#include "digitize/core/ObjectKinds.h"
#include "imaging/ImageView.h"
#include "outline/MenuPlacement.h"
#include "outline/OutlineTool.h"

namespace {

// The test image is fixed, the close-curve option is the only one ever on, and every status text
// goes to OnStatus, so a test can act in the middle of a tool's work.
class TRecordingContext : public TToolContext {
 public:
  // A light 120 x 80 image with a dark 40 x 30 block at (40, 20).
  TRecordingContext() {
    FView.IEBitmap().Allocate(120, 80, TIEPixelFormat::ie8g);
    for (int y = 0; y < 80; ++y) {
      std::uint8_t* row = FView.IEBitmap().WritableScanLine(y);
      // Pixels inside x 40..79 and y 20..49 are dark (10); all other pixels are light (240).
      for (int x = 0; x < 120; ++x) row[x] = (x >= 40 && x < 80 && y >= 20 && y < 50) ? 10 : 240;
    }
    FView.ImageChanged();
    FScreen.ImageWidth = 120;
    FScreen.ImageHeight = 80;
  }
  TImageView& View() override { return FView; }
  TScreenState& OnScreen() override { return FScreen; }
  TDataSetState& Data() override { return FData; }
  TDisplaySettings& Display() override { return FDisplay; }
  TOutlineSettings& Outlines() override { return FOutlines; }
  bool Option(TToolOption o) const override { return o == TToolOption::CloseCurve && FClose; }
  void SetMode(Tmode m) override { FScreen.CurrentMode = m; }
  void SetStatus(const std::string& text) override {
    Statuses.push_back(text);
    if (OnStatus) OnStatus(text);
  }
  void AddToListing(const std::string&) override {}
  void UpdateObjects() override { ++Rebuilds; }
  void ShowLandmarkCount(int) override {}
  void Popup(TPopupKind kind, const TMenuTarget&) override { Popups.push_back(kind); }

  TImageView FView;
  TScreenState FScreen;
  TDataSetState FData;
  TDisplaySettings FDisplay;
  TOutlineSettings FOutlines;
  bool FClose = false;
  std::vector<std::string> Statuses;
  std::function<void(const std::string&)> OnStatus;
  std::vector<TPopupKind> Popups;
  int Rebuilds = 0;
};

TEST(OutlineTool, APressWhileATraceRunsStartsNoSecondTrace) {
  TRecordingContext ctx;
  int restored = 0;
  TOutlineTool tool(ctx, [&] { ++restored; });
  ctx.FScreen.CurrentMode = OutlineMode;
  // The status texts are the trace's only calls out while it runs; a press arriving there is
  // what a press during a trace looks like to the tool.
  std::vector<TPressResult> inner;
  // This hook presses at (100, 10), on the light background, while the first trace is still
  // running.
  ctx.OnStatus = [&](const std::string& text) {
    if (text == " Outlining ...") inner.push_back(tool.Press(Qt::LeftButton, {}, 100, 10));
  };
  // The press at (60, 35) lands inside the dark block.
  const TPressResult r = tool.Press(Qt::LeftButton, {}, 60, 35);
  EXPECT_TRUE(r.Tail);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_FALSE(inner[0].Tail) << "the inner press is consumed";
  EXPECT_EQ(restored, 1) << "one trace ran";
  ASSERT_TRUE(ctx.FScreen.TrialOutline);
  // The 40 x 30 block: the boundary through the cell centres has 2 * (39 + 29) codes.
  EXPECT_EQ(ctx.FScreen.TrialOutline->n(), 136u);
  EXPECT_EQ(ctx.Statuses.back(), " outline = 136 points");
  EXPECT_FALSE(tool.Tracing());
  // After the trace, presses trace again.
  ctx.OnStatus = nullptr;
  tool.Press(Qt::LeftButton, {}, 60, 35);
  EXPECT_EQ(restored, 2);
}

TEST(OutlineTool, ARightPressOpensTheOutlineMenu) {
  TRecordingContext ctx;
  TOutlineTool tool(ctx, nullptr);
  ctx.FScreen.CurrentMode = OutlineMode;
  // A right press opens the outline popup, returns no tail, and traces nothing.
  const TPressResult r = tool.Press(Qt::RightButton, {}, 5, 5);
  EXPECT_FALSE(r.Tail);
  ASSERT_EQ(ctx.Popups.size(), 1u);
  EXPECT_EQ(ctx.Popups[0], TPopupKind::Outline);
  EXPECT_FALSE(ctx.FScreen.TrialOutline);
}

TEST(OutlineTool, DiscardRemovesTheTrialOutlineAndItsObject) {
  TRecordingContext ctx;
  TOutlineTool tool(ctx, nullptr);
  // Contour traces directly, with no mode set, and adds the trial outline to the layer as an
  // idOutlineChain object.
  tool.Contour(60, 35);
  ASSERT_TRUE(ctx.FScreen.TrialOutline);
  const int h = ctx.FScreen.TrialOutline->hObj();
  ASSERT_TRUE(ctx.Layer().IsObject(h));
  EXPECT_EQ(ctx.Layer().ObjID(h), idOutlineChain);
  tool.Discard();
  EXPECT_FALSE(ctx.FScreen.TrialOutline);
  EXPECT_FALSE(ctx.Layer().IsObject(h));
  EXPECT_TRUE(tool.TrialPoints().empty());
}

TEST(OutlineTool, APressWithoutAnImageFindsNoOutline) {
  TRecordingContext ctx;
  // A zero-size bitmap leaves nothing to trace.
  ctx.FView.IEBitmap().Allocate(0, 0, TIEPixelFormat::ie8g);
  ctx.FView.ImageChanged();
  TOutlineTool tool(ctx, nullptr);
  tool.Contour(10, 10);
  EXPECT_FALSE(ctx.FScreen.TrialOutline);
  ASSERT_FALSE(ctx.Statuses.empty());
  EXPECT_EQ(ctx.Statuses.back(), " no outline!");
}

TEST(OutlineMenu, OpensRightOfTheLeftEdgeLeftOfTheRightEdgeAndCentredElsewhere) {
  struct TCase {
    int Pointer, Left;
  };
  // A menu 120 wide in a window 1000 wide.
  for (const TCase c : {TCase{0, 0}, {99, 99}, {100, 40}, {960, 900}, {961, 841}, {990, 870}}) {
    SCOPED_TRACE(c.Pointer);
    EXPECT_EQ(OutlineMenuLeft(c.Pointer, 120, 1000), c.Left);
  }
}

TEST(CurveTool, PointsGrowTheCurveUntilAnotherButtonEndsIt) {
  TRecordingContext ctx;
  std::string count;
  TCurveTool tool(ctx, [&](const std::string& t) { count = t; });
  ctx.FScreen.CurrentMode = DrawCVmode;
  ctx.FScreen.nCurves = 2;
  ctx.FClose = true;
  tool.Enter(DrawCVmode);
  // One point draws nothing (CurveObj stays -1); the curve object is made at the second point.
  tool.Press(Qt::LeftButton, {}, 1, 2);
  EXPECT_EQ(tool.CurveObj(), -1);
  // "nC" echoes nCurves as set in the screen state, and "nP" counts the points pressed so far.
  EXPECT_EQ(count, "nC: 2, nP: 1");
  tool.Press(Qt::LeftButton, {}, 3, 4);
  ASSERT_GE(tool.CurveObj(), 0);
  tool.Press(Qt::LeftButton, {}, 5, 6);
  EXPECT_EQ(count, "nC: 2, nP: 3");
  const int h = tool.CurveObj();
  EXPECT_EQ(ctx.Layer().ObjID(h), idCurve);
  EXPECT_EQ(ctx.Layer().ObjPolylinePointsCount(h), 3);
  // The curve is closed because FClose turns on the close-curve option.
  EXPECT_TRUE(ctx.Layer().ObjPolylineClosed(h));
  EXPECT_TRUE(ctx.FScreen.SpecimenChanged);
  // A button other than the left one ends the curve, returns to EditMode and asks for one rebuild.
  tool.Press(Qt::MiddleButton, {}, 0, 0);
  EXPECT_EQ(ctx.FScreen.CurrentMode, EditMode);
  EXPECT_EQ(ctx.Rebuilds, 1);
}

}  // namespace
