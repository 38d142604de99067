// The interaction tools on their own: a view, a state of their own and a context that records
// what the tools ask of the window; no main window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "digitize/LandmarkTool.h"
#include "digitize/ObjectLayer.h"
#include "digitize/PaintTool.h"
#include "imaging/ImageView.h"
#include "outline/MeasureTool.h"

namespace {

// The fake context records every mode change, popup, listing line, status and rebuild; of the
// options, only ToggleEditLMmodes is ever reported on, and it follows FToggle.
class TFakeContext : public TToolContext {
 public:
  TFakeContext() {
    // The image is 24-bit RGB so that the paint test can read the red channel, and it expects
    // unpainted pixels to read red 0.
    FView.IEBitmap().Allocate(200, 100, TIEPixelFormat::ie24RGB);
    FView.ImageChanged();
    FScreen.ImageWidth = 200;
    FScreen.ImageHeight = 100;
  }
  TImageView& View() override { return FView; }
  TScreenState& OnScreen() override { return FScreen; }
  TDataSetState& Data() override { return FData; }
  TDisplaySettings& Display() override { return FDisplay; }
  TOutlineSettings& Outlines() override { return FOutlines; }
  bool Option(TToolOption o) const override {
    return o == TToolOption::ToggleEditLMmodes ? FToggle : false;
  }
  void SetMode(Tmode m) override {
    FScreen.CurrentMode = m;
    Modes.push_back(m);
  }
  void SetStatus(const std::string& text) override { Status = text; }
  void AddToListing(const std::string& line) override { Listing.push_back(line); }
  void UpdateObjects() override { ++Rebuilds; }
  void ShowLandmarkCount(int n) override { Count = n; }
  void Popup(TPopupKind kind, const TMenuTarget& target) override {
    Popups.push_back(kind);
    Target = target;
  }

  TImageView FView;
  TScreenState FScreen;
  TDataSetState FData;
  TDisplaySettings FDisplay;
  TOutlineSettings FOutlines;
  bool FToggle = true;
  std::vector<Tmode> Modes;
  std::vector<TPopupKind> Popups;
  TMenuTarget Target;
  std::vector<std::string> Listing;
  std::string Status;
  int Rebuilds = 0;
  int Count = -1;
};

TEST(LandmarkTool, LeftPressesAddLandmarksInsideTheImageOnly) {
  TFakeContext ctx;
  TLandmarkTool tool(ctx);
  ctx.FScreen.CurrentMode = DigitizeLMmode;
  struct TCase {
    int x, y;
    bool added;
  };
  // Coordinates from 0 up to the image width or height, both ends included, add a landmark; 201,
  // 101 and -1 do not.
  const TCase cases[] = {{10, 10, true},   {200, 100, true}, {201, 50, false},
                         {50, 101, false}, {-1, 5, false},   {0, 0, true}};
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const TPressResult r = tool.Press(Qt::LeftButton, {}, c.x, c.y);
    if (c.added) ++n;
    // Every left press returns a tail, but a rebuild is requested only when a landmark was added.
    EXPECT_EQ(r.Rebuild, c.added);
    EXPECT_TRUE(r.Tail);
    EXPECT_EQ(ctx.FScreen.nLM, n);
  }
  EXPECT_EQ(ctx.Count, n);
  EXPECT_TRUE(ctx.FScreen.SpecimenChanged);
  // Every marker has its own label, linked to it.
  int labels = 0;
  for (int k = 0; k < ctx.Layer().ObjectsCount(); ++k) {
    const int h = ctx.Layer().GetObjFromIndex(k);
    if (ctx.Layer().ObjID(h) == idMarker) {
      EXPECT_EQ(ctx.Layer().Obj(LabelOfMarker(ctx.Layer(), h)).Link, h);
    }
    if (ctx.Layer().ObjID(h) == idLabel) ++labels;
  }
  EXPECT_EQ(labels, n);
  // A right press while digitizing switches to EditMode.
  tool.Press(Qt::RightButton, {}, 10, 10);
  EXPECT_EQ(ctx.Modes, (std::vector<Tmode>{EditMode}));
}

