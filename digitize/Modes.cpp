// Interaction modes: entering a mode sets the tool buttons, the menu checks, the view's cursor
// and interaction settings and the status text.

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include "digitize/CurveTool.h"
#include "digitize/ImageProfile.h"
#include "digitize/LandmarkTool.h"
#include "digitize/ObjectLayer.h"
#include "digitize/PaintTool.h"
#include "digitize/ProfileTool.h"
#include "imaging/ImageView.h"
#include "model/Text.h"
#include "outline/MeasureTool.h"
#include "outline/OutlineTool.h"
#include "platform/Cursors.h"
#include "platform/FormatSettings.h"
#include "windows/MeasurePage.h"
#include "workspace/ImageToolsWindow.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

void TMorvexF::SetModeButtons(QToolButton* down) {
  FModeDown = down;
  const std::pair<QToolButton*, QAction*> controls[] = {{DigitizeLMmodeSB, DigitizeLMModeMenu},
                                                        {EditModeSB, EditModeMenu},
                                                        {DrawCVmodeSB, DrawCVModeMenu},
                                                        {OutlineSB, OutlineModeMenu},
                                                        {PaintModeSB, PaintmodeMenu},
                                                        {MeasureModeSB, nullptr},
                                                        {AngleModeSB, nullptr}};
  for (auto [button, item] : controls) {
    button->setChecked(button == down);
    if (item) item->setChecked(button == down);
  }
}

void TMorvexF::RestoreModeChecks() {
  SetModeButtons(FModeDown);
}

void TMorvexF::SetProfileOff() {
  horizontalProfileModeMenu->setChecked(false);
  verticalProfileModeMenu->setChecked(false);
}

void TMorvexF::SetStatus(const std::string& text) {
  FileNamePanel->setText(QString::fromStdString(text));
  // Shown at once: a trace sets its status and works on without returning to the event loop.
  if (FileNamePanel->isVisible()) FileNamePanel->repaint();
}

namespace {

// How the window shows a mode: the button set down, whether the profile items are cleared,
// the view's cursor and the status text.
struct TModeLook {
  Tmode Mode;
  QToolButton* TMorvexF::*Button;  // nullptr: all buttons up
  bool KeepButtons;                // the buttons stay as they are
  bool ProfileOff;
  int Cursor;          // kModeCursor: the cursor chosen on the image tools window
  const char* Status;  // nullptr: unchanged; Edit mode's is made from the specimen
};

constexpr int kModeCursor = -100;

constexpr TModeLook kLooks[] = {
    {DigitizeLMmode, &TMorvexF::DigitizeLMmodeSB, false, true, kModeCursor, "Mark landmarks"},
    {EditMode, &TMorvexF::EditModeSB, false, true, crDefault, nullptr},
    {DrawCVmode, &TMorvexF::DrawCVmodeSB, false, true, 7, "Draw curve"},
    {ScaleMode1, nullptr, false, true, crDefault, "Draw reference length"},
    {ScaleMode2, nullptr, true, false, crDefault, ""},
    {OutlineMode, &TMorvexF::OutlineSB, false, true, 8, " Click start position"},
    {PaintMode, &TMorvexF::PaintModeSB, false, true, 9, "Paint image"},
    {ProfileMode, nullptr, false, false, crDefault, "Profile"},
    {MeasureMode1, &TMorvexF::MeasureModeSB, false, true, crDefault, "Measure lengths"},
    {AngleMode1, &TMorvexF::AngleModeSB, false, true, crDefault, "Measure angles"},
};

const TModeLook* LookOf(Tmode m) {
  for (const TModeLook& k : kLooks)
    if (k.Mode == m) return &k;
  return nullptr;
}

}  // namespace

TTool* TMorvexF::ToolFor(Tmode m) const {
  switch (m) {
    case DigitizeLMmode:
    case EditMode:
    case DragLMmode:
    case DragCVmode:
      return FLandmarkTool.get();
    case ScaleMode1:
    case ScaleMode2:
    case MeasureMode1:
    case MeasureMode2:
    case AngleMode1:
    case AngleMode2:
    case AngleMode3:
      return FMeasureTool.get();
    case ProfileMode:
      return FProfileTool.get();
    case PaintMode:
      return FPaintTool.get();
    case DrawCVmode:
      return FCurveTool.get();
    case OutlineMode:
      return FOutlineTool.get();
    default:
      return nullptr;
  }
}

