// The outline context menu of Outline mode: tracing, keeping the trial outline in one of four
// forms, its area and perimeter, and the two-tone preview with its pixel areas.

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "digitize/ObjectLayer.h"
#include "digitize/core/ObjectKinds.h"
#include "imaging/ImageView.h"
#include "imaging/PixelView.h"
#include "outline/MenuPlacement.h"
#include "outline/OutlineTool.h"
#include "outline/core/OutlineConvert.h"
#include "outline/core/OutlineMeasure.h"
#include "outline/core/Tracer.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

// Builds the outline popup and one extra Options item. The actions are kept in members so that
// OpenOutlineMenu can enable them before each showing.
void TMorvexF::BuildOutlineMenus() {
  // Adds an action with an object name and wires its triggered signal to the handler through
  // Guarded. It returns the action so the caller can store it.
  auto item = [this](QMenu* m, const char* name, const char* text, void (TMorvexF::*handler)()) {
    QAction* a = m->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, Guarded(handler));
    return a;
  };
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName("OutlinePopupMenu");
  OutlinePopupMenu = menu.release();  // the window owns it
  QMenu* m = OutlinePopupMenu;
  SaveasXYmenu = item(m, "SaveasXYmenu", "Save as XY coords.", &TMorvexF::SaveasXYmenuClick);
  SaveasChainMenu =
      item(m, "SaveasChainMenu", "Save as chain codes", &TMorvexF::SaveasChainMenuClick);
  SaveasradiiXYMenu =
      item(m, "SaveasradiiXYMenu", "Save as radii XY", &TMorvexF::SaveasradiiXYMenuClick);
  SaveasradiiMenu = item(m, "SaveasradiiMenu", "Save as radii", &TMorvexF::SaveasradiiMenuClick);
  DiscardTrialOutlineMenu = item(m, "DiscardTrialOutlineMenu", "Discard trial outline",
                                 &TMorvexF::DiscardTrialOutlineMenuClick);
  m->addSeparator();
  EnclosedareaMenu =
      item(m, "EnclosedareaMenu", "Enclosed area...", &TMorvexF::EnclosedareaMenuClick);
  PerimeterMenu = item(m, "PerimeterMenu", "Perimeter ...", &TMorvexF::PerimeterMenuClick);
  ViewthresholdMenu =
      item(m, "ViewthresholdMenu", "View threshold image", &TMorvexF::ViewthresholdMenuClick);
  RefreshDisplayMenu =
      item(m, "RefreshDisplayMenu", "Refresh display", &TMorvexF::RefreshDisplayMenuClick);
  m->addSeparator();
  OutlineEditmodeMenu = item(m, "OutlineEditmodeMenu", "Edit mode", &TMorvexF::EditModeSBClick);
  // The Options menu offers "Refresh display" too, after the outline options.
  if (auto* options = qobject_cast<QMenu*>(ClockwiseOutlinesMenu->parent())) {
    RefreshDisplayOptionsMenu = item(options, "RefreshDisplayOptionsMenu", "Refresh display",
                                     &TMorvexF::RefreshDisplayMenuClick);
    // addAction put the item at the end of Options; taking it out and inserting it before
    // ImageToolsMenu moves it there.
    options->removeAction(RefreshDisplayOptionsMenu);
    options->insertAction(ImageToolsMenu, RefreshDisplayOptionsMenu);
  }
}

// The seven trial-outline items work only when a trial outline with at least one point exists.
// Refresh display is enabled only while the threshold preview is shown, and View threshold only
// while it is not.
void TMorvexF::OpenOutlineMenu() {
  EditmodeMenu2->setVisible(true);
  const bool trial = TrialOutline && TrialOutline->n() > 0;
  for (QAction* a : {SaveasXYmenu, SaveasChainMenu, SaveasradiiXYMenu, SaveasradiiMenu,
                     DiscardTrialOutlineMenu, EnclosedareaMenu, PerimeterMenu})
    a->setEnabled(trial);
  RefreshDisplayMenu->setEnabled(ThresholdShown);
  ViewthresholdMenu->setEnabled(!RefreshDisplayMenu->isEnabled());
  // The menu's left edge comes from OutlineMenuLeft. For a menu 200 wide in an 800-wide window:
  // pointer x 50 gives 50; pointer 780 gives 580, since 800 < 820; pointer 400 gives 300.
  QPoint p = QCursor::pos();
  p.setX(OutlineMenuLeft(p.x(), OutlinePopupMenu->sizeHint().width(), width()));
  OutlinePopupMenu->popup(p);
}

