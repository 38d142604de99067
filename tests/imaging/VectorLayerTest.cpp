/*
 * Exercises the vector layer that holds drawn objects on an image. Objects are reached by integer
 * handles, and handle -1 is a template whose settings each AddNewObject copies. The tests cover
 * handle lifetime, stacking order, selection, user data, hit testing with a zoom-dependent
 * tolerance, polyline and angle geometry, change callbacks, and the row band that visible objects
 * reach. Each test builds its own TVectorLayer, so no state carries between tests.
 */
#include <gtest/gtest.h>

#include "common/ParamNames.h"
#include "imaging/VectorLayer.h"

namespace {

// Shapes the template and then adds from it, so the new object gets ID 0 and the given box. A
// width of 2r+1 centres the box on the pixel: for r = 3 at x = 50 it spans left 47, width 7,
// pixels 47..53, with its edge at 54.
int AddEllipse(TVectorLayer& L, int x, int y, int r) {
  L.SetObjKind(-1, TIEVObjectKind::iekELLIPSE);
  L.SetObjLeft(-1, x - r);
  L.SetObjTop(-1, y - r);
  L.SetObjWidth(-1, 2 * r + 1);
  L.SetObjHeight(-1, 2 * r + 1);
  return L.AddNewObject(0);
}

// Lists handles by stacking index, so element 0 is the object drawn first, at the back.
std::vector<int> Order(const TVectorLayer& L) {
  std::vector<int> v;
  for (int i = 0; i < L.ObjectsCount(); ++i) v.push_back(L.GetObjFromIndex(i));
  return v;
}

}  // namespace

