// The curve commands of the edit menu: deleting a point or the curve, resampling, area and
// length, and the removal of repeated points.

#include <QAction>
#include <QLabel>

#include "digitize/CurveTool.h"
#include "digitize/ObjectLayer.h"
#include "digitize/core/Curves.h"
#include "imaging/ImageView.h"
#include "windows/Lmklst.h"
#include "windows/ResampleCurve.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

namespace {

// Copies the polyline points of object h into Ticoords, the form the curve measures and resamplers
// take.
std::vector<Ticoords> CurvePoints(const TVectorLayer& l, int h) {
  std::vector<Ticoords> p;
  for (const TIEPoint& q : l.ObjPolylinePoints(h)) p.push_back({q.x, q.y});
  return p;
}

// Writes p back as the polyline points of object h, replacing the old ones.
void SetCurvePoints(TVectorLayer& l, int h, const std::vector<Ticoords>& p) {
  std::vector<TIEPoint> q;
  q.reserve(p.size());
  for (const Ticoords& c : p) q.push_back({c.x, c.y});
  l.SetObjPolylinePoints(h, q);
}

}  // namespace

// Only curve objects are cleaned, and the specimen is marked changed only when
// RemoveRepeatedCurvePoints reports a removal.
void TMorvexF::RemoveDuplicateCurvePoints(int hobj) {
  TVectorLayer& l = lmkPMimage->Layer();
  if (!l.IsObject(hobj) || l.ObjID(hobj) != idCurve) return;
  TIEVObject o = l.Obj(hobj);
  if (RemoveRepeatedCurvePoints(o)) {
    l.SetObjPolylinePoints(hobj, o.Points);
    SpecimenChanged = true;
  }
}

void TMorvexF::DeletecurvepointMenuClick() {
  const int h = FirstSelected();
  TVectorLayer& l = lmkPMimage->Layer();
  if (h < 0 || l.ObjID(h) != idCurve) return;
  std::vector<TIEPoint> pts = l.ObjPolylinePoints(h);
  // NearestPoint counts from 1, so 1 erases pts[0]; 0, or an index past the end, leaves the curve
  // unchanged.
  const int i = FMenuTarget.NearestPoint;
  if (i < 1 || i > static_cast<int>(pts.size())) return;
  pts.erase(pts.begin() + (i - 1));
  l.SetObjPolylinePoints(h, pts);
  SpecimenChanged = DataChanged = true;
  MarkCaptionChanged("* ");
  nLMPanel->clear();
  lmkPMimage->viewport()->update();
}

void TMorvexF::DeletecurveMenuClick() {
  const int h = FirstSelected();
  TVectorLayer& l = lmkPMimage->Layer();
  if (h < 0 || l.ObjID(h) != idCurve) return;
  l.RemoveObject(h);
  SpecimenChanged = DataChanged = true;
  MarkCaptionChanged("* ");
  nLMPanel->clear();
  // Unlike the removal of one point, removing the whole object needs the object list rebuilt.
  UpdateObjects();
  lmkPMimage->viewport()->update();
}

// Measures the polyline at the current Scale, shows the status text, and keeps the value for
// SavecurveareaMenuClick.
double TMorvexF::CurveArea(int SelObj) {
  const TCurveMeasure m = ::CurveArea(CurvePoints(lmkPMimage->Layer(), SelObj), Scale);
  SetStatus(m.StatusText);
  LastCurveArea = m.Value;
  return m.Value;
}

// Like CurveArea, but for the length, which is kept for SavecurvelengthMenuClick.
double TMorvexF::CurveLength(int SelObj) {
  const TCurveMeasure m = ::CurveLength(CurvePoints(lmkPMimage->Layer(), SelObj), Scale);
  SetStatus(m.StatusText);
  LastCurveLength = m.Value;
  return m.Value;
}

void TMorvexF::CurveAreaMenuClick() {
  const int h = FirstSelected();
  if (h >= 0 && lmkPMimage->Layer().ObjID(h) == idCurve) CurveArea(h);
}

void TMorvexF::CurvelengthMenuClick() {
  const int h = FirstSelected();
  if (h >= 0 && lmkPMimage->Layer().ObjID(h) == idCurve) CurveLength(h);
}

void TMorvexF::SavecurveareaMenuClick() {
  // The area is measured first, so that LastCurveArea holds the value of the selected curve when
  // one is selected.
  CurveAreaMenuClick();
  AddToListing(CurveAreaLine(LastCurveArea));
}

void TMorvexF::SavecurvelengthMenuClick() {
  CurvelengthMenuClick();
  AddToListing(CurveLengthLine(LastCurveLength));
}

void TMorvexF::ResamplecurveMenuClick() {
  const int h = FirstSelected();
  TVectorLayer& l = lmkPMimage->Layer();
  if (h < 0 || l.ObjID(h) != idCurve) return;
  // Repeated points are removed before counting, so n and the length test both see the cleaned
  // curve.
  RemoveDuplicateCurvePoints(h);
  const std::vector<Ticoords> P = CurvePoints(l, h);
  const int n = static_cast<int>(P.size());
  // Resampling to 2 points by length gives an empty result for a curve without length; this tells
  // the dialog whether it may offer resampling by length.
  const bool hasLength = !ResampleByLength(P, 2).empty();
  TResampleCurveF dialog(
      n, hasLength, OutlinelengthinstepsMenu->isChecked(),
      [this](bool steps) { OutlinelengthinstepsMenu->setChecked(steps); }, this);
  ResampleCurveF = &dialog;
  if (dialog.exec() != QDialog::Accepted) return;
  const int m = ResampleCount = dialog.ResampleCount();
  std::vector<Ticoords> Q;
  if (dialog.BySteps()) {
    // Resampling by steps to the same count would change nothing, so the curve is left as it is
    // and not marked changed.
    if (m == n) return;
    Q = ResampleBySteps(P, m);
  } else {
    Q = ResampleByLength(P, m);
    if (Q.empty()) return;  // the dialog refuses a curve without length
  }
  SpecimenChanged = DataChanged = true;
  // Saving just the outlines becomes available once a curve is resampled.
  SavejustoutlinesMenu->setEnabled(true);
  SetCurvePoints(l, h, Q);
  MarkCaptionChanged("* ");
  nLMPanel->clear();
  lmkPMimage->viewport()->update();
}
