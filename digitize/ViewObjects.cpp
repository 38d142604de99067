// The main window's side of the object layer: adding landmarks, curves and outlines as
// objects, the rebuild, and the handlers of the view's object events.

#include <QAction>
#include <QLabel>
#include <optional>

#include "digitize/CurveTool.h"
#include "digitize/ObjectLayer.h"
#include "imaging/ImageView.h"
#include "model/Text.h"
#include "outline/MeasureTool.h"
#include "outline/core/OutlineConvert.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "windows/MeasurePage.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

// Gathers the window's display fields into the style RebuildObjectLayer applies. A zoom factor of
// zero or less becomes 1.
TLayerStyle TMorvexF::CurrentLayerStyle() const {
  TLayerStyle s;
  s.LMsize = LMsize;
  s.LMcolor = static_cast<TIEColor>(LMcolor);
  s.LMfill = LMfill;
  s.LabelColor = static_cast<TIEColor>(LabelColor);
  s.LabelSize = LabelSize;
  s.LabelBold = LabelBold;
  s.WindowPixels = WindowPixels;
  s.ZoomFactor = ZoomFactor > 0 ? ZoomFactor : 1;
  s.CurveColor = static_cast<TIEColor>(CurveColor);
  s.OutlineColor = static_cast<TIEColor>(OutlineColor);
  s.ShowLabels = LabellandmarksMenu->isChecked();
  s.BitmapWidth = lmkPMimage->Maths().BitmapWidth();
  s.BitmapHeight = lmkPMimage->Maths().BitmapHeight();
  // Predicted is true only for an active, unreviewed specimen with SpecimenChanged still false, so
  // any edit turns the predicted styling off at the next rebuild.
  s.Predicted = ActiveSpecimen && Unreviewed(ActiveSpecimen) && !SpecimenChanged;
  return s;
}

// nLM counts up by one per added landmark; UpdateObjects later overwrites it with the counts from
// the rebuild.
int TMorvexF::AddLMobject(int xBMP, int yBMP) {
  const int h = AddLandmarkObjects(lmkPMimage->Layer(), xBMP, yBMP, LMsize);
  ++nLM;
  return h;
}

int TMorvexF::AddCurveObject(const Tixy& curve) {
  std::vector<TIEPoint> pts;
  pts.reserve(static_cast<std::size_t>(curve.n()));
  // Tixy points are 1-based, so i runs from 1 to n(); an empty curve gives a polyline with no
  // points.
  for (int i = 1; i <= curve.n(); ++i) {
    const Ticoords p = curve.GetXY(i);
    pts.push_back({p.x, p.y});
  }
  return AddCurvePolyline(lmkPMimage->Layer(), pts, ObjectLabelSize);
}

// A null outline returns -1 and leaves the layer untouched.
int TMorvexF::AddOutlineObject(TOutline* Outline) {
  if (!Outline) return -1;
  TVectorLayer& l = lmkPMimage->Layer();
  const TOutlineDrawing d = OutlineObjectPoints(*Outline, ImageHeight);
  // The template kind is set before AddNewObject so that the new object is created as a polyline.
  l.SetObjKind(TVectorLayer::kTemplate, TIEVObjectKind::iekPOLYLINE);
  const int h = l.AddNewObject(d.ObjectID);
  l.ModifyObj(h, [&](TIEVObject& o) {
    o.Kind = TIEVObjectKind::iekPOLYLINE;
    o.PenWidth = 1;
    o.PenStyle = TIEPenStyle::psSolid;
    o.FontHeight = ObjectLabelSize;
    o.Points.clear();
    for (const Ticoords& p : d.Points) o.Points.push_back({p.x, p.y});
  });
  // The handle goes back into the outline; DeleteoutlineMenuClick and the trial-outline colouring
  // find the outline by this handle.
  Outline->SetHObj(h);
  return h;
}