void TMorvexF::SetMode(Tmode m) {
  Screen().SetCursor(crDefault);
  OverObject = -1;
  CurrentMode = m;
  TImageView& v = *lmkPMimage;
  if (m != NoneMode) v.Deselect();
  if (const TModeLook* look = LookOf(m)) {
    if (!look->KeepButtons) SetModeButtons(look->Button ? this->*(look->Button) : nullptr);
    if (look->ProfileOff) SetProfileOff();
    v.SetViewCursor(Screen().Cursors(look->Cursor == kModeCursor ? CursorIndex : look->Cursor));
    if (m == EditMode)
      // A specimen without an image is named by its number, an unsaved video frame by its
      // frame number.
      SetStatus(!ImageFileName.empty()
                    ? Format(" %3d: %s", {CurrentSpecimen, ExtractFileName(ImageFileName)})
                : !FUnsavedFrame.empty() ? FUnsavedFrame
                                         : Format(" Specimen: %3d", {CurrentSpecimen}));
    else if (look->Status)
      SetStatus(look->Status);
  }
  // A mode with mouse work of its own ends a crop selection (its tool may take the
  // rectangular selection for itself).
  switch (m) {
    case DigitizeLMmode:
    case DrawCVmode:
    case ScaleMode1:
    case ScaleMode2:
    case OutlineMode:
    case PaintMode:
    case ProfileMode:
    case MeasureMode1:
    case AngleMode1:
      if (TImageToolsF* t = ImageTools()) t->CropOff();
      break;
    default:
      break;
  }
  if (TTool* tool = ToolFor(m)) tool->Enter(m);
  // The modes whose tools come with their own features.
  switch (m) {
    case DrawCVmode:
      DiscardTrialOutline();
      break;
    case PaintMode:
      v.SetMouseInteractVt(0);
      v.SetSelectionOptions(0);
      break;
    case ProfileMode:
      v.SetMouseInteractVt(0);
      v.SetSelectionOptions(v.SelectionOptions() & ~iesoMoveable);
      break;
    default:
      break;
  }
  if (MeasurePage()) MeasurePage()->ModeChanged();
  ToolPanel->update();
}

void TMorvexF::DigitizeLMmodeSBClick() {
  SetMode(DigitizeLMmode);
}

void TMorvexF::DigitizeLMmodeMenuClick() {
  SetMode(DigitizeLMmode);
}

void TMorvexF::EditModeSBClick() {
  SetMode(EditMode);
}

void TMorvexF::EditModeMenuClick() {
  SetMode(EditMode);
}

void TMorvexF::DrawCVmodeSBClick() {
  if (HasSpecimen()) SetMode(DrawCVmode);
}

void TMorvexF::DrawCVmodeMenuClick() {
  if (HasSpecimen()) SetMode(DrawCVmode);
}

void TMorvexF::OutlineSBClick() {
  OutlineModeMenuClick();
}

void TMorvexF::OutlineModeMenuClick() {
  if (!HasSpecimen()) return;
  OutlineModeMenu->setChecked(true);
  SetMode(OutlineMode);
}

void TMorvexF::PaintModeSBClick() {
  if (!HasSpecimen()) return;
  SetMode(lmkPMimage->IsEmpty() ? EditMode : PaintMode);
}

void TMorvexF::PaintmodeMenuClick() {
  PaintModeSBClick();
}

void TMorvexF::MeasureModeSBClick() {
  if (HasSpecimen()) SetMode(MeasureMode1);
}

void TMorvexF::MeasuremodeMenuClick() {
  if (HasSpecimen()) SetMode(MeasureMode1);
}

void TMorvexF::AngleModeSBClick() {
  if (HasSpecimen()) SetMode(AngleMode1);
}

void TMorvexF::AnglemodeMenuClick() {
  if (HasSpecimen()) SetMode(AngleMode1);
}

TImageProfileF& TMorvexF::ProfileWindow() {
  auto* w = static_cast<TImageProfileF*>(ImageProfileF.data());
  if (!w) {
    auto made = std::make_unique<TImageProfileF>(
        [this]() -> const TIEBitmap& { return lmkPMimage->IEBitmap(); },
        [this] { return !horizontalProfileModeMenu->isChecked(); }, this);
    w = made.release();  // frees itself when closed; ImageProfileF clears then
    ImageProfileF = w;
  }
  w->show();
  return *w;
}

void TMorvexF::ProfileAt(int x, int y) {
  ProfileWindow().sample(x, y);
}

void TMorvexF::horizontalProfileModeMenuClick() {
  if (horizontalProfileModeMenu->isChecked()) {
    verticalProfileModeMenu->setChecked(false);
    ProfileWindow();
    SetMode(ProfileMode);
  } else {
    SetMode(EditMode);
  }
}

void TMorvexF::verticalProfileModeMenuClick() {
  if (verticalProfileModeMenu->isChecked()) {
    horizontalProfileModeMenu->setChecked(false);
    ProfileWindow();
    SetMode(ProfileMode);
  } else {
    SetMode(EditMode);
  }
}
