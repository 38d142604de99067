/*
 * Tests the annotation transforms: flips, crops and affine maps applied to markers, labels, curves
 * and outlines, and the check that warns before a change. CheckAdjustAnnotations reports the
 * Cannot and Outside flags and the message shown to the user. AdjustAnnotations then rewrites the
 * objects in place. MapOutline and OutlineFollows do the same for outlines. A TTransformFrame
 * carries the old width and height, for crops the kept rectangle, and for Affine a 2 x 3 matrix
 * with the new size. Markers are judged and clamped by their centre, curve points one by one, and
 * labels by their box.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "digitize/core/Transforms.h"
#include "model/Errors.h"
#include "model/Outline.h"
#include "outline/core/OutlineConvert.h"

namespace {

// A landmark marker of size 5 centred on (cx, cy): top-left (cx - 2, cy - 2).
TAnnotationObject Marker(int cx, int cy) {
  // With Width 5, Width / 2 is 2, so CentreX and CentreY give back exactly cx and cy, which every
  // centre check below relies on.
  return {1, cx - 2, cy - 2, 5, 5, {}};
}
int CentreX(const TAnnotationObject& o) {
  return o.Left + o.Width / 2;
}
int CentreY(const TAnnotationObject& o) {
  return o.Top + o.Height / 2;
}
TAnnotationObject Curve(std::vector<Ticoords> p) {
  // No box here: only Points matter, and each point is moved on its own.
  return {3, 0, 0, 0, 0, std::move(p)};
}

TEST(Transforms, KindsByName) {
  EXPECT_EQ(ParseTransformKind("vertical"), TTransformKind::Vertical);
  EXPECT_EQ(ParseTransformKind("horizontal"), TTransformKind::Horizontal);
  EXPECT_EQ(ParseTransformKind("crop"), TTransformKind::Crop);
  EXPECT_THROW(ParseTransformKind("rotate"), ElmkException);
}

TEST(Transforms, VerticalFlipMovesMarkersAndCurvePoints) {
  const TTransformFrame f{200, 100};
  std::vector<TAnnotationObject> objs = {Marker(50, 10), Curve({{30, 10}, {31, 99}})};
  AdjustAnnotations(TTransformKind::Vertical, f, objs);
  EXPECT_EQ(CentreX(objs[0]), 50);
  EXPECT_EQ(CentreY(objs[0]), 89);                                        // H - 1 - c
  EXPECT_EQ(objs[1].Points, (std::vector<Ticoords>{{30, 90}, {31, 1}}));  // H - y
}

TEST(Transforms, FlipsTwiceRestore) {
  const TTransformFrame f{200, 100};
  const std::vector<TAnnotationObject> before = {Marker(50, 10),
                                                 Marker(150, 70),
                                                 {2, 53, 5, 20, 12, {}},
                                                 Curve({{30, 10}, {31, 60}}),
                                                 {4, 0, 0, 0, 0, {{10, 10}, {20, 30}}}};
  for (TTransformKind k : {TTransformKind::Vertical, TTransformKind::Horizontal}) {
    std::vector<TAnnotationObject> objs = before;
    AdjustAnnotations(k, f, objs);
    // Makes sure the first flip moved something, so the restore check below cannot pass with a
    // transform that does nothing.
    EXPECT_NE(objs[0].Left + objs[0].Top, before[0].Left + before[0].Top);
    AdjustAnnotations(k, f, objs);
    for (std::size_t i = 0; i < objs.size(); ++i) {
      EXPECT_EQ(objs[i].Left, before[i].Left) << i;
      EXPECT_EQ(objs[i].Top, before[i].Top) << i;
      EXPECT_EQ(objs[i].Points, before[i].Points) << i;
    }
  }
}

TEST(Transforms, CropExampleWithItsWarning) {
  // The crop keeps (20, 30) to (120, 80), giving an image 100 wide and 50 high; positions lose 20
  // in x and 30 in y.
  const TTransformFrame f{300, 200, 20, 30, 120, 80};
  std::vector<TAnnotationObject> objs = {Marker(50, 40), Marker(150, 40)};
  const TAdjustCheck c = CheckAdjustAnnotations(TTransformKind::Crop, f, objs);
  EXPECT_FALSE(c.Cannot);
  EXPECT_TRUE(c.Outside);
  // The out-of-bounds text begins with a space so it can follow the cannot-adjust text; when it
  // stands alone it keeps that leading space.
  EXPECT_EQ(c.Message, " Some adjusted objects are out of bounds.Continue anyway?");
  AdjustAnnotations(TTransformKind::Crop, f, objs);
  EXPECT_EQ(CentreX(objs[0]), 30);
  EXPECT_EQ(CentreY(objs[0]), 10);
  EXPECT_EQ(CentreX(objs[1]), 99);  // pulled to the last column of the 100-wide image
  EXPECT_EQ(CentreY(objs[1]), 10);
}

TEST(Transforms, CropClampsCurvePoints) {
  const TTransformFrame f{300, 200, 20, 30, 120, 80};
  std::vector<TAnnotationObject> objs = {Curve({{10, 10}, {50, 40}, {200, 150}})};
  EXPECT_TRUE(CheckAdjustAnnotations(TTransformKind::Crop, f, objs).Outside);
  AdjustAnnotations(TTransformKind::Crop, f, objs);
  // Point (10, 10) becomes (-10, -20) and is clamped to (0, 0); point (200, 150) becomes (180,
  // 120) and is clamped to the last column and row, (99, 49).
  EXPECT_EQ(objs[0].Points, (std::vector<Ticoords>{{0, 0}, {30, 10}, {99, 49}}));
}

TEST(Transforms, OutlinesInOtherFormsCannotBeAdjusted) {
  const TTransformFrame f{300, 200, 20, 30, 120, 80};
  // Kinds 5, 9 and 10, built without the trailing flag, are reported as Cannot, while the marker
  // inside the crop raises no Outside.
  for (int id : {5, 9, 10}) {
    const std::vector<TAnnotationObject> objs = {Marker(50, 40), {id, 0, 0, 0, 0, {{0, 0}}}};
    const TAdjustCheck c = CheckAdjustAnnotations(TTransformKind::Crop, f, objs);
    EXPECT_TRUE(c.Cannot);
    EXPECT_FALSE(c.Outside);
    EXPECT_EQ(c.Message, "Some objects cannot be adjusted.Continue anyway?");
  }
  std::vector<TAnnotationObject> both = {Marker(150, 40), {5, 0, 0, 0, 0, {{400, 400}}}};
  // With both flags set, the cannot-adjust text comes first, and one question ends the message.
  EXPECT_EQ(CheckAdjustAnnotations(TTransformKind::Crop, f, both).Message,
            "Some objects cannot be adjusted. Some adjusted objects are out of bounds."
            "Continue anyway?");
  AdjustAnnotations(TTransformKind::Crop, f, both);
  // Objects that cannot be adjusted are left as they were, even at (400, 400), far off the new
  // image.
  EXPECT_EQ(both[1].Points, (std::vector<Ticoords>{{400, 400}}));  // not moved
}

TEST(Transforms, CropKeepingEverythingInsideAsksNothing) {
  const TTransformFrame f{300, 200, 20, 30, 120, 80};
  const std::vector<TAnnotationObject> objs = {
      Marker(50, 40), Curve({{20, 30}, {120, 80}}), {6, 0, 0, 0, 0, {{999, 999}}}};
  const TAdjustCheck c = CheckAdjustAnnotations(TTransformKind::Crop, f, objs);
  EXPECT_TRUE(c.Message.empty());
  EXPECT_FALSE(c.Outside);
}

TEST(Transforms, OnlyACentreLeavingTheImageIsOutOfBounds) {
  const TTransformFrame f{300, 200, 20, 30, 120, 80};
  // Box over the edge, centre inside; a label sticking out above the image.
  const std::vector<TAnnotationObject> inside = {
      Marker(21, 31), Marker(119, 79), {2, 25, 20, 20, 12, {}}};
  EXPECT_EQ(CheckAdjustAnnotations(TTransformKind::Crop, f, inside).Message, "");
  // After the crop these centres are at x -1, x 100 and y 50, each just off the 100 x 50 image.
  for (const TAnnotationObject& out : {Marker(19, 40), Marker(120, 40), Marker(50, 80)})
    EXPECT_TRUE(CheckAdjustAnnotations(TTransformKind::Crop, f, {out}).Outside) << out.Left;
}

TEST(Transforms, MarkerNearTheEdgeKeepsItsCentre) {
  // Centre at column 1 after the crop: the top-left corner is at -1, the centre stays.
  const TTransformFrame f{300, 200, 20, 30, 120, 80};
  std::vector<TAnnotationObject> objs = {Marker(21, 31), Marker(5, 40), {2, 10, 35, 20, 12, {}}};
  AdjustAnnotations(TTransformKind::Crop, f, objs);
  EXPECT_EQ(CentreX(objs[0]), 1);
  EXPECT_EQ(CentreY(objs[0]), 1);
  // Marker(5, 40) maps to x -15.
  EXPECT_EQ(CentreX(objs[1]), 0);  // outside: pulled to the first column
  EXPECT_EQ(objs[2].Left, 0);      // labels keep their box on the image
  EXPECT_EQ(objs[2].Top, 5);
}

// A chain around an L-shaped block of cells, counter-clockwise from (x, y), y up.
TOutline LChain(int x, int y) {
  TOutline o(100, x, y, OutlineChain, 0, 0);
  for (int c : {0, 0, 0, 2, 4, 4, 2, 2, 4, 6, 6, 6}) o.add(static_cast<std::uint8_t>(c));
  return o;
}

std::vector<Ticoords> Sorted(std::vector<Ticoords> p) {
  // Orders by x, then by y, so that chains holding the same points compare equal whatever their
  // start and direction.
  std::sort(p.begin(), p.end(),
            [](Ticoords a, Ticoords b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return p;
}

double ShoelaceArea(const std::vector<Ticoords>& p) {
  // Sums cross products of consecutive points only, with no term from the last point back to the
  // first. The sign follows the direction of travel, so a mirrored chain gives the negated value.
  double s = 0;
  for (std::size_t k = 0; k + 1 < p.size(); ++k)
    s += double(p[k].x) * p[k + 1].y - double(p[k + 1].x) * p[k].y;
  return s / 2;
}

TEST(TransformsOutlines, ChainFlipsLandOnTheMirroredCells) {
  // These mirrors use W - 1 and H - 1, as markers do: x 5 goes to 34 in a 40-wide image, and y 7
  // goes to 22 in a 30-high one.
  const TTransformFrame f{40, 30};
  struct TRow {
    TTransformKind Kind;
    Ticoords (*Mirror)(Ticoords);
  };
  const TRow rows[] = {
      {TTransformKind::Horizontal,
       [](Ticoords p) {
         return Ticoords{39 - p.x, p.y};
       }},
      {TTransformKind::Vertical,
       [](Ticoords p) {
         return Ticoords{p.x, 29 - p.y};
       }},
  };
  for (const TRow& row : rows) {
    const TOutline before = LChain(5, 7);
    TOutline o = LChain(5, 7);
    ASSERT_TRUE(MapOutline(row.Kind, f, o));
    EXPECT_EQ((Ticoords{o.x1(), o.y1()}), row.Mirror({5, 7}));
    // A mirror reverses the direction of travel, so the counter-clockwise chain comes out
    // clockwise.
    EXPECT_TRUE(o.clockwise());
    std::vector<Ticoords> mirrored;
    for (Ticoords p : ChainPoints(before)) mirrored.push_back(row.Mirror(p));
    const std::vector<Ticoords> after = ChainPoints(o);
    EXPECT_EQ(Sorted(after), Sorted(mirrored));
    EXPECT_DOUBLE_EQ(ShoelaceArea(after), -ShoelaceArea(ChainPoints(before)));
    // Mapping a second time restores the exact point list, start included, and the original
    // direction.
    ASSERT_TRUE(MapOutline(row.Kind, f, o));
    EXPECT_EQ(ChainPoints(o), ChainPoints(before));
    EXPECT_FALSE(o.clockwise());
  }
}

TEST(TransformsOutlines, RadiiKeepTheirValuesAroundTheMappedCentroid) {
  const int W = 40, H = 30;
  for (TOutlineKind kind : {OutlineRadii, OutlineRadiiXY}) {
    // The centroid is at (10.25, 10.25); after a horizontal flip in a 40-wide image it must be at
    // 39 - 10.25 = 28.75.
    TOutline o(4, 12, 10, kind, 10.25, 10.25);
    for (std::uint32_t i = 1; i <= 4; ++i) {
      if (kind == OutlineRadii)
        o.putri(i, 2.0 + i);
      else {
        o.putRij(i, 1, 10 + int(i));
        o.putRij(i, 2, 10 + 2 * int(i));
      }
    }
    const std::vector<Ticoords> drawn = OutlineObjectPoints(o, H).Points;
    ASSERT_TRUE(MapOutline(TTransformKind::Horizontal, {W, H}, o));
    EXPECT_DOUBLE_EQ(o.xBar(), W - 1 - 10.25);
    EXPECT_DOUBLE_EQ(o.yBar(), 10.25);
    EXPECT_TRUE(o.clockwise());
    if (kind == OutlineRadii) {
      // Radius 3 was 2 + 3 = 5, and it keeps that value around the mirrored centroid.
      EXPECT_DOUBLE_EQ(o.getri(3), 5.0);
    }
    const std::vector<Ticoords> now = OutlineObjectPoints(o, H).Points;
    ASSERT_EQ(now.size(), drawn.size());
    for (std::size_t k = 0; k < now.size(); ++k) {
      // A redrawn x may differ from the mirrored drawing by one column, but y must not change.
      EXPECT_NEAR(now[k].x, W - 1 - drawn[k].x, 1) << k;
      EXPECT_EQ(now[k].y, drawn[k].y) << k;
    }
  }
}

TEST(TransformsOutlines, CropsAndTranslationsMoveOutlinesOnTheScreen) {
  const int H = 100;
  // The crop keeps (3, 10) to (60, 70), a 57 x 60 image. The affine frame below is the same move,
  // written as a (-3, -10) translation with the same new size.
  const TTransformFrame crop{200, H, 3, 10, 60, 70};
  TTransformFrame shift{200, H};
  shift.A[0][2] = -3;
  shift.A[1][2] = -10;
  shift.NewWidth = 57;
  shift.NewHeight = 60;
  for (const auto& [kind, f] :
       {std::pair{TTransformKind::Crop, crop}, std::pair{TTransformKind::Affine, shift}}) {
    TOutline o = LChain(5, 40);
    const std::vector<Ticoords> drawn = OutlineObjectPoints(o, H).Points;
    // OutlineFollows must accept the drawn points before MapOutline is asked to move the chain.
    ASSERT_TRUE(OutlineFollows(kind, f, drawn));
    ASSERT_TRUE(MapOutline(kind, f, o));
    // Drawn with the new height 60, each point must sit 3 left of and 10 above where it was on
    // screen.
    const std::vector<Ticoords> now = OutlineObjectPoints(o, 60).Points;
    for (std::size_t k = 0; k < now.size(); ++k)
      EXPECT_EQ(now[k], (Ticoords{drawn[k].x - 3, drawn[k].y - 10})) << k;
  }
}

TEST(TransformsOutlines, TheCheckAsksOnlyWhereAnOutlineCannotFollow) {
  const TTransformFrame f{300, 200, 20, 30, 120, 80};
  // These objects share kind 5 with the flag set, so whether each may be adjusted depends on its
  // points.
  TAnnotationObject inside{5, 0, 0, 0, 0, {{30, 40}, {40, 50}}, true};
  TAnnotationObject cut{5, 0, 0, 0, 0, {{30, 40}, {140, 50}}, true};
  TAnnotationObject unknown{9, 0, 0, 0, 0, {{30, 40}}, false};
  EXPECT_EQ(CheckAdjustAnnotations(TTransformKind::Crop, f, {inside}).Message, "");
  // Point x 140 is past the crop's right edge at 120, so this chain is reported as Cannot rather
  // than Outside.
  EXPECT_EQ(CheckAdjustAnnotations(TTransformKind::Crop, f, {cut}).Message,
            "Some objects cannot be adjusted.Continue anyway?");
  EXPECT_TRUE(CheckAdjustAnnotations(TTransformKind::Crop, f, {unknown}).Cannot);
  // A flip keeps every point on the image, so the same chain raises nothing.
  EXPECT_EQ(CheckAdjustAnnotations(TTransformKind::Horizontal, f, {cut}).Message, "");
}

TEST(TransformsOutlines, RotationsMoveMarkersAndCurvesButNotChains) {
  // A quarter turn of a 100 x 50 image: (x, y) goes to (49 - y, x) of a 50 x 100 image.
  TTransformFrame f{100, 50};
  // The matrix rows give x' = -y + 49 and y' = x; they are copied row by row into f.A.
  const double a[2][3] = {{0, -1, 49}, {1, 0, 0}};
  std::copy(&a[0][0], &a[0][0] + 6, &f.A[0][0]);
  f.NewWidth = 50;
  f.NewHeight = 100;
  std::vector<TAnnotationObject> objs = {
      Marker(10, 20), Curve({{0, 0}, {99, 49}}), {5, 0, 0, 0, 0, {{10, 10}}, true}};
  const TAdjustCheck c = CheckAdjustAnnotations(TTransformKind::Affine, f, objs);
  EXPECT_TRUE(c.Cannot);
  EXPECT_FALSE(c.Outside);
  AdjustAnnotations(TTransformKind::Affine, f, objs);
  // Marker(10, 20) maps to x' = 49 - 20 = 29 and y' = 10.
  EXPECT_EQ(CentreX(objs[0]), 29);
  EXPECT_EQ(CentreY(objs[0]), 10);
  EXPECT_EQ(objs[1].Points, (std::vector<Ticoords>{{49, 0}, {0, 99}}));
  TOutline o = LChain(5, 5);
  // Chains refuse this map: MapOutline returns false and leaves the chain where it was.
  EXPECT_FALSE(MapOutline(TTransformKind::Affine, f, o));
  EXPECT_EQ(o.x1(), 5);
  // A marker the map puts off the new image is reported and pulled onto it.
  std::vector<TAnnotationObject> off = {Marker(10, 60)};
  EXPECT_TRUE(CheckAdjustAnnotations(TTransformKind::Affine, f, off).Outside);
  AdjustAnnotations(TTransformKind::Affine, f, off);
  // Marker(10, 60) maps to x' = 49 - 60 = -11, which is pulled to column 0.
  EXPECT_EQ(CentreX(off[0]), 0);
}

}  // namespace
