/*
 * Gives the main window its icons, tooltips and accessible names, a help topic for F1 that follows
 * the current mode, and the first-run guide. ApplyProgramLook first sets icons on the menu
 * actions, then on the tool buttons, then installs the help callback and the guide. A tool button
 * tied to an action takes a new icon only when the action has none, so it keeps the icon set in
 * the menu pass.
 */
#include "workspace/ProgramLook.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

#include "platform/Icons.h"
#include "windows/HelpWindow.h"
#include "workspace/FirstRunGuide.h"
#include "workspace/MORVEX2_IDH.h"
#include "workspace/Morvexu2.h"

namespace {

constexpr QSize KToolIconSize(24, 24);

// The caption a button showed before it had an icon stays in its tooltip, beside the hint.
QString TipWithCaption(const QString& hint, const QString& caption) {
  // Example: for the hint "Open data or image file" and the caption "&Open", the text is "Open".
  // The hint already contains it, so the hint is returned unchanged.
  const QString text = QString(caption).remove('&');
  if (hint.isEmpty()) return text;
  if (text.isEmpty() || hint.contains(text)) return hint;
  return hint + " (" + text + ")";
}

void IconAction(QAction* a, const char* icon, const QString& hint = {}) {
  a->setIcon(ProgramIcon(icon));
  // Actions given no hint keep their existing tooltip.
  if (!hint.isEmpty()) a->setToolTip(TipWithCaption(hint, a->iconText()));
}

void IconButton(QToolButton* b, const char* icon) {
  // A button with a default action shows that action's icon, so the action is changed only when it
  // has no icon yet.
  if (b->defaultAction()) {
    if (b->defaultAction()->icon().isNull()) b->defaultAction()->setIcon(ProgramIcon(icon));
  } else {
    b->setIcon(ProgramIcon(icon));
    b->setToolTip(TipWithCaption(b->toolTip(), b->text()));
  }
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setIconSize(KToolIconSize);
  // The button shows no text once it is icon-only, so its tooltip serves as its accessible name.
  b->setAccessibleName(b->toolTip());
}

void ApplyIcons(TMorvexF& w) {
  IconAction(w.OpenfileMenu, "open", "Open data or image file");
  IconAction(w.SaveMenu, "save", "Save data to LMK file");
  IconAction(w.eXit1, "exit");
  IconAction(w.UndoMenu, "undo");
  IconAction(w.RedoMenu, "redo");
  IconAction(w.NextMenu, "next");
  IconAction(w.PreviousMenu, "previous");
  IconAction(w.GotoMenu, "goto");
  IconAction(w.DigitizeLMModeMenu, "landmark");
  IconAction(w.EditModeMenu, "edit");
  IconAction(w.DrawCVModeMenu, "curve");
  IconAction(w.OutlineModeMenu, "outline");
  IconAction(w.PaintmodeMenu, "paint");
  IconAction(w.MeasuremodeMenu, "measure");
  IconAction(w.AnglemodeMenu, "angle");
  IconAction(w.LabellandmarksMenu, "labels", "Label landmarks");
  IconAction(w.FitToWindowMnu, "fit", "Fit image to window");
  IconAction(w.ZoominMenu, "zoom-in");
  IconAction(w.ZoomoutMenu, "zoom-out");
  IconAction(w.ViewlistingMenu, "listing");
  IconAction(w.Contents1, "help");

  w.ToolPanel->setIconSize(KToolIconSize);
  IconButton(w.OpenSB, "open");
  IconButton(w.SaveSB, "save");
  IconButton(w.LeftSB, "previous");
  IconButton(w.RightSB, "next");
  IconButton(w.LabelLMSB, "labels");
  IconButton(w.ZoomFitSB, "fit");
  IconButton(w.ZoomInSB, "zoom-in");
  IconButton(w.ZoomOutSB, "zoom-out");
  IconButton(w.CloseSB, "exit");
  IconButton(w.DigitizeLMmodeSB, "landmark");
  IconButton(w.EditModeSB, "edit");
  IconButton(w.DrawCVmodeSB, "curve");
  IconButton(w.OutlineSB, "outline");
  IconButton(w.PaintModeSB, "paint");
  IconButton(w.MeasureModeSB, "measure");
  IconButton(w.AngleModeSB, "angle");
  IconButton(w.MissingLMSB, "missing");
  w.ZoomEdit->setAccessibleName(w.ZoomEdit->toolTip());
  w.setWindowIcon(ProgramIcon("morvex2"));
}

}  // namespace

// Modes that are steps of one tool share a topic: the drag modes map to the edit topic, and each
// multi-step mode maps to a single topic.
int HelpTopicOfMode(Tmode mode) {
  switch (mode) {
    case NoneMode:
      return IDH_MAIN_WINDOW;
    case DigitizeLMmode:
      return IDH_DIGITIZE_LANDMARKS;
    case EditMode:
    case DragLMmode:
    case DragCVmode:
      return IDH_EDIT_MODE;
    case DrawCVmode:
      return IDH_CURVES;
    case ScaleMode1:
    case ScaleMode2:
      return IDH_SCALE;
    case OutlineMode:
      return IDH_OUTLINE_MODE;
    case PaintMode:
      return IDH_PAINT_MODE;
    case ProfileMode:
      return IDH_PROFILE;
    case MeasureMode1:
    case MeasureMode2:
      return IDH_MEASURE_MODE;
    case AngleMode1:
    case AngleMode2:
    case AngleMode3:
      return IDH_ANGLE_MODE;
  }
  // Reached only for a value that none of the cases above lists.
  return IDH_MAIN_WINDOW;
}

TFirstRunGuide* ApplyProgramLook(TMorvexF& main) {
  ApplyIcons(main);
  // The lambda reads CurrentMode when it is called, so the topic is the one for the mode at that
  // moment.
  SetHelpTopic(&main, [] { return HelpTopicOfMode(CurrentMode); });
  return InstallFirstRunGuide(main);
}
