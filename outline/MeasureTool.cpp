/*
 * Turns presses and moves on the image view into a reference line, measurement lines and angles on
 * the vector layer, and supplies the unit names and label helpers they use. Scale mode alternates
 * between ScaleMode1, where a press starts or restarts the reference line, and ScaleMode2, where
 * moves stretch it and the next press ends it. Measure mode does the same with MeasureMode1 and
 * MeasureMode2 and numbers each line from the screen's variable count. Angle mode prepares the
 * view's next-object template and steps through AngleMode2 and AngleMode3 on left presses, and
 * ObjectCreated labels the finished angle. Labels are built with Format to two decimals, using the
 * scale and units from the screen and display settings.
 */
#include "outline/MeasureTool.h"

#include <cmath>

#include "digitize/ObjectLayer.h"
#include "imaging/ImageView.h"
#include "platform/FormatSettings.h"

namespace {

struct TUnit {
  const char* Name;
  const char* Abbreviation;
};

// The settings keep a unit as an index into this table, so the order of its entries is the meaning
// of each stored index.
constexpr TUnit kUnits[kUnitCount] = {
    {"Pixels", "Pix"},     {"Inches", "In"},      {"KM", "KM"},      {"Meters", "M"},
    {"Centimeters", "cm"}, {"Millimeters", "mm"}, {"Microns", "mu"}, {"Nanometers", "nm"}};

const TUnit& UnitOf(int units) {
  // Any index outside 0..kUnitCount-1 falls back to entry 0, "Pixels".
  return kUnits[units >= 0 && units < kUnitCount ? units : 0];
}

// The tool draws its lines itself; a line or selection the view would start at the same
// press would be a second, stray object.
void KeepViewFromPutting(TImageView& v) {
  // Only these three bits are cleared; the view's other interaction bits stay as they were.
  v.SetMouseInteractVt(v.MouseInteractVt() & ~(miPutLine | miObjectSelect | miEditPolyline));
}

}  // namespace

const char* UnitName(int units) {
  return UnitOf(units).Name;
}

const char* UnitAbbreviation(int units) {
  return UnitOf(units).Abbreviation;
}

bool IsUnscaled(double scale) {
  // A scale of 0 and a scale of 1 both mean pixels. For example, 1.0000004 counts as unscaled.
  return std::abs(scale) < 1e-6 || std::abs(scale - 1) < 1e-6;
}

std::string LengthUnitText(double scale, int units) {
  return IsUnscaled(scale) ? "pix" : UnitAbbreviation(units);
}

double LineLengthPixels(const TVectorLayer& l, int h) {
  // Squaring in long long keeps large sizes from overflowing int. Signs do not matter: width 3 and
  // height -4 give 25, then 5.
  const long long w = l.Obj(h).Width, ht = l.Obj(h).Height;
  return std::sqrt(static_cast<double>(w * w + ht * ht));
}

std::string MeasureLabel(const std::string& old, int no, double value, const std::string& unit) {
  // For example, old "M2=3.00 mm " with value 4.5 and unit "mm" gives "M2=4.50 mm ". An old ""
  // with no 5 gives "M5=4.50 mm ". The trailing space is part of the label.
  const std::size_t eq = old.find('=');
  if (eq != std::string::npos) return Format("%s%0.2f %s ", {old.substr(0, eq + 1), value, unit});
  return Format("M%d=%0.2f %s ", {no, value, unit});
}

void TMeasureTool::Enter(Tmode m) {
  // ScaleMode2 replaces the interaction with plain selection. MeasureMode1 and AngleMode1 add
  // their put bit to what is set already, and angles become sizeable and movable. Other modes
  // leave the view untouched.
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
  // Only the handles are forgotten; the objects stay on the layer.
  FScaleObj = FMeasureObj = FAngleObj = -1;
  FMeasureNo = 0;
}

bool TMeasureTool::IsLine(int h) const {
  // Ctx() is non-const, so the cast is needed; the layer is only read here.
  const TVectorLayer& l = const_cast<TMeasureTool*>(this)->Ctx().Layer();
  return h >= 0 && l.IsObject(h) && l.ObjID(h) == idMeasureLine;
}

double TMeasureTool::ScaleLinePixels() const {
  // 0 stands for "no reference line", so callers can tell none apart from a real length.
  if (!IsLine(FScaleObj)) return 0;
  return LineLengthPixels(const_cast<TMeasureTool*>(this)->Ctx().Layer(), FScaleObj);
}

void TMeasureTool::RemoveScaleLine() {
  if (IsLine(FScaleObj)) Ctx().Layer().RemoveObject(FScaleObj);
  // The handle is cleared even when the object was already gone from the layer.
  FScaleObj = -1;
}

