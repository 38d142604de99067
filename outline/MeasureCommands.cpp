// The main window's side of scale and measurement: the measurement context menu, the
// Measure page's window, and the specimen information window.

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "digitize/ObjectLayer.h"
#include "imaging/ImageView.h"
#include "model/Text.h"
#include "outline/MeasureTool.h"
#include "platform/FormatSettings.h"
#include "windows/AddVariable.h"
#include "windows/HelpWindow.h"
#include "windows/MeasurePage.h"
#include "windows/lmkInfo.h"
#include "workspace/ImageToolsWindow.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

namespace {

// "A3=" of an angle labelled "A3=45.00°", else "A<no>=".
std::string AnglePrefix(const std::string& label, int no) {
  // The label's own number is kept only when the label starts with 'A' and holds '='. A label such
  // as " 12 " gives the fallback built from no, e.g. no 7 gives "A7=".
  const std::size_t eq = label.find('=');
  if (eq != std::string::npos && !label.empty() && label[0] == 'A') return label.substr(0, eq + 1);
  return Format("A%d=", {no});
}

}  // namespace

// Each popup item is named and wired through Guarded. The specimen item goes into the first menu
// titled "Spe&cimen"; if there is no such menu, no item is added.
void TMorvexF::BuildMeasureMenu() {
  // The action is returned so the caller keeps a pointer and can enable or disable it when the
  // menu opens.
  auto item = [this](const char* name, const char* text, void (TMorvexF::*handler)()) {
    QAction* a = MeasurePopupMenu->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, Guarded(handler));
    return a;
  };
  AddtolistingMenu = item("AddtolistingMenu", "Add to listing", &TMorvexF::AddtolistingMenuClick);
  AddalltolistingMenu =
      item("AddalltolistingMenu", "Add all to listing", &TMorvexF::AddalltolistingMenuClick);
  AddasvariableMenu =
      item("AddasvariableMenu", "Add as variable ...", &TMorvexF::AddasvariableMenuClick);
  MeasurePopupMenu->addSeparator();
  DeleteobjectMenu = item("DeleteobjectMenu", "Delete object", &TMorvexF::DeleteobjectMenuClick);
  RefreshdisplayMnu =
      item("RefreshdisplayMnu", "Refresh display", &TMorvexF::RefreshdisplayMnuClick);

  // The specimen's ID, comment and variables.
  for (QMenu* m : menuBar()->findChildren<QMenu*>())
    if (m->title() == "Spe&cimen") {
      Specimeninfo1 = m->addAction("Specimen info...");
      Specimeninfo1->setObjectName("Specimeninfo1");
      connect(Specimeninfo1, &QAction::triggered, this, Guarded(&TMorvexF::Specimeninfo1Click));
      break;
    }

  // Commands on one measurement wait for one under the pointer.
  connect(MeasurePopupMenu, &QMenu::aboutToShow, this, [this] {
    // This runs each time the menu opens. The single-object commands need the menu target itself
    // to be a measurement line or an angle. "Add all" needs at least one such object anywhere in
    // the layer, and the search stops at the first one found.
    const TVectorLayer& l = lmkPMimage->Layer();
    auto measurement = [&](int h) {
      return h >= 0 && l.IsObject(h) && (l.ObjID(h) == idMeasureLine || l.ObjID(h) == idAngle);
    };
    const bool one = measurement(FMenuTarget.Object);
    for (QAction* a : {AddtolistingMenu, AddasvariableMenu, DeleteobjectMenu}) a->setEnabled(one);
    bool any = false;
    for (int k = 0; k < l.ObjectsCount() && !any; ++k) any = measurement(l.GetObjFromIndex(k));
    AddalltolistingMenu->setEnabled(any);
  });

  // The text reaches the Measure page only while FMeasurePage is set; otherwise the tool's status
  // text alone shows it.
  FMeasureTool->OnMeasureText = [this](const std::string& text) {
    if (FMeasurePage) FMeasurePage->ShowMeasurement(text);
  };
}

void TMorvexF::lmkPMimageNewObject(int hobj) {
  // Only the tool of the current mode hears of the new object, if that mode has a tool.
  if (TTool* tool = ToolFor(CurrentMode)) tool->ObjectCreated(hobj);
}

int TMorvexF::MeasureTarget() const {
  // The object under the pointer wins. Otherwise the line drawn last is used, and -1 comes back
  // when neither is a measurement.
  const TVectorLayer& l = lmkPMimage->Layer();
  auto measurement = [&](int h) {
    return h >= 0 && l.IsObject(h) && (l.ObjID(h) == idMeasureLine || l.ObjID(h) == idAngle);
  };
  if (measurement(OverObject)) return OverObject;
  const int drawn = FMeasureTool->MeasureObj();
  return measurement(drawn) ? drawn : -1;
}