// FOutlineTool is used without a null check, so the tool must exist before this is called.
void TMorvexF::contour(int xMouse, int yMouse) {
  FOutlineTool->Contour(xMouse, yMouse);
}

// With a tool, its Discard also removes the trial outline's drawn object and forgets the traced
// points. Without one, only the outline itself is dropped.
void TMorvexF::DiscardTrialOutline() {
  if (FOutlineTool)
    FOutlineTool->Discard();
  else
    TrialOutline.reset();
}

void TMorvexF::DiscardTrialOutlineMenuClick() {
  DiscardTrialOutline();
  SetStatus(" No outline!");
}

// Draws the tool's traced points as a polyline of the given outline type in OutlineColor and
// returns its object handle. With no points it draws nothing and returns -1.
int TMorvexF::ConvertTrialOutlineToActual(int OutlineType) {
  const std::vector<Ticoords>& pts = FOutlineTool->TrialPoints();
  if (pts.empty()) return -1;
  const int h = AddOutlinePolyline(lmkPMimage->Layer(), OutlineType, pts,
                                   static_cast<TIEColor>(OutlineColor), true);
  lmkPMimage->viewport()->update();
  return h;
}

// Returns false with no trial outline and true for one that closed. An open chain needs the user's
// yes; the question says "cut off" when the trace reached TraceCapacity points and "stopped"
// otherwise.
bool TMorvexF::AcceptOpenTrialOutline() {
  if (!TrialOutline || TrialOutline->n() == 0) return false;
  if (FOutlineTool->TrialClosed()) return true;
  const int n = static_cast<int>(TrialOutline->n());
  const std::string what = TrialOutline->n() >= TraceCapacity
                               ? Format("The outline was cut off at %d points", {n})
                               : Format("The outline stopped after %d points", {n});
  return Dialogs().AskYesNo(what +
                            " and does not go back to its start: it is an open chain, not a "
                            "closed outline.\nSave it anyway?");
}

// The handle may be -1, hence the IsObject check before colouring. The trial outline is discarded
// last: the caller has already built the entry from it, and the discard removes the trial's own
// drawn object while leaving hobj.
void TMorvexF::KeepSavedOutline(std::unique_ptr<TOutline> entry, int hobj) {
  entry->SetHObj(hobj);
  TVectorLayer& l = lmkPMimage->Layer();
  if (l.IsObject(hobj)) {
    // Drawn at once as the next rebuild would draw it.
    l.SetObjPenColor(hobj, static_cast<TIEColor>(OutlineColor));
    l.SetObjBrushStyle(hobj, TIEBrushStyle::bsClear);
  }
  if (!OutlineList) OutlineList = std::make_unique<TOutlineList>();
  OutlineList->Add(std::move(entry));
  SavejustoutlinesMenu->setEnabled(true);
  SpecimenChanged = DataChanged = true;
  MarkCaptionChanged("*");
  DiscardTrialOutline();
  lmkPMimage->viewport()->update();
}

void TMorvexF::SaveasChainMenuClick() {
  if (!AcceptOpenTrialOutline()) return;
  // ConvertTrialOutlineToActual runs as an argument, so it draws the traced points before
  // KeepSavedOutline discards them.
  std::unique_ptr<TOutline> entry = SaveAsChain(*TrialOutline);
  KeepSavedOutline(std::move(entry), ConvertTrialOutlineToActual(idOutlineChain));
}