TEST(VectorLayer, HandlesAreConsecutiveAndSurviveRemovals) {
  TVectorLayer L;
  // Handles start wherever the layer chooses but rise by one per added object.
  const int a = L.AddNewObject(0), b = L.AddNewObject(0), c = L.AddNewObject(0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  L.SetObjID(c, 7);
  L.RemoveObject(b);
  EXPECT_EQ(L.ObjectsCount(), 2);
  EXPECT_EQ(L.ObjID(c), 7);
  EXPECT_FALSE(L.IsObject(b));
  // A handle that no longer exists makes the getters throw rather than return a default.
  EXPECT_THROW(L.ObjID(b), std::out_of_range);
  // A removed handle is never reused.
  const int d = L.AddNewObject(0);
  EXPECT_EQ(d, c + 1);
  // The stacking order keeps the survivors in the order they were added, and d goes on top.
  EXPECT_EQ(Order(L), (std::vector<int>{a, c, d}));
  L.RemoveObject(12345);  // unknown: ignored
  EXPECT_EQ(L.ObjectsCount(), 3);
}

TEST(VectorLayer, TemplateAtMinusOneShapesTheNextObject) {
  TVectorLayer L;
  L.SetObjKind(-1, TIEVObjectKind::iekTEXT);
  L.SetObjID(-1, 2);
  L.SetObjText(-1, "7 ");
  L.SetObjTextAutoSize(-1, true);
  L.SetObjPenColor(-1, IERGB(1, 2, 3));
  L.SetObjFontStyles(-1, fsBold);
  L.SetObjLeft(-1, 10);
  const int h = L.AddNewObject(6);
  EXPECT_EQ(L.ObjKind(h), TIEVObjectKind::iekTEXT);
  // The ID is the caller's, never the template's: a line drawn after a label is no label.
  EXPECT_EQ(L.ObjID(h), 6);
  EXPECT_EQ(L.ObjText(h), "7 ");
  EXPECT_TRUE(L.ObjTextAutoSize(h));
  EXPECT_EQ(L.ObjPenColor(h), IERGB(1, 2, 3));
  EXPECT_EQ(IERed(L.ObjPenColor(h)), 1);
  EXPECT_EQ(IEBlue(L.ObjPenColor(h)), 3);
  EXPECT_EQ(L.ObjFontStyles(h), fsBold);
  EXPECT_EQ(L.ObjLeft(h), 10);
  // Changing the object leaves the template alone, and the template keeps its values.
  L.SetObjText(h, "x");
  EXPECT_EQ(L.ObjText(-1), "7 ");
  EXPECT_EQ(L.ObjText(L.AddNewObject(0)), "7 ");
  EXPECT_EQ(L.ObjectsCount(), 2);
}

TEST(VectorLayer, SetObjBackToMovesJustBehindTheReference) {
  TVectorLayer L;
  std::vector<int> h;
  for (int i = 0; i < 5; ++i) h.push_back(L.AddNewObject(0));
  // The landmark insertion: a new marker and label go behind marker h[2].
  const int m = L.AddNewObject(0), lab = L.AddNewObject(0);
  // Each SetObjBackTo places the object directly behind h[2], so lab, moved second, lands between
  // m and h[2].
  L.SetObjBackTo(m, h[2]);
  L.SetObjBackTo(lab, h[2]);
  EXPECT_EQ(Order(L), (std::vector<int>{h[0], h[1], m, lab, h[2], h[3], h[4]}));
  // Moving h[4] behind h[0] puts it at index 0 and pushes h[0] to index 1.
  L.SetObjBackTo(h[4], h[0]);
  EXPECT_EQ(L.GetObjFromIndex(0), h[4]);
  EXPECT_EQ(L.IndexOfObj(h[0]), 1);
  L.BringToFront(h[4]);
  EXPECT_EQ(L.GetObjFromIndex(L.ObjectsCount() - 1), h[4]);
  // With seven objects the valid indices are 0..6, so 7 throws.
  EXPECT_THROW(L.GetObjFromIndex(7), std::out_of_range);
}

TEST(VectorLayer, UserDataIsNilUntilSet) {
  TVectorLayer L;
  const int h = L.AddNewObject(0);
  EXPECT_EQ(L.ObjUserData(h), nullptr);
  L.SetObjUserData(h, std::vector<std::uint8_t>(8));
  ASSERT_NE(L.ObjUserData(h), nullptr);
  EXPECT_EQ(L.ObjUserData(h)->size(), 8u);
  L.ClearObjUserData(h);
  EXPECT_EQ(L.ObjUserData(h), nullptr);
}

TEST(VectorLayer, SelectionKeepsOrderAndDropsRemovedObjects) {
  TVectorLayer L;
  const int a = L.AddNewObject(0), b = L.AddNewObject(0), c = L.AddNewObject(0);
  L.AddSelObject(c);
  L.AddSelObject(a);
  // Selecting a handle twice leaves one entry. The list keeps selection order, c before a.
  L.AddSelObject(a);
  ASSERT_EQ(L.SelObjectsCount(), 2);
  EXPECT_EQ(L.SelObjects(0), c);
  EXPECT_EQ(L.SelObjects(1), a);
  EXPECT_TRUE(L.IsSelObject(a));
  EXPECT_FALSE(L.IsSelObject(b));
  // Removing an object also drops it from the selection.
  L.RemoveObject(c);
  ASSERT_EQ(L.SelObjectsCount(), 1);
  EXPECT_EQ(L.SelObjects(0), a);
  L.UnSelObject(a);
  EXPECT_EQ(L.SelObjectsCount(), 0);
  // SelAllObjects selects both remaining objects, a and b.
  L.SelAllObjects();
  EXPECT_EQ(L.SelObjectsCount(), 2);
  L.UnSelAllObjects();
  EXPECT_EQ(L.SelObjectsCount(), 0);
}

// One hit-test case: zoom, reach in window pixels, query point in bitmap pixels, and whether the
// ellipse is expected to be found.
struct THitCase {
  double Zoom;
  int MaxDistance;
  double X, Y;
  bool Hit;
};

class EllipseHit : public ::testing::TestWithParam<THitCase> {};

TEST_P(EllipseHit, ToleranceIsInWindowPixels) {
  TVectorLayer L;
  // Marker of radius 3 at pixel (50, 50): covers 47..53, centre at 50.5.
  const int h = AddEllipse(L, 50, 50, 3);
  L.SetObjPenWidth(h, 1);
  const auto& c = GetParam();
  // FindObjectAt returns the handle of the object hit, so the test compares that with h.
  EXPECT_EQ(L.FindObjectAt(c.X, c.Y, c.Zoom, c.MaxDistance) == h, c.Hit)
      << "zoom " << c.Zoom << " at " << c.X << "," << c.Y;
}

// Edge of the ellipse at x = 54; tolerance = (maxDistance + 0.5) / zoom bitmap pixels.
INSTANTIATE_TEST_SUITE_P(
    VectorLayer, EllipseHit,
    ::testing::Values(THitCase{1, 0, 50.5, 50.5, true}, THitCase{1, 3, 57.0, 50.5, true},
                      THitCase{1, 3, 58.0, 50.5, false}, THitCase{4, 3, 54.8, 50.5, true},
                      THitCase{4, 3, 55.0, 50.5, false}, THitCase{0.25, 3, 67.0, 50.5, true},
                      THitCase{0.25, 3, 69.0, 50.5, false}),
    [](const auto& info) {
      // Builds a readable test name from the case fields.
      const THitCase& c = info.param;
      return "Zoom" + ParamName(c.Zoom) + "_Reach" + ParamName(c.MaxDistance) + "_X" +
             ParamName(c.X) + (c.Hit ? "_Hit" : "_Miss");
    });

TEST(VectorLayer, HitTestingTakesTheFrontMostVisibleSelectableObject) {
  TVectorLayer L;
  // The later-added ellipse is in front. At x = 21 both ellipses overlap, and the front one wins.
  const int back = AddEllipse(L, 20, 20, 5);
  const int front = AddEllipse(L, 22, 20, 5);
  EXPECT_EQ(L.FindObjectAt(21, 20, 1, 1), front);
  // Leaving out ievsVisible hides the object from hit testing, so the query falls through to the
  // one behind.
  L.SetObjStyle(front, ievsSelectable | ievsMoveable);  // hidden
  EXPECT_EQ(L.FindObjectAt(21, 20, 1, 1), back);
  L.SetObjStyle(back, ievsVisible);  // not selectable
  // With the only visible object not selectable, nothing is found and the result is -1.
  EXPECT_EQ(L.FindObjectAt(21, 20, 1, 1), -1);
  EXPECT_EQ(L.FindObjectAt(100, 100, 1, 1), -1);
}

TEST(VectorLayer, LinesAndPolylinesHitNearTheirSegments) {
  TVectorLayer L;
  L.SetObjKind(-1, TIEVObjectKind::iekLINE);
  L.SetObjLeft(-1, 0);
  L.SetObjTop(-1, 0);
  L.SetObjWidth(-1, 100);
  L.SetObjHeight(-1, 0);
  const int line = L.AddNewObject(0);
  // The line lies along y = 0. At zoom 1 with reach 2 the tolerance is 2.5 pixels, so y = 2 hits
  // and y = 4 misses.
  EXPECT_EQ(L.FindObjectAt(50, 2, 1, 2), line);
  EXPECT_EQ(L.FindObjectAt(50, 4, 1, 2), -1);
  L.SetObjKind(-1, TIEVObjectKind::iekPOLYLINE);
  // The template keeps the line's box, but the points set next replace the polyline's geometry.
  const int poly = L.AddNewObject(0);
  L.SetObjPolylinePoints(poly, {{200, 200}, {210, 200}, {210, 210}, {200, 210}});
  EXPECT_EQ(L.FindObjectAt(205.5, 200.5, 1, 1), poly);
  // The point (200.5, 205.5) lies only near the segment from (200, 210) back to (200, 200), which
  // exists only once the polyline is closed.
  EXPECT_EQ(L.FindObjectAt(200.5, 205.5, 1, 1), -1);  // open: no closing segment
  L.SetObjPolylineClosed(poly, true);
  EXPECT_EQ(L.FindObjectAt(200.5, 205.5, 1, 1), poly);
  EXPECT_EQ(L.FindObjectAt(205.5, 205.5, 1, 1), -1);  // clear brush: inside is empty
  L.SetObjBrushStyle(poly, TIEBrushStyle::bsSolid);
  EXPECT_EQ(L.FindObjectAt(205.5, 205.5, 1, 1), poly);
  // The point is nearest vertex (210, 210), and the index is 0-based, so the result is 2. The
  // square's centre is not near any vertex.
  EXPECT_EQ(L.FindPolylinePointAt(poly, 210.5, 210.5, 1, 2), 2);
  EXPECT_EQ(L.FindPolylinePointAt(poly, 205.5, 205.5, 1, 2), -1);
}

TEST(VectorLayer, AreaAndLengthOfTheSquare) {
  TVectorLayer L;
  L.SetObjKind(-1, TIEVObjectKind::iekPOLYLINE);
  const int h = L.AddNewObject(0);
  L.SetObjPolylinePoints(h, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The open square already gives area 100, so the area is taken over the polygon the points
  // enclose.
  EXPECT_DOUBLE_EQ(L.GetPolylineArea(h), 100.0);
  // The test expects 30, the sum of the three segments between listed points, both open and
  // closed.
  EXPECT_DOUBLE_EQ(L.GetPolylineLen(h), 30.0);
  L.SetObjPolylineClosed(h, true);
  EXPECT_DOUBLE_EQ(L.GetPolylineArea(h), 100.0);
  EXPECT_DOUBLE_EQ(L.GetPolylineLen(h), 30.0);
  // Clockwise order gives the same area.
  L.SetObjPolylinePoints(h, {{0, 10}, {10, 10}, {10, 0}, {0, 0}});
  EXPECT_DOUBLE_EQ(L.GetPolylineArea(h), 100.0);
}

TEST(VectorLayer, AngleValueAtTheVertex) {
  TVectorLayer L;
  L.SetObjKind(-1, TIEVObjectKind::iekANGLE);
  const int h = L.AddNewObject(0);
  // The arguments are the first arm's end, the vertex, then the second arm's end. The value is in
  // degrees.
  L.SetObjAnglePoints(h, {10, 0}, {0, 0}, {0, 10});
  EXPECT_NEAR(L.GetAngleValue(h), 90.0, 1e-9);
  L.SetObjAnglePoints(h, {10, 0}, {0, 0}, {10, 10});
  EXPECT_NEAR(L.GetAngleValue(h), 45.0, 1e-9);
  L.SetObjAnglePoints(h, {10, 0}, {0, 0}, {-10, 0});
  EXPECT_NEAR(L.GetAngleValue(h), 180.0, 1e-9);
  // A zero-length arm gives 0 rather than a failure.
  L.SetObjAnglePoints(h, {0, 0}, {0, 0}, {5, 5});
  EXPECT_EQ(L.GetAngleValue(h), 0.0);
  // The template is an angle too (handle -1).
  EXPECT_EQ(L.GetAngleValue(-1), 0.0);
}

TEST(VectorLayer, PolylineGeometryFollowsItsPoints) {
  TVectorLayer L;
  L.SetObjKind(-1, TIEVObjectKind::iekPOLYLINE);
  const int h = L.AddNewObject(0);
  L.SetObjPolylinePoints(h, {{5, 7}, {15, 27}});
  // The rectangle is left, top, right, bottom, spanning the points.
  EXPECT_EQ(L.ObjRect(h), (TIEObjRect{5, 7, 15, 27}));
  // Setting left to 0 shifts every point by -5, so (15, 27) becomes (10, 27).
  L.SetObjLeft(h, 0);
  EXPECT_EQ(L.ObjPolylinePoint(h, 1), (TIEPoint{10, 27}));
  // Doubling the width from 10 to 20 scales x about the left edge: 10 becomes 20.
  L.SetObjWidth(h, 20);
  EXPECT_EQ(L.ObjPolylinePoint(h, 1), (TIEPoint{20, 27}));
  L.MoveObj(h, 1, 1);
  // MoveObj shifts by (1, 1), so point 0 goes from (0, 7) to (1, 8). Point indices are 0-based, so
  // index 2 of two points throws.
  EXPECT_EQ(L.ObjPolylinePoint(h, 0), (TIEPoint{1, 8}));
  EXPECT_THROW(L.ObjPolylinePoint(h, 2), std::out_of_range);
}

TEST(VectorLayer, ChangesAreReported) {
  TVectorLayer L;
  int n = 0;
  L.SetOnChange([&] { ++n; });
  const int h = L.AddNewObject(0);
  L.SetObjLeft(h, 3);
  L.AddSelObject(h);
  L.RemoveObject(h);
  // Each of the four calls fires the callback once. Removing a selected object still counts once.
  EXPECT_EQ(n, 4);
}

TEST(VectorLayer, RowReachDoesNotGrowWithTheNumberOfObjects) {
  TVectorLayer L;
  const auto [noTop, noBottom] = L.VisibleRowReach();
  // With nothing visible the pair is empty, top not below bottom.
  EXPECT_GE(noTop, noBottom);  // nothing visible: empty
  L.SetObjFontHeight(-1, 10);
  // The template's font height of 10 is copied into each ellipse. The test expects a margin of 40
  // rows beyond the ellipse's rows 495 up to edge 506.
  AddEllipse(L, 100, 500, 5);  // rows 495 .. 506
  const auto one = L.VisibleRowReach();
  EXPECT_DOUBLE_EQ(one.first, 495 - 40);
  EXPECT_DOUBLE_EQ(one.second, 506 + 40);
  for (int i = 0; i < 50; ++i) AddEllipse(L, 100 + i, 500, 5);
  // Fifty more ellipses in the same rows leave the reach unchanged rather than widening it per
  // object.
  EXPECT_EQ(L.VisibleRowReach(), one);
  // A hidden object adds nothing.
  const int hidden = AddEllipse(L, 100, 900, 5);
  L.SetObjStyle(hidden, L.ObjStyle(hidden) & ~ievsVisible);
  EXPECT_EQ(L.VisibleRowReach(), one);
}