TEST(LandmarkTool, RightPressInEditModeOpensTheMenuOfTheSelection) {
  TFakeContext ctx;
  TLandmarkTool tool(ctx);
  ctx.FScreen.CurrentMode = EditMode;
  TVectorLayer& l = ctx.Layer();
  // Empty space: the toggle option starts digitizing; without it nothing happens.
  ctx.FToggle = false;
  // A right press on empty space returns a tail whether or not the option is on.
  EXPECT_TRUE(tool.Press(Qt::RightButton, {}, 5, 5).Tail);
  EXPECT_TRUE(ctx.Modes.empty());
  ctx.FToggle = true;
  tool.Press(Qt::RightButton, {}, 5, 5);
  EXPECT_EQ(ctx.Modes, (std::vector<Tmode>{DigitizeLMmode}));

  ctx.FScreen.CurrentMode = EditMode;
  const int marker = AddLandmarkObjects(l, 50, 50, 3);
  l.AddSelObject(marker);
  // Over a selected marker, the right press opens the edit popup for that marker and returns no
  // tail.
  EXPECT_FALSE(tool.Press(Qt::RightButton, {}, 50, 50).Tail);
  ASSERT_EQ(ctx.Popups.size(), 1u);
  EXPECT_EQ(ctx.Popups[0], TPopupKind::Edit);
  EXPECT_EQ(ctx.Target.Object, marker);

  // A curve: the point nearest the press, and whether it is within the marker size.
  const int curve = AddCurvePolyline(l, {{10, 10}, {20, 10}, {30, 10}}, 12);
  l.UnSelAllObjects();
  l.AddSelObject(curve);
  ctx.FScreen.SpecimenChanged = false;
  // From (21, 11) the nearest curve point is point 2 at (20, 10), at squared distance 2, which
  // counts as near; (25, 40) is 30 pixels away and does not.
  tool.Press(Qt::RightButton, {}, 21, 11);
  EXPECT_EQ(ctx.Target.Object, curve);
  EXPECT_EQ(ctx.Target.NearestPoint, 2);
  EXPECT_TRUE(ctx.Target.PointNear);
  // Right-pressing on a selected curve marks the specimen changed.
  EXPECT_TRUE(ctx.FScreen.SpecimenChanged);
  tool.Press(Qt::RightButton, {}, 25, 40);
  EXPECT_FALSE(ctx.Target.PointNear);

  // A measurement line opens the measurement menu; an angle opens nothing and the tail runs.
  const int line = l.AddNewObject(idMeasureLine);
  l.UnSelAllObjects();
  l.AddSelObject(line);
  tool.Press(Qt::RightButton, {}, 0, 0);
  EXPECT_EQ(ctx.Popups.back(), TPopupKind::Measure);
  const int angle = l.AddNewObject(idAngle);
  l.UnSelAllObjects();
  l.AddSelObject(angle);
  const std::size_t menus = ctx.Popups.size();
  EXPECT_TRUE(tool.Press(Qt::RightButton, {}, 0, 0).Tail);
  EXPECT_EQ(ctx.Popups.size(), menus);
}

TEST(LandmarkTool, TheFirstReleaseOverAnObjectPlacesTheTemplate) {
  TFakeContext ctx;
  TLandmarkTool tool(ctx);
  ctx.FScreen.CurrentMode = EditMode;
  ctx.FData.TemplateActive = true;
  ctx.FScreen.OverObject = 7;
  // In EditMode with a template active, the first release records the object under the pointer;
  // later releases keep it.
  tool.Release(Qt::LeftButton, {}, 0, 0);
  EXPECT_EQ(ctx.FScreen.TemplateFirstObj, 7);
  ctx.FScreen.OverObject = 9;
  tool.Release(Qt::LeftButton, {}, 0, 0);
  EXPECT_EQ(ctx.FScreen.TemplateFirstObj, 7);
}

TEST(MeasureTool, PressesStepThroughTheStagesOfEachMode) {
  struct TStep {
    Tmode From;
    Qt::MouseButton Button;
    Tmode To;
    bool Tail;
  };
  // Each step starts from a fresh context in mode From: a right press steps back or leaves the
  // mode, and in the angle modes it opens the measurement popup without a tail.
  const TStep steps[] = {
      {ScaleMode1, Qt::LeftButton, ScaleMode2, true},
      {ScaleMode2, Qt::RightButton, ScaleMode1, true},
      {ScaleMode1, Qt::RightButton, EditMode, true},
      {MeasureMode1, Qt::LeftButton, MeasureMode2, true},
      {MeasureMode2, Qt::LeftButton, MeasureMode1, true},
      {AngleMode1, Qt::LeftButton, AngleMode2, true},
      {AngleMode2, Qt::LeftButton, AngleMode3, true},
      {AngleMode3, Qt::LeftButton, AngleMode1, true},
      {AngleMode1, Qt::RightButton, AngleMode1, false},  // the measurement menu
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(int(s.From));
    TFakeContext ctx;
    TMeasureTool tool(ctx);
    ctx.FScreen.CurrentMode = s.From;
    EXPECT_EQ(tool.Press(s.Button, {}, 10, 10).Tail, s.Tail);
    EXPECT_EQ(ctx.FScreen.CurrentMode, s.To);
  }
}