void TMorvexF::SaveasXYmenuClick() {
  if (!AcceptOpenTrialOutline()) return;
  const int n = static_cast<int>(TrialOutline->n());
  if (n < 2) return;
  int m = n;
  // The dialog offers n and allows 2..n; if it returns nothing, all n points are kept.
  if (const std::optional<int> asked = Dialogs().InputNumber(
          Format("Number of x,y coords (2 to %d)", {n}), "Coordinates to save:", n, 2, n))
    m = *asked;
  TOutlineSaveResult r =
      SaveAsXY(*TrialOutline, static_cast<std::uint32_t>(m), Clockwise,
               OutlinelengthinstepsMenu->isChecked(), FOutlineTool->GridHeight());
  for (const std::string& line : r.Listing) AddToListing(line);
  if (!r.StatusText.empty()) SetStatus(r.StatusText);
  int h;
  // A reduced outline is drawn from its m kept points, already flipped by the grid height. A full
  // one redraws the traced points.
  if (r.Reduced) {
    h = AddOutlinePolyline(lmkPMimage->Layer(), idOutlineXY, r.DisplayPoints,
                           static_cast<TIEColor>(OutlineColor), true);
  } else {
    h = ConvertTrialOutlineToActual(idOutlineXY);
  }
  KeepSavedOutline(std::move(r.Entry), h);
}

void TMorvexF::SaveRadii(bool xy) {
  if (!AcceptOpenTrialOutline()) return;
  const int n = static_cast<int>(TrialOutline->n());
  if (n < 2) return;
  int m = n;
  if (const std::optional<int> asked = Dialogs().InputNumber(
          Format("Number of radii (2 to %d)", {n}), "Radii to save:", n, 2, n))
    m = *asked;
  const auto count = static_cast<std::uint32_t>(m);
  // The radii savers store the centroid in the trial outline. They keep fewer than m values when
  // the outline's star-shaped subset is shorter.
  TOutlineSaveResult r = xy ? SaveAsRadiiXY(*TrialOutline, count, Clockwise)
                            : SaveAsRadii(*TrialOutline, count, Clockwise);
  for (const std::string& line : r.Listing) AddToListing(line);
  const int h = AddOutlineObject(r.Entry.get());
  KeepSavedOutline(std::move(r.Entry), h);
  if (!r.StatusText.empty()) SetStatus(r.StatusText);
}

void TMorvexF::SaveasradiiMenuClick() {
  SaveRadii(false);
}

void TMorvexF::SaveasradiiXYMenuClick() {
  SaveRadii(true);
}

void TMorvexF::EnclosedareaMenuClick() {
  if (!TrialOutline || TrialOutline->n() == 0) return;
  const TAreaResult r = EnclosedArea(*TrialOutline, Scale);
  SetStatus(r.StatusText);
  for (const std::string& line : r.Listing) AddToListing(line);
}

void TMorvexF::PerimeterMenuClick() {
  if (!TrialOutline || TrialOutline->n() == 0) return;
  const TPerimeterResult r = ChainPerimeter(*TrialOutline, Scale);
  SetStatus(r.StatusText);
  for (const std::string& line : r.Listing) AddToListing(line);
}

// If the preview is not yet shown it is made first, so the black and white counts come from the
// image on screen at the current Threshold.
void TMorvexF::ViewthresholdMenuClick() {
  if (lmkPMimage->IsEmpty()) return;
  if (!ThresholdShown) ViewThresholdImage(Threshold);
  std::int32_t b = 0, w = 0;
  BWarea(PixelViewOf(lmkPMimage->IEBitmap()), Threshold, b, w);
  const std::string text = BWareaText(b, w, Scale);
  SetStatus(text);
  AddToListing(text);
}

// RestoreThresholdImage also clears ThresholdShown, so the next opening offers View threshold
// again.
void TMorvexF::RefreshDisplayMenuClick() {
  UpdateObjects();
  RestoreThresholdImage();
  lmkPMimage->viewport()->update();
}
