/*
 * Draws a curve point by point in DrawCVmode. Entering the mode clears the points and styles the
 * layer's template object. Each left press appends a point and updates the polyline object, which
 * exists only from the second point on. Any other button ends the drawing and returns to EditMode.
 */
#include "digitize/CurveTool.h"

#include "digitize/ObjectLayer.h"
#include "imaging/ImageView.h"
#include "platform/FormatSettings.h"

void TCurveTool::Enter(Tmode) {
  TImageView& v = Ctx().View();
  v.SetSelectionOptions(0);
  v.CancelInteracts();
  FPoints.clear();
  FCurveObj = -1;
  // New curves take the curve pen and the closed flag in force when the mode is entered.
  TVectorLayer& l = v.Layer();
  const int t = TVectorLayer::kTemplate;
  const TIEColor c = static_cast<TIEColor>(Ctx().Display().CurveColor);
  l.SetObjKind(t, TIEVObjectKind::iekPOLYLINE);
  l.SetObjPenColor(t, c);
  l.SetObjPenWidth(t, 1);
  l.SetObjPenStyle(t, TIEPenStyle::psSolid);
  l.SetObjBrushStyle(t, TIEBrushStyle::bsClear);
  l.SetObjBrushColor(t, c);
  l.SetObjPolylineClosed(t, Ctx().Option(TToolOption::CloseCurve));
  l.SetObjID(t, idCurve);
}

// Forgets the points and the object handle without touching the layer, so a curve already drawn
// stays.
void TCurveTool::Reset() {
  FPoints.clear();
  FCurveObj = -1;
}

TPressResult TCurveTool::Press(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  TPressResult r;
  TScreenState& s = Ctx().OnScreen();
  if (s.CurrentMode != DrawCVmode) return r;
  TImageView& v = Ctx().View();
  if (button != Qt::LeftButton) {
    v.CancelInteracts();
    // The rebuild styles the new curve and counts it; a one-point curve never became one.
    if (!FPoints.empty()) Ctx().UpdateObjects();
    Ctx().SetMode(EditMode);
    return r;
  }
  FPoints.push_back({x, y});
  TVectorLayer& l = v.Layer();
  std::vector<TIEPoint> pts;
  for (const Ticoords& p : FPoints) pts.push_back({p.x, p.y});
  // One point makes no object yet. The second point creates it, and each later point replaces its
  // point list, as long as the handle still names an object.
  if (FPoints.size() == 2)
    FCurveObj = AddCurvePolyline(l, pts, Ctx().Display().ObjectLabelSize);
  else if (FPoints.size() > 2 && l.IsObject(FCurveObj))
    l.SetObjPolylinePoints(FCurveObj, pts);
  if (FCountText)
    FCountText(Format("nC: %d, nP: %d", {s.nCurves, static_cast<int>(FPoints.size())}));
  s.SpecimenChanged = true;
  return r;
}