TEST(MeasureTool, AMeasurementLineShowsItsLength) {
  TFakeContext ctx;
  TMeasureTool tool(ctx);
  TVectorLayer& l = ctx.Layer();
  const int line = l.AddNewObject(idMeasureLine);
  // A 30 by 40 line has length sqrt(900 + 1600) = 50.
  l.SetObjRect(line, {20, 20, 50, 60});  // 30 by 40
  tool.ObjectMoved(line, 1, 0, 0);
  EXPECT_EQ(l.ObjText(line), " 50 ");
  EXPECT_EQ(l.ObjFontHeight(line), ctx.FDisplay.ObjectLabelSize);
  // Other objects are not relabelled.
  const int curve = l.AddNewObject(idCurve);
  tool.ObjectMoved(curve, 1, 0, 0);
  EXPECT_EQ(l.ObjText(curve), "");
}

TEST(PaintTool, AStrokeIsOneStepAndAJoinedLine) {
  TFakeContext ctx;
  int strokes = 0;
  TPaintTool tool(ctx, [&] { ++strokes; });
  ctx.FDisplay.PaintPenColor = clRed;
  ctx.FDisplay.PaintPenWidth = 2;
  const TIEBitmap& b = ctx.FView.IEBitmap();
  tool.Press(Qt::LeftButton, {}, 10, 50);
  EXPECT_EQ(strokes, 1);
  EXPECT_TRUE(ctx.FScreen.ImageChanged);
  EXPECT_EQ(b.PixelRGB(10, 50).r, 255);
  // One far move paints every pixel between, not just its end.
  tool.Move(Qt::LeftButton, {}, 150, 50);
  for (int x = 10; x <= 150; x += 7) EXPECT_EQ(b.PixelRGB(x, 50).r, 255) << x;
  tool.Release(Qt::LeftButton, {}, 150, 50);
  EXPECT_FALSE(tool.Painting());
  // Moves without the button, or after the release, paint nothing.
  tool.Move(Qt::LeftButton, {}, 150, 90);
  EXPECT_EQ(b.PixelRGB(150, 90).r, 0);
  EXPECT_EQ(strokes, 1);
}

TEST(PaintTool, ARightPressGoesBackToEditMode) {
  TFakeContext ctx;
  int strokes = 0;
  TPaintTool tool(ctx, [&] { ++strokes; });
  ctx.FScreen.CurrentMode = PaintMode;
  tool.Press(Qt::RightButton, {}, 10, 10);
  ASSERT_EQ(ctx.Modes.size(), 1u);
  EXPECT_EQ(ctx.Modes[0], EditMode);
  EXPECT_EQ(strokes, 0);
  EXPECT_FALSE(ctx.FScreen.ImageChanged);
}

TEST(MeasureTool, UnitTextAndLabels) {
  struct TUnitCase {
    double Scale;
    int Units;
    const char* Text;
  };
  // A scale of 1 (to within 5e-7) or 0 gives "pix" whatever the unit index; with another scale,
  // index 0 and the out-of-range 99 both give "Pix".
  const TUnitCase units[] = {{1, 5, "pix"},   {0, 5, "pix"},    {1 + 5e-7, 4, "pix"},
                             {0.05, 5, "mm"}, {0.05, 0, "Pix"}, {0.5, 1, "In"},
                             {2, 7, "nm"},    {0.05, 99, "Pix"}};
  for (const TUnitCase& c : units)
    EXPECT_EQ(LengthUnitText(c.Scale, c.Units), c.Text) << c.Scale << " " << c.Units;
  struct TLabelCase {
    const char* Old;
    const char* Label;
  };
  // A name before the first "=" of the old text is kept; otherwise the label is "M" plus the
  // number.
  const TLabelCase labels[] = {{"", "M3=5.00 mm "},
                               {" 50 ", "M3=5.00 mm "},
                               {"M1=2.00 mm ", "M1=5.00 mm "},
                               {"Leaf=1.00 cm ", "Leaf=5.00 mm "},
                               {"a=b=c", "a=5.00 mm "}};
  for (const TLabelCase& c : labels) EXPECT_EQ(MeasureLabel(c.Old, 3, 5, "mm"), c.Label) << c.Old;
}

