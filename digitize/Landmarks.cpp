// The view's mouse events for every mode, adding and editing landmarks, the pointer readout
// and the keys of the main window.

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "digitize/LandmarkTool.h"
#include "digitize/ObjectLayer.h"
#include "digitize/ProfileTool.h"
#include "imaging/ImageView.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

void TMorvexF::MarkCaptionChanged(const char* marker) {
  setWindowTitle(QString::fromStdString(CaptionPrefix + marker + DataFileName));
}

void TMorvexF::PopupAtCursor(QMenu* menu) {
  menu->popup(QCursor::pos());
}

bool TMorvexF::Option(TToolOption o) const {
  switch (o) {
    case TToolOption::ToggleEditLMmodes:
      return ToggleEditLMmodesMenu->isChecked();
    case TToolOption::BeepOnLM:
      return BeeponLMmnu->isChecked();
    case TToolOption::CloseCurve:
      return ClosecurveMenu->isChecked();
    case TToolOption::ConfirmMissing:
      return ConfirmmissingCB->isChecked();
    case TToolOption::OutlineLengthInSteps:
      return OutlinelengthinstepsMenu->isChecked();
    case TToolOption::LabelLines:
      return LabelLines;
  }
  return false;
}

void TMorvexF::Popup(TPopupKind kind, const TMenuTarget& target) {
  FMenuTarget = target;
  if (kind == TPopupKind::Edit)
    OpenEditMenu(target);
  else if (kind == TPopupKind::Measure) {
    FMeasureMenuPos = QCursor::pos();
    PopupAtCursor(MeasurePopupMenu);
  } else {
    OpenOutlineMenu();
  }
}

void TMorvexF::OpenEditMenu(const TMenuTarget& target) {
  TVectorLayer& l = lmkPMimage->Layer();
  EditmodeMenu2->setVisible(false);
  const int h = target.Object;
  const int id = l.ObjID(h);
  const QList<QAction*> curveItems = {DeletecurvepointMenu, DeletecurveMenu,   ResamplecurveMenu,
                                      CurveAreaMenu,        SavecurveareaMenu, SavecurvelengthMenu};
  const QList<QAction*> landmarkItems = {DeletelandmarkMenu, InsertlandmarkMenu, MarkLMmissingMnu,
                                         RestoremissingLMMnu};
  const QList<QAction*> outlineItems = {DeleteoutlinepointMenu, DeleteoutlineMenu};
  auto show = [](const QList<QAction*>& items, bool on) {
    for (QAction* a : items) a->setVisible(on);
  };
  const bool landmark = ObjectKind(id).Stored == TStoredAs::Landmark;
  show(landmarkItems, landmark);
  N15->setVisible(landmark);
  show(curveItems, false);
  N14->setVisible(id == idCurve);
  show(outlineItems, false);
  if (landmark) {
    DeletelandmarkMenu->setEnabled(true);
    InsertlandmarkMenu->setEnabled(true);
    const bool missing = IsMissingMarker(l, h);
    MarkLMmissingMnu->setEnabled(!missing);
    RestoremissingLMMnu->setEnabled(missing);
  } else if (id == idCurve) {
    for (QAction* a : {DeletecurveMenu, SavecurveareaMenu, SavecurvelengthMenu, ResamplecurveMenu,
                       CurveAreaMenu})
      a->setVisible(true);
    DeletecurvepointMenu->setVisible(target.PointNear);
  } else {
    DeleteoutlineMenu->setVisible(true);
    DeleteoutlinepointMenu->setVisible(target.PointNear);
  }
  PopupAtCursor(EditPopupMenu);
}

void TMorvexF::lmkPMimageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int xScreen,
                                   int yScreen) {
  const int x = lmkPMimage->XScr2Bmp(xScreen), y = lmkPMimage->YScr2Bmp(yScreen);
  TTool* tool = ToolFor(CurrentMode);
  // Every mode with mouse work has its tool; a press in any other does nothing.
  const TPressResult r = tool ? tool->Press(Button, Shift, x, y) : TPressResult{};
  if (!r.Tail) return;
  if (r.Rebuild) UpdateObjects();
  if (SpecimenChanged) DataChanged = true;
  if (DataChanged) MarkCaptionChanged("*");
}

std::string TMorvexF::PointerReadout(int xScreen, int yScreen) const {
  if (ImageHeight == 0)
    return Format(" %d, %d", {xScreen, lmkPMimage->viewport()->height() - yScreen});
  const int x = lmkPMimage->XScr2Bmp(xScreen), y = lmkPMimage->YScr2Bmp(yScreen);
  if (x > ImageWidth || y > ImageHeight) return " ";
  const TIEBitmap& b = lmkPMimage->IEBitmap();
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height())
    return Format(" %d, %d", {x, ImageHeight - y});
  const TIERGB c = b.PixelRGB(x, y);
  if (c.r == c.g && c.g == c.b) return Format(" %d, %d =%d", {x, ImageHeight - y, int(c.r)});
  const int bgr = int(c.r) | (int(c.g) << 8) | (int(c.b) << 16);
  return Format(" %d, %d =%6x", {x, ImageHeight - y, bgr});
}