void TMeasureTool::RemoveMeasureLine() {
  if (IsLine(FMeasureObj)) Ctx().Layer().RemoveObject(FMeasureObj);
  FMeasureObj = -1;
}

void TMeasureTool::ShowMeasureText(const std::string& text) {
  Ctx().SetStatus(text);
  if (OnMeasureText) OnMeasureText(text);
}

void TMeasureTool::StretchScaleLine(int x, int y) {
  // The line's left and top stay where the press put them, and width and height become signed
  // offsets to the pointer. A drag from 10,10 to 40,50 gives the label " 50 ".
  if (!IsLine(FScaleObj)) return;
  TVectorLayer& l = Ctx().Layer();
  l.SetObjWidth(FScaleObj, x - l.ObjLeft(FScaleObj));
  l.SetObjHeight(FScaleObj, y - l.ObjTop(FScaleObj));
  l.SetObjText(FScaleObj,
               Format(" %d ", {static_cast<int>(std::lround(LineLengthPixels(l, FScaleObj)))}));
}

void TMeasureTool::StretchMeasureLine(int x, int y) {
  if (!IsLine(FMeasureObj)) return;
  TVectorLayer& l = Ctx().Layer();
  l.SetObjWidth(FMeasureObj, x - l.ObjLeft(FMeasureObj));
  l.SetObjHeight(FMeasureObj, y - l.ObjTop(FMeasureObj));
  // While drawing, the label is "", so MeasureLabel makes the "M<no>=" form. For example, 100
  // pixels at scale 0.05 with units index 5 gives "M3=5.00 mm ".
  const double scale = Ctx().OnScreen().Scale;
  const std::string text =
      MeasureLabel(l.ObjText(FMeasureObj), FMeasureNo, LineLengthPixels(l, FMeasureObj) * scale,
                   LengthUnitText(scale, Ctx().Display().Units));
  l.SetObjText(FMeasureObj, text);
  l.SetObjFontHeight(FMeasureObj, Ctx().Display().ObjectLabelSize);
  ShowMeasureText(text);
}