void TMorvexF::UpdateObjects() {
  TVectorLayer& l = lmkPMimage->Layer();
  // The selection distance is set only when there are objects, and is never larger than LMsize:
  // LMsize 10 at zoom 0.5 gives 5, at zoom 2 it gives 10.
  if (l.ObjectsCount() > 0)
    lmkPMimage->SetMaxSelectionDistance(std::min(LMsize, static_cast<int>(LMsize * ZoomFactor)));
  // Duplicate points are removed before the rebuild, so the counts and styles it returns describe
  // the cleaned polylines.
  for (int k = 0; k < l.ObjectsCount(); ++k) RemoveDuplicateCurvePoints(l.GetObjFromIndex(k));
  const TLayerCounts c = RebuildObjectLayer(l, CurrentLayerStyle());
  // The trial outline keeps its own colour among the stored outlines.
  if (TrialOutline && l.IsObject(TrialOutline->hObj()))
    l.SetObjPenColor(TrialOutline->hObj(), static_cast<TIEColor>(TrialOutlineColor));
  // The rebuild's counts replace the running totals kept by AddLMobject.
  nLM = c.nLM;
  nCurves = c.nCurves;
  ShowReviewState();
  ShowMissingLandmarks();
}

// Landmarks are numbered 1, 2, … by their order among landmark-stored objects in the layer;
// labels, curves and outlines do not advance the count. If the third and fifth are missing the
// panel reads " Missing: 3, 5"; with none it is cleared and hidden.
void TMorvexF::ShowMissingLandmarks() {
  // The corner marker of a missing landmark is easily overlooked; the status bar names them.
  const TVectorLayer& l = lmkPMimage->Layer();
  std::string numbers;
  int landmark = 0;
  for (int k = 0; k < l.ObjectsCount(); ++k) {
    const int h = l.GetObjFromIndex(k);
    if (ObjectKind(l.ObjID(h)).Stored != TStoredAs::Landmark) continue;
    ++landmark;
    if (IsMissingMarker(l, h)) numbers += (numbers.empty() ? "" : ", ") + std::to_string(landmark);
  }
  MissingPanel->setText(QString::fromStdString(numbers.empty() ? "" : " Missing: " + numbers));
  MissingPanel->setVisible(!numbers.empty());
}

void TMorvexF::RemoveNonLandmarks() {
  // nLM takes the count returned by the removal.
  nLM = RemoveNonLandmarkObjects(lmkPMimage->Layer());
}

void TMorvexF::MyRemoveAllObjects() {
  TVectorLayer& l = lmkPMimage->Layer();
  l.BeginUpdate();
  // Walks from the last index down, so each removal leaves the indices still to visit unchanged;
  // BeginUpdate and EndUpdate bracket the whole pass.
  for (int k = l.ObjectsCount() - 1; k >= 0; --k) l.RemoveObject(l.GetObjFromIndex(k));
  l.EndUpdate();
  nLM = 0;
}

void TMorvexF::lmkPMimageObjectOver(int hobj) {
  TVectorLayer& l = lmkPMimage->Layer();
  if (!l.IsObject(hobj)) return;
  // OverObject is remembered for DeleteobjectMenuClick, which acts on the object last pointed at.
  OverObject = hobj;
  const bool edit = CurrentMode == EditMode;
  if (edit) {
    // In Edit mode, pointing replaces the selection with the object under the pointer.
    l.UnSelAllObjects();
    l.AddSelObject(hobj);
  }
  const int id = l.ObjID(hobj);
  if (id == idMarker) {
    // A template is moved as a whole until it has been placed once.
    if (TemplateActive && TemplateFirstObj < 0)
      for (int k = 0; k < l.ObjectsCount(); ++k) {
        const int h = l.GetObjFromIndex(k);
        const int other = l.ObjID(h);
        if (h != hobj && (other == idMarker || other == idLabel)) l.AddSelObject(h);
      }
  } else if (id == idCurve) {
    // Curves and outlines switch the view to polyline editing and return early, so the measurement
    // display and the object-select mode below never apply to them.
    nLMPanel->setText(
        QString::fromStdString(Format("%d curve points", {l.ObjPolylinePointsCount(hobj)})));
    if (edit) lmkPMimage->SetMouseInteractVt(miEditPolyline);
    return;
  } else if (IsOutlineID(id)) {
    if (edit) lmkPMimage->SetMouseInteractVt(miEditPolyline);
    return;
  }
  // Selected by pointing, a length or angle shows its grips so that its ends can be dragged.
  if (edit && (id == idMeasureLine || id == idAngle)) lmkPMimageSelectObject();
  // The measure page may be absent. Length is shown as pixels times Scale: 120 pixels at Scale
  // 0.05 show " 6.00 " followed by the unit text.
  if (FMeasurePage && id == idMeasureLine)
    FMeasurePage->ShowMeasurement(
        Format(" %0.2f %s ", {LineLengthPixels(l, hobj) * Scale, LengthUnitText(Scale, Units)}));
  else if (FMeasurePage && id == idAngle)
    FMeasurePage->ShowMeasurement(Format(" %0.2f°", {l.GetAngleValue(hobj)}));
  if (edit) lmkPMimage->SetMouseInteractVt(miObjectSelect);
}