void TMorvexF::AddMeasureToListing(int h) {
  // A length is listed with its trimmed label, e.g. "Length = M2=3.50 mm". An empty label only
  // sets the status. An angle is listed with two decimals after its prefix. Any other kind of
  // object returns before the count is touched.
  TVectorLayer& l = lmkPMimage->Layer();
  if (h < 0 || !l.IsObject(h)) return;
  const int id = l.ObjID(h);
  if (id == idMeasureLine) {
    const std::string s = Trim(l.ObjText(h));
    SetStatus(s);
    if (s.empty()) return;
    AddToListing(Format("Length = %s", {s}));
  } else if (id == idAngle) {
    const std::string s = Format("%0.2f°", {l.GetAngleValue(h)});
    SetStatus(s);
    AddToListing("Angle = " + AnglePrefix(l.ObjText(h), FMeasureTool->MeasureNo()) + s);
  } else {
    return;
  }
  // Counted once, and only when something was written.
  if (!MeasureCounted) {
    // The tool clears MeasureCounted when a new measurement starts, so listing one measurement
    // several times still adds only one to nVariables.
    MeasureCounted = true;
    ++nVariables;
  }
}

void TMorvexF::AddtolistingMenuClick() {
  AddMeasureToListing(FMenuTarget.Object);
}

void TMorvexF::AddalltolistingMenuClick() {
  // Angles are numbered by their order in the layer (A1, A2, ...) whatever their labels say,
  // unlike AddMeasureToListing. Lines with empty labels are shown but not listed, and the status
  // ends with the last object's text.
  TVectorLayer& l = lmkPMimage->Layer();
  int angles = 0;
  bool written = false;
  for (int k = 0; k < l.ObjectsCount(); ++k) {
    const int h = l.GetObjFromIndex(k);
    const int id = l.ObjID(h);
    if (id == idMeasureLine) {
      const std::string s = Trim(l.ObjText(h));
      SetStatus(s);
      if (FMeasurePage) FMeasurePage->ShowMeasurement(s);
      if (s.empty()) continue;
      AddToListing(Format("Length = %s", {s}));
      written = true;
    } else if (id == idAngle) {
      const std::string s = Format("%0.2f°", {l.GetAngleValue(h)});
      SetStatus(s);
      AddToListing(Format("Angle = A%d=%s", {++angles, s}));
      written = true;
    }
  }
  if (written && !MeasureCounted) {
    MeasureCounted = true;
    ++nVariables;
  }
}

void TMorvexF::AddMeasureAsVariable(int h, std::optional<QPoint> at) {
  // For a line labelled "M2=3.50 mm ", the label is cut at its first space: s becomes "M2=3.50"
  // and v becomes "3.50". For angle 3 at 45°, s becomes "A3 = 45.00" and v "45.00". Other kinds of
  // object leave s empty, and nothing happens.
  TVectorLayer& l = lmkPMimage->Layer();
  if (h < 0 || !l.IsObject(h)) return;
  std::string s, v;
  const int id = l.ObjID(h);
  if (id == idMeasureLine) {
    s = Trim(l.ObjText(h));
    s = s.substr(0, s.find(' '));
    const std::size_t eq = s.find('=');
    if (eq != std::string::npos) v = s.substr(eq + 1, 99);
  } else if (id == idAngle) {
    const double a = l.GetAngleValue(h);
    v = Format("%0.2f", {a});
    std::string prefix = AnglePrefix(l.ObjText(h), FMeasureTool->MeasureNo());
    prefix.pop_back();  // the "="
    s = Format("%s = %0.2f", {prefix, a});
  }
  if (s.empty()) return;
  if (FMeasurePage) FMeasurePage->ShowMeasurement(v);
  RunAddVariable(this, s, at);
}

void TMorvexF::AddasvariableMenuClick() {
  AddMeasureAsVariable(FMenuTarget.Object, FMeasureMenuPos);
}

void TMorvexF::RefreshdisplayMnuClick() {
  RefreshDisplayMenuClick();
}

void TMorvexF::SetMeasurePage(TMeasurePage* page) {
  FMeasurePage = page;
}

TMeasurePage* TMorvexF::MeasurePage() const {
  return FMeasurePage.data();
}

void TMorvexF::OpenMeasurePage() {
  // The page is refreshed after the image tools open on it, and only if it exists.
  OpenImageTools(TImageToolsF::MeasurePage);
  if (FMeasurePage) FMeasurePage->Refresh();
}

TlmkInfoF* TMorvexF::OpenInfoWindow() const {
  // A hidden window counts as none, so StoreInfoEdits and ShowSpecimenInfo do nothing unless the
  // window is showing.
  auto* info = qobject_cast<TlmkInfoF*>(lmkInfoF.data());
  return info && info->isVisible() ? info : nullptr;
}

void TMorvexF::Specimeninfo1Click() {
  auto* info = qobject_cast<TlmkInfoF*>(lmkInfoF.data());
  // A window closed a moment ago is on its way out; a new one takes its place.
  if (!info || !info->isVisible()) {
    auto made = std::make_unique<TlmkInfoF>(this);
    made->setAttribute(Qt::WA_DeleteOnClose);
    info = made.release();  // frees itself when closed; lmkInfoF clears then
    lmkInfoF = info;
  }
  // setup refills the window each time, including when a visible one is reused.
  info->setup();
  info->show();
  info->raise();
}

void TMorvexF::StoreInfoEdits() {
  if (TlmkInfoF* info = OpenInfoWindow()) info->CopyToWorkspace();
}

void TMorvexF::ShowSpecimenInfo() {
  if (TlmkInfoF* info = OpenInfoWindow()) info->setup();
  // The scale factor is shown on the page whether or not the info window is open.
  if (FMeasurePage) FMeasurePage->ShowScaleFactor();
}
