#include "digitize/LandmarkTool.h"

#include "digitize/ObjectLayer.h"
#include "imaging/ImageView.h"
#include "platform/Dialogs.h"

void TLandmarkTool::Enter(Tmode m) {
  TImageView& v = Ctx().View();
  if (m == DigitizeLMmode) {
    v.SetMouseInteractVt(0);
    v.SetSelectionOptions(0);
  } else if (m == EditMode) {
    v.CancelInteracts();
    // Lines and angles are put only in their own modes.
    v.SetMouseInteractVt((v.MouseInteractVt() & ~(miPutLine | miPutAngle)) | miObjectSelect);
    v.SetSelectionOptions(v.SelectionOptions() | iesoMoveable);
  }
}

bool TLandmarkTool::AddLandmarkAt(int x, int y) {
  TScreenState& s = Ctx().OnScreen();
  // Outside the image nothing is added; the column and row just past the last are accepted.
  if (x > s.ImageWidth || y > s.ImageHeight || x < 0 || y < 0) return false;
  TVectorLayer& l = Ctx().Layer();
  const int h = AddLandmarkObjects(l, x, y, Ctx().Display().LMsize);
  ++s.nLM;
  if (Ctx().Option(TToolOption::BeepOnLM)) ::Beep();
  l.ClearObjUserData(h);
  Ctx().ShowLandmarkCount(s.nLM);
  s.SpecimenChanged = true;
  Ctx().View().SetMouseInteractVt(0);
  return true;
}

TPressResult TLandmarkTool::Press(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  TPressResult r;
  switch (Ctx().OnScreen().CurrentMode) {
    case DigitizeLMmode:
      if (button == Qt::LeftButton)
        r.Rebuild = AddLandmarkAt(x, y);
      else if (button == Qt::RightButton)
        Ctx().SetMode(EditMode);
      break;
    case EditMode:
      return EditPress(button, x, y);
    default:
      break;
  }
  return r;
}

TPressResult TLandmarkTool::EditPress(Qt::MouseButton button, int x, int y) {
  TPressResult r;
  if (button != Qt::RightButton) return r;
  TVectorLayer& l = Ctx().Layer();
  if (l.SelObjectsCount() == 0) {
    if (Ctx().Option(TToolOption::ToggleEditLMmodes)) Ctx().SetMode(DigitizeLMmode);
    return r;
  }
  TMenuTarget t;
  t.Object = l.SelObjects(0);
  const int id = l.ObjID(t.Object);
  const TMenuOf menu = ObjectKind(id).Menu;
  if (menu == TMenuOf::None || menu == TMenuOf::Outline) return r;
  r.Tail = false;  // a menu is open (or a curve without points): no tail
  if (menu == TMenuOf::Measure) {
    Ctx().Popup(TPopupKind::Measure, t);
    return r;
  }
  if (ObjectKind(id).Stored != TStoredAs::Landmark) {
    if (id == idCurve && l.ObjPolylinePointsCount(t.Object) == 0) return r;  // nothing to act on
    if (id == idCurve) Ctx().OnScreen().SpecimenChanged = true;
    const int lm = Ctx().Display().LMsize;
    const TNearest n = NearestPolylinePoint(l.ObjPolylinePoints(t.Object), x, y);
    t.NearestPoint = n.Index;
    t.PointNear = n.Distance2 < lm * lm;
  }
  Ctx().Popup(TPopupKind::Edit, t);
  return r;
}

void TLandmarkTool::Release(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  TScreenState& s = Ctx().OnScreen();
  // A template is moved as a whole until the first release places it.
  if (s.CurrentMode == EditMode && Ctx().Data().TemplateActive && s.TemplateFirstObj < 0)
    s.TemplateFirstObj = s.OverObject;
}
