/*
 * Implements the tools' context for the main window: each call forwards to the window FW, to one
 * of its menu actions, or to the workspace globals OnScreen, DataSet, DisplaySettings and
 * OutlineSettings. Tools therefore change the same state the window reads. View dereferences
 * lmkPMimage, so a tool must not call it before the window has created its image view.
 */
#include "digitize/ToolHost.h"

#include <QAction>

#include "workspace/Lmkglob.h"

TImageView& TMorvexF::TToolHost::View() {
  return *FW.lmkPMimage;
}
TScreenState& TMorvexF::TToolHost::OnScreen() {
  return ::OnScreen;
}
TDataSetState& TMorvexF::TToolHost::Data() {
  return DataSet;
}
TDisplaySettings& TMorvexF::TToolHost::Display() {
  return DisplaySettings;
}
TOutlineSettings& TMorvexF::TToolHost::Outlines() {
  return OutlineSettings;
}

// Each option is the check state of the matching menu item or check box at the moment of the call;
// LabelLines is not a menu check and returns the value held as LabelLines.
bool TMorvexF::TToolHost::Option(TToolOption o) const {
  switch (o) {
    case TToolOption::ToggleEditLMmodes:
      return FW.ToggleEditLMmodesMenu->isChecked();
    case TToolOption::BeepOnLM:
      return FW.BeeponLMmnu->isChecked();
    case TToolOption::CloseCurve:
      return FW.ClosecurveMenu->isChecked();
    case TToolOption::ConfirmMissing:
      return FW.ConfirmmissingCB->isChecked();
    case TToolOption::OutlineLengthInSteps:
      return FW.OutlinelengthinstepsMenu->isChecked();
    case TToolOption::LabelLines:
      break;
  }
  return LabelLines;
}

void TMorvexF::TToolHost::SetMode(Tmode m) {
  FW.SetMode(m);
}
void TMorvexF::TToolHost::SetStatus(const std::string& text) {
  FW.SetStatus(text);
}
void TMorvexF::TToolHost::AddToListing(const std::string& line) {
  FW.AddToListing(line);
}
void TMorvexF::TToolHost::UpdateObjects() {
  FW.UpdateObjects();
}
void TMorvexF::TToolHost::ShowLandmarkCount(int n) {
  FW.ShowLandmarkCount(n);
}
// NearestPoint is stored before the menu opens so that its commands can read it. Only Measure
// selects the measure menu; any other kind opens the edit menu.
void TMorvexF::TToolHost::Popup(TPopupKind kind, int nearestPoint) {
  NearestPoint = nearestPoint;
  FW.PopupAtCursor(kind == TPopupKind::Measure ? FW.MeasurePopupMenu : FW.EditPopupMenu);
}