// Acts only on the first selected object and only in Edit mode.
void TMorvexF::lmkPMimageSelectObject() {
  TVectorLayer& l = lmkPMimage->Layer();
  if (CurrentMode != EditMode || l.SelObjectsCount() == 0) return;
  const int id = l.ObjID(l.SelObjects(0));
  TImageView& v = *lmkPMimage;
  if (id == idCurve || id == idOutlineXY) {
    v.SetMouseInteractVt(v.MouseInteractVt() | miEditPolyline);
    // Selecting a curve or XY outline marks the specimen changed even before any point is moved.
    SpecimenChanged = true;
  } else if (id == idMeasureLine || id == idAngle) {
    // Lines and angles drop polyline editing and get small, clear black grips for dragging their
    // ends.
    v.SetMouseInteractVt(v.MouseInteractVt() & ~miEditPolyline);
    v.SetObjGripPenColor(IERGB(0, 0, 0));
    v.SetObjGripBrushColor(IERGB(0, 0, 0));
    v.SetObjGripBrushStyle(TIEBrushStyle::bsClear);
    v.SetObjGripSize(1);
  } else {
    v.SetMouseInteractVt(v.MouseInteractVt() | miObjectSelect);
  }
}

void TMorvexF::lmkPMimageObjectMoveResize(int hobj, int grip, int dx, int dy) {
  TVectorLayer& l = lmkPMimage->Layer();
  if (!l.IsObject(hobj)) return;
  const int id = l.ObjID(hobj);
  if (id == idMarker) {
    if (TemplateActive && TemplateFirstObj < 0) OverObject = hobj;
    // review is evaluated before SpecimenChanged is set true just below; in the other order it
    // would always be false.
    const bool review = !SpecimenChanged && ActiveSpecimen && Unreviewed(ActiveSpecimen);
    // The number goes with its marker while it is dragged.
    const int label = LabelOfMarker(l, hobj);
    // The label is moved only when the whole marker is dragged (grip < 0) and only when the label
    // is not itself selected; a selected label is already moved by the view.
    if (label >= 0 && grip < 0 && !l.IsSelObject(label)) l.MoveObj(label, dx, dy);
    SpecimenChanged = DataChanged = true;
    MarkCaptionChanged("*");
    if (review) {
      // Moving a predicted landmark is its review: the ordinary style, without a rebuild that
      // would disturb the drag.
      for (int k = 0; k < l.ObjectsCount(); ++k) {
        const int m = l.GetObjFromIndex(k);
        if (l.ObjID(m) != idMarker) continue;
        l.SetObjPenStyle(m, TIEPenStyle::psSolid);
        l.SetObjBrushStyle(m, LMfill ? TIEBrushStyle::bsSolid : TIEBrushStyle::bsClear);
      }
      ShowReviewState();
    }
  } else if (id == idCurve || id == idOutlineXY) {
    SpecimenChanged = DataChanged = true;
    MarkCaptionChanged("*");
  } else if (id == idMeasureLine) {
    // Measurement lines are handed to the measure tool; angles and other IDs change nothing here.
    FMeasureTool->ObjectMoved(hobj, grip, dx, dy);
  }
}

