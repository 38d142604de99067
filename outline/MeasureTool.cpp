#include "outline/MeasureTool.h"

#include <cmath>

#include "digitize/ObjectLayer.h"
#include "imaging/ImageView.h"
#include "platform/FormatSettings.h"

void TMeasureTool::Enter(Tmode m) {
  TImageView& v = Ctx().View();
  switch (m) {
    case ScaleMode2:
      v.SetSelectionOptions(0);
      v.SetMouseInteract(miSelect);
      break;
    case MeasureMode1:
      v.SetMouseInteractVt(v.MouseInteractVt() | miPutLine);
      v.SetSelectionOptions(0);
      break;
    case AngleMode1:
      v.SetMouseInteractVt(v.MouseInteractVt() | miPutAngle);
      v.SetSelectionOptions(iesoSizeable | iesoMoveable);
      break;
    default:
      break;
  }
}

void TMeasureTool::Reset() {
  FScaleObj = FMeasureObj = FAngleObj = -1;
  FMeasureNo = 0;
}

TPressResult TMeasureTool::Press(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
  TPressResult r;
  TScreenState& s = Ctx().OnScreen();
  const bool left = button == Qt::LeftButton;
  switch (s.CurrentMode) {
    case ScaleMode1:
      if (left)
        s.CurrentMode = ScaleMode2;
      else
        Ctx().SetMode(EditMode);
      break;
    case ScaleMode2:
      s.CurrentMode = ScaleMode1;
      break;
    case MeasureMode1:
      if (left) {
        s.CurrentMode = MeasureMode2;
      } else if (s.OverObject >= 0) {
        Ctx().Popup(TPopupKind::Measure, TMenuTarget{s.OverObject, 0, false});
        r.Tail = false;
      }
      break;
    case MeasureMode2:
      Ctx().SetMode(MeasureMode1);
      break;
    case AngleMode1:
      if (left) {
        s.CurrentMode = AngleMode2;
      } else {
        Ctx().Popup(TPopupKind::Measure, TMenuTarget{s.OverObject, 0, false});
        r.Tail = false;
      }
      break;
    case AngleMode2:
    case AngleMode3: {
      TVectorLayer& l = Ctx().Layer();
      if (left) {
        s.CurrentMode = s.CurrentMode == AngleMode2 ? AngleMode3 : AngleMode1;
      } else if (FAngleObj >= 0 && l.IsObject(FAngleObj) && !l.ObjText(FAngleObj).empty()) {
        Ctx().View().Deselect();
        s.CurrentMode = AngleMode1;
        r.Tail = false;
      }
      break;
    }
    default:
      break;
  }
  return r;
}

void TMeasureTool::ObjectMoved(int hobj, int, int, int) {
  TVectorLayer& l = Ctx().Layer();
  if (!l.IsObject(hobj) || l.ObjID(hobj) != idMeasureLine) return;
  const double w = l.ObjWidth(hobj), h = l.ObjHeight(hobj);
  l.SetObjText(hobj, Format(" %d ", {static_cast<int>(std::lround(std::sqrt(w * w + h * h)))}));
  l.SetObjFontHeight(hobj, Ctx().Display().ObjectLabelSize);
  l.SetObjLabelPosition(hobj, l.ObjLeft(hobj) < 10 ? TIELabelPos::ielEnd : TIELabelPos::ielBegin);
}