void TMorvexF::lmkPMimageMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift,
                                   int xScreen, int yScreen) {
  xyPanel->setText(QString::fromStdString(PointerReadout(xScreen, yScreen)));
  if (TTool* tool = ToolFor(CurrentMode))
    tool->Move(Buttons, Shift, lmkPMimage->XScr2Bmp(xScreen), lmkPMimage->YScr2Bmp(yScreen));
}

void TMorvexF::lmkPMimageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int xScreen,
                                 int yScreen) {
  if (TTool* tool = ToolFor(CurrentMode))
    tool->Release(Button, Shift, lmkPMimage->XScr2Bmp(xScreen), lmkPMimage->YScr2Bmp(yScreen));
  if (CurrentMode == PaintMode) UpdateMenu();
}

void TMorvexF::MissingLMSBClick() {
  if (!HasSpecimen()) return;
  // Without the confirmation option the missing landmark goes in without a question.
  const bool insert = !ConfirmmissingCB->isChecked() ||
                      Dialogs().OkCancel(TMsgKind::Warning, "Warning", "Insert missing landmark?");
  if (insert) {
    const int h = AddLMobject(0, 0);
    lmkPMimage->Layer().SetObjUserData(h, MissingMarkerData());
    ShowLandmarkCount(nLM);
    SpecimenChanged = true;
    lmkPMimage->SetMouseInteractVt(0);
  }
  DigitizeLMmodeSB->click();
}

void TMorvexF::InsertlandmarkMenuClick() {
  const int sel = FirstSelected();
  TVectorLayer& l = lmkPMimage->Layer();
  if (sel < 0 || l.ObjID(sel) != idMarker) return;
  const TIEObjRect r = l.ObjRect(sel);
  const int h = AddLMobject(r.Right + LMsize, r.Top - LMsize);
  l.SetObjBackTo(h, sel);
  l.SetObjBackTo(LabelOfMarker(l, h), sel);
  SpecimenChanged = true;
  MarkCaptionChanged("*");
  UpdateObjects();
  ShowLandmarkCount(nLM);
}

void TMorvexF::DeletelandmarkMenuClick() {
  const int h = FirstSelected();
  if (h < 0) return;
  RemoveLandmarkObjects(lmkPMimage->Layer(), h);
  SpecimenChanged = true;
  MarkCaptionChanged("*");
  UpdateObjects();
  ShowLandmarkCount(nLM);
}

void TMorvexF::MarkLMmissingMnuClick() {
  const int h = FirstSelected();
  TVectorLayer& l = lmkPMimage->Layer();
  if (h < 0 || l.ObjID(h) != idMarker || IsMissingMarker(l, h)) return;
  l.SetObjUserData(h, MissingMarkerData());
  l.SetObjWidth(h, LMsize + 1);
  l.SetObjHeight(h, LMsize + 1);
  SpecimenChanged = true;
  MarkCaptionChanged("*");
  UpdateObjects();
  ShowLandmarkCount(nLM);
}

void TMorvexF::RestoremissingLMMnuClick() {
  const int h = FirstSelected();
  TVectorLayer& l = lmkPMimage->Layer();
  if (h < 0 || l.ObjID(h) != idMarker) return;
  l.ClearObjUserData(h);
  if (l.ObjLeft(h) == -1 && l.ObjTop(h) == -1) {
    l.SetObjLeft(h, 20);
    l.SetObjTop(h, 20);
  }
  l.SetObjWidth(h, 2 * LMsize + 1);
  l.SetObjHeight(h, 2 * LMsize + 1);
  SpecimenChanged = true;
  MarkCaptionChanged("*");
  UpdateObjects();
  ShowLandmarkCount(nLM);
}

bool TMorvexF::FormKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  const bool alt = Shift & Qt::AltModifier;
  if (Key == Qt::Key_Right || Key == Qt::Key_Space || (alt && Key == Qt::Key_N)) {
    if (!RightSB->isEnabled()) return false;
    RightSBClick();
    return true;
  }
  if (alt && Key == Qt::Key_S) {
    OpenMeasurePage();
    return true;
  }
  if (Key == Qt::Key_Left || (alt && Key == Qt::Key_P)) {
    if (!LeftSB->isEnabled()) return false;
    LeftSBClick();
    return true;
  }
  return false;
}