void TMorvexF::lmkPMimageObjectClick(int hobj) {
  if (CurrentMode != EditMode) return;
  TVectorLayer& l = lmkPMimage->Layer();
  l.UnSelAllObjects();
  // A click on something that is not an object leaves the selection empty.
  if (l.IsObject(hobj)) l.AddSelObject(hobj);
}

void TMorvexF::lmkPMimageObjectDblClick(int hobj) {
  // A double click ends a curve as a right press does: the rebuild styles and counts it.
  if (CurrentMode == DrawCVmode && FCurveTool->nCurvePoints() > 0) UpdateObjects();
  if (CurrentMode == AngleMode1 || CurrentMode == DrawCVmode) SetMode(EditMode);
  if (CurrentMode == EditMode) RenameMeasurement(hobj);
}

void TMorvexF::RenameMeasurement(int hobj) {
  // The user's name for a length or angle; when the line is dragged later the text up to "="
  // stays and the value after it follows the line.
  TVectorLayer& l = lmkPMimage->Layer();
  // Handles below zero or not in the layer, and any object other than a line or angle, are
  // ignored.
  if (hobj < 0 || !l.IsObject(hobj)) return;
  const int id = l.ObjID(hobj);
  if (id != idMeasureLine && id != idAngle) return;
  const std::optional<std::string> typed =
      Dialogs().InputText("Label", "Label of the measurement:", Trim(l.ObjText(hobj)));
  // Cancelling the dialog leaves the text as it was.
  if (!typed) return;
  std::string text = *typed;
  // Line breaks become spaces so that the label stays on one line.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  // A non-empty name gets a trailing space; an empty one clears the text.
  l.SetObjText(hobj, text.empty() ? text : text + " ");
  lmkPMimage->viewport()->update();
}

void TMorvexF::DeleteobjectMenuClick() {
  TVectorLayer& l = lmkPMimage->Layer();
  if (OverObject >= 0 && l.IsObject(OverObject)) {
    const int id = l.ObjID(OverObject);
    // Only lines and angles are deleted; OverObject is cleared in every case.
    if (id == idMeasureLine || id == idAngle) l.RemoveObject(OverObject);
  }
  OverObject = -1;
}

void TMorvexF::LabelLMSBClick() {
  // The button and the menu item share one action, so the check mark is already in step.
  UpdateObjects();
}

void TMorvexF::LabellandmarksMenuClick() {
  UpdateObjects();
}

int TMorvexF::FirstSelected() const {
  const TVectorLayer& l = lmkPMimage->Layer();
  // Returns -1 when nothing is selected.
  return l.SelObjectsCount() > 0 ? l.SelObjects(0) : -1;
}

void TMorvexF::DeleteoutlineMenuClick() {
  const int h = FirstSelected();
  if (h < 0) return;
  // Removes the first selected object whatever its kind, then only the first outline-list entry
  // that carries the same handle.
  lmkPMimage->Layer().RemoveObject(h);
  if (OutlineList)
    for (int k = 0; k < OutlineList->Count(); ++k)
      if (OutlineList->Items(k)->hObj() == h) {
        OutlineList->Delete(k);
        break;
      }
  SpecimenChanged = true;
  MarkCaptionChanged("*");
  nLMPanel->clear();
  lmkPMimage->viewport()->update();
}

void TMorvexF::DeleteoutlinepointMenuClick() {
  const int h = FirstSelected();
  TVectorLayer& l = lmkPMimage->Layer();
  // Acts only on XY outlines.
  if (h < 0 || l.ObjID(h) != idOutlineXY) return;
  std::vector<TIEPoint> pts = l.ObjPolylinePoints(h);
  // NearestPoint is 1-based (0 means none); 3 erases pts[2]. An index out of range leaves the
  // points unchanged, yet the specimen is still marked changed.
  const int i = FMenuTarget.NearestPoint;
  if (i >= 1 && i <= static_cast<int>(pts.size())) {
    pts.erase(pts.begin() + (i - 1));
    l.SetObjPolylinePoints(h, pts);
  }
  SpecimenChanged = true;
  MarkCaptionChanged("*");
  nLMPanel->clear();
  lmkPMimage->viewport()->update();
}