TPressResult TMeasureTool::Press(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  // r is returned as constructed, except that Tail is cleared where a popup is shown.
  TPressResult r;
  TScreenState& s = Ctx().OnScreen();
  const TDisplaySettings& d = Ctx().Display();
  TVectorLayer& l = Ctx().Layer();
  TImageView& v = Ctx().View();
  const bool left = button == Qt::LeftButton;
  const auto pen = static_cast<TIEColor>(d.MeasureColor);
  switch (s.CurrentMode) {
    case ScaleMode1:
      // A press with any button but the left one leaves scale mode for EditMode.
      if (!left) {
        Ctx().SetMode(EditMode);
        break;
      }
      // Drawing the reference line again reuses it.
      if (!IsLine(FScaleObj)) FScaleObj = l.AddNewObject(idMeasureLine);
      l.SetObjKind(FScaleObj, TIEVObjectKind::iekLINELABEL);
      l.SetObjText(FScaleObj, "0");
      // The line starts 1 pixel by 1 pixel at the press point and is stretched by the moves that
      // follow.
      l.SetObjRect(FScaleObj, {x, y, x + 1, y + 1});
      l.SetObjPenColor(FScaleObj, pen);
      l.SetObjLabelPosition(FScaleObj, TIELabelPos::ielEnd);
      l.SetObjFontHeight(FScaleObj, d.ObjectLabelSize);
      s.CurrentMode = ScaleMode2;
      break;
    case ScaleMode2:
      StretchScaleLine(x, y);
      // Going back to ScaleMode1 lets the next left press redraw the same reference line.
      s.CurrentMode = ScaleMode1;
      break;
    case MeasureMode1:
      if (left) {
        // The new measurement takes the number after the counted variables. Clearing
        // MeasureCounted lets its first listing add to the count.
        FMeasureNo = s.nVariables + 1;
        s.MeasureCounted = false;
        FMeasureObj = l.AddNewObject(idMeasureLine);
        l.SetObjKind(FMeasureObj, Ctx().Option(TToolOption::LabelLines)
                                      ? TIEVObjectKind::iekLINELABEL
                                      : TIEVObjectKind::iekLINE);
        l.SetObjStyle(FMeasureObj, ievsSelectable | ievsMoveable | ievsSizeable | ievsVisible);
        l.SetObjText(FMeasureObj, "");
        l.SetObjRect(FMeasureObj, {x, y, x + 1, y + 1});
        l.SetObjPenColor(FMeasureObj, pen);
        l.SetObjLabelPosition(FMeasureObj, TIELabelPos::ielEnd);
        l.SetObjFontHeight(FMeasureObj, d.ObjectLabelSize);
        s.CurrentMode = MeasureMode2;
        KeepViewFromPutting(v);
      } else if (s.OverObject >= 0) {
        Ctx().Popup(TPopupKind::Measure, TMenuTarget{s.OverObject, 0, false});
        r.Tail = false;
      }
      break;
    case MeasureMode2: {
      std::string text = "0";
      if (IsLine(FMeasureObj)) {
        StretchMeasureLine(x, y);
        const double pixels = LineLengthPixels(l, FMeasureObj);
        if (pixels > 0) {
          text = Format("M%d=%0.2f %s ",
                        {FMeasureNo, pixels * s.Scale, LengthUnitText(s.Scale, d.Units)});
          l.SetObjText(FMeasureObj, text);
        } else {
          // A press and release at one point measures nothing; its number is given back.
          --FMeasureNo;
          RemoveMeasureLine();
        }
      }
      Ctx().SetMode(MeasureMode1);
      // The put bits are cleared again after the mode change, so that the tool, not the view,
      // draws the next line.
      KeepViewFromPutting(v);
      // After the mode's own status, which would hide the result.
      ShowMeasureText(text);
      break;
    }
    case AngleMode1:
      if (left) {
        FMeasureNo = s.nVariables + 1;
        s.MeasureCounted = false;
        // The view makes the angle from its next-object template at this press.
        const int t = TVectorLayer::kTemplate;
        l.SetObjID(t, idAngle);
        l.SetObjStyle(t, ievsSelectable | ievsMoveable | ievsVisible);
        l.SetObjKind(t, TIEVObjectKind::iekANGLE);
        l.SetObjText(t, "");
        l.SetObjPenColor(t, pen);
        s.CurrentMode = AngleMode2;
      } else {
        // In angle mode a press with another button opens the popup with OverObject as it is, -1
        // included.
        Ctx().Popup(TPopupKind::Measure, TMenuTarget{s.OverObject, 0, false});
        r.Tail = false;
      }
      break;
    case AngleMode2:
    case AngleMode3:
      // Other buttons leave the angle in progress alone.
      if (left) s.CurrentMode = s.CurrentMode == AngleMode2 ? AngleMode3 : AngleMode1;
      break;
    default:
      break;
  }
  return r;
}

void TMeasureTool::Move(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
  // Buttons are not looked at, so the line follows the pointer between the two presses without a
  // held button.
  switch (Ctx().OnScreen().CurrentMode) {
    case ScaleMode2:
      StretchScaleLine(x, y);
      break;
    case MeasureMode2:
      StretchMeasureLine(x, y);
      break;
    default:
      break;
  }
}

void TMeasureTool::ObjectCreated(int hobj) {
  TVectorLayer& l = Ctx().Layer();
  if (!l.IsObject(hobj) || l.ObjID(hobj) != idAngle) return;
  // The number is the one set at the last AngleMode1 press. For example, FMeasureNo 4 and an angle
  // of 30 give "A4=30.00°".
  l.SetObjText(hobj, Format("A%d=%0.2f°", {FMeasureNo, l.GetAngleValue(hobj)}));
  l.SetObjFontHeight(hobj, Ctx().Display().ObjectLabelSize);
}

void TMeasureTool::ObjectMoved(int hobj, int, int, int) {
  TVectorLayer& l = Ctx().Layer();
  if (!IsLine(hobj)) return;
  const double pixels = LineLengthPixels(l, hobj);
  const std::string& old = l.ObjText(hobj);
  // Because the old label holds "=", MeasureLabel keeps its number: a dragged "M2=..." stays M2
  // even when FMeasureNo is 5.
  if (hobj != FScaleObj && old.find('=') != std::string::npos) {
    const double scale = Ctx().OnScreen().Scale;
    l.SetObjText(hobj, MeasureLabel(old, FMeasureNo, pixels * scale,
                                    LengthUnitText(scale, Ctx().Display().Units)));
  } else {
    l.SetObjText(hobj, Format(" %d ", {static_cast<int>(std::lround(pixels))}));
  }
  l.SetObjFontHeight(hobj, Ctx().Display().ObjectLabelSize);
  // The label goes to the line's end when its left edge is under 10, otherwise to its beginning.
  l.SetObjLabelPosition(hobj, l.ObjLeft(hobj) < 10 ? TIELabelPos::ielEnd : TIELabelPos::ielBegin);
}