TEST(MeasureTool, ReferenceLineFollowsThePointerAndIsReused) {
  TFakeContext ctx;
  TMeasureTool tool(ctx);
  TVectorLayer& l = ctx.Layer();
  ctx.FScreen.CurrentMode = ScaleMode1;
  // The first press makes the reference line with the text "0", and moving the pointer stretches
  // it from (10, 20).
  tool.Press(Qt::LeftButton, {}, 10, 20);
  const int h = tool.ScaleObj();
  ASSERT_GE(h, 0);
  EXPECT_EQ(l.ObjText(h), "0");
  EXPECT_EQ(l.ObjID(h), idMeasureLine);
  tool.Move({}, {}, 40, 60);
  EXPECT_EQ(l.ObjText(h), " 50 ");
  // The second press ends the line at (10, 120), 100 pixels below its start, and returns to
  // ScaleMode1.
  tool.Press(Qt::LeftButton, {}, 10, 120);
  EXPECT_DOUBLE_EQ(tool.ScaleLinePixels(), 100);
  EXPECT_EQ(ctx.FScreen.CurrentMode, ScaleMode1);
  tool.Press(Qt::LeftButton, {}, 0, 0);
  EXPECT_EQ(tool.ScaleObj(), h) << "drawn again, the same line";
  EXPECT_EQ(l.ObjectsCount(), 1);
  // Removing the line deletes its object and resets the handle to -1.
  tool.RemoveScaleLine();
  EXPECT_EQ(tool.ScaleObj(), -1);
  EXPECT_EQ(l.ObjectsCount(), 0);
}

TEST(MeasureTool, LengthsAreScaledNumberedAndZeroLengthIsGivenBack) {
  TFakeContext ctx;
  TMeasureTool tool(ctx);
  std::vector<std::string> shown;
  tool.OnMeasureText = [&](const std::string& t) { shown.push_back(t); };
  TVectorLayer& l = ctx.Layer();
  ctx.FScreen.Scale = 0.05;
  ctx.FScreen.nVariables = 2;
  ctx.FDisplay.Units = 4;
  ctx.FScreen.CurrentMode = MeasureMode1;
  tool.Press(Qt::LeftButton, {}, 0, 0);
  // With two variables already defined, the next measurement is number 3.
  EXPECT_EQ(tool.MeasureNo(), 3);
  tool.Move({}, {}, 60, 80);
  const int h = tool.MeasureObj();
  // (0, 0) to (60, 80) is 100 pixels, and 100 x 0.05 gives 5.00, shown with unit index 4's "cm".
  EXPECT_EQ(l.ObjText(h), "M3=5.00 cm ");
  EXPECT_EQ(ctx.Status, "M3=5.00 cm ");
  tool.Press(Qt::LeftButton, {}, 60, 80);
  EXPECT_EQ(ctx.Modes.back(), MeasureMode1);
  EXPECT_EQ(shown.back(), "M3=5.00 cm ");

  tool.Press(Qt::LeftButton, {}, 30, 30);
  // A measurement that starts and ends on the same point is dropped: its number is given back and
  // its object removed, leaving only the first line.
  tool.Press(Qt::LeftButton, {}, 30, 30);
  EXPECT_EQ(tool.MeasureNo(), 2);
  EXPECT_EQ(tool.MeasureObj(), -1);
  EXPECT_EQ(ctx.Status, "0");
  EXPECT_EQ(l.ObjectsCount(), 1);
}

TEST(MeasureTool, ACompletedAngleIsLabelledWithItsNumber) {
  TFakeContext ctx;
  TMeasureTool tool(ctx);
  TVectorLayer& l = ctx.Layer();
  ctx.FScreen.nVariables = 4;
  ctx.FScreen.CurrentMode = AngleMode1;
  tool.Press(Qt::LeftButton, {}, 0, 0);
  // The first press sets the template object's kind to idAngle.
  EXPECT_EQ(l.ObjID(TVectorLayer::kTemplate), idAngle);
  const int a = l.AddNewObject(idAngle);
  l.SetObjAnglePoints(a, {0, 0}, {10, 0}, {10, 10});
  tool.ObjectCreated(a);
  // With four variables the angle is number 5; the arms from (10, 0) to (0, 0) and to (10, 10)
  // meet at 90 degrees.
  EXPECT_EQ(l.ObjText(a), "A5=90.00°");
  // Lines the view puts are not angles.
  const int line = l.AddNewObject(idMeasureLine);
  tool.ObjectCreated(line);
  EXPECT_EQ(l.ObjText(line), "");
}

}  // namespace
