/*
 * Builds the program's main window and runs its life from start to close. The constructor calls
 * the builders in a fixed order, and FormCreate then reads the settings file into the controls and
 * fields and creates the listing window. The order matters because the toolbar reuses menu
 * actions, the image view and curve tool use status-bar panels, and FormCreate uses nearly every
 * control. Menu, button and view handlers run through CallGuarded or Guarded; menu items and mode
 * buttons also call RestoreModeChecks afterwards. Key presses from anywhere in the application
 * pass through eventFilter, and closing goes through closeEvent, which may defer or refuse, then
 * FormClose writes the settings and Closed is emitted.
 */
#include "workspace/Morvexu2.h"

#include <QAbstractSpinBox>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "digitize/CurveTool.h"
#include "digitize/LandmarkTool.h"
#include "digitize/PaintTool.h"
#include "digitize/ProfileTool.h"
#include "digitize/core/ObjectKinds.h"
#include "imaging/BackgroundDecode.h"
#include "imaging/ImageView.h"
#include "model/Errors.h"
#include "outline/MeasureTool.h"
#include "outline/OutlineTool.h"
#include "outline/core/Tracer.h"
#include "platform/Cursors.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "platform/Styles.h"
#include "platform/WinPos.h"
#include "windows/Aboutu.h"
#include "windows/HelpWindow.h"
#include "windows/Lmkabout.h"
#include "windows/Lmklst.h"
#include "windows/WindowsStylesDialog.h"
#include "workspace/ImageToolsWindow.h"
#include "workspace/Lmkglob.h"
#include "workspace/MORVEX2_IDH.h"
#include "workspace/ProgramLook.h"

namespace {

// Adds a checkable action carrying only an object name and a starting state; no handler is
// connected, so callers that need one connect triggered themselves.
QAction* Check(QMenu* menu, const char* name, const char* text, bool checked) {
  QAction* a = menu->addAction(text);
  a->setObjectName(name);
  a->setCheckable(true);
  a->setChecked(checked);
  return a;
}

// The hint serves as both tooltip and status tip; the label is returned owned by the caller, who
// hands it to the status bar.
std::unique_ptr<QLabel> Panel(const char* name, const char* hint, int width) {
  auto l = std::make_unique<QLabel>();
  l->setObjectName(name);
  l->setToolTip(hint);
  l->setStatusTip(hint);
  l->setMinimumWidth(width);
  l->setFrameShape(QFrame::StyledPanel);
  return l;
}

}  // namespace

// The order of the builders is required: the toolbar takes the Open, Save, label and fit actions
// from BuildMenus as its buttons' default actions, and BuildImageView needs nLMPanel from
// BuildStatusBar for its event filter and the curve tool's text callback. The global MorvexF is
// set before FormCreate, so it already refers to this window while the settings and listing are
// created.
TMorvexF::TMorvexF(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MorvexF");
  resize(1000, 720);
  BuildMenus();
  BuildToolBar();
  BuildModeControls();
  BuildPopupMenus();
  BuildOutlineMenus();
  BuildStatusBar();
  BuildImageView();
  BuildMeasureMenu();
  ApplyProgramLook(*this);
  MorvexF = this;
  SetApplicationMainWindow(this);
  FormCreate();
}

TMorvexF::~TMorvexF() {
  // The image tools window is a top-level window of its own but works on this one.
  if (ImageToolsF) std::unique_ptr<QWidget>(ImageToolsF.data()).reset();
  // The global listing pointer is cleared only when it points at the listing this window owns,
  // because FListing is destroyed with the window and the global would otherwise be left pointing
  // at freed memory.
  if (lmkLstF == FListing.get()) lmkLstF = nullptr;
  // Cleared only if it still names this window, so a different main window registered since then
  // stays reachable.
  if (MorvexF == this) MorvexF = nullptr;
}

void TMorvexF::BuildMenus() {
  // Every item built here runs its member handler under CallGuarded and then calls
  // RestoreModeChecks, so the mode menu items and buttons are reset to the mode actually in force
  // once the handler returns. The handler is a member-function pointer captured by value.
  auto item = [this](QMenu* menu, const char* name, const char* text, auto handler) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, handler] {
      CallGuarded([this, handler] { (this->*handler)(); });
      RestoreModeChecks();
    });
    return a;
  };
  QMenu* file = menuBar()->addMenu("&File");
  QMenu* input = file->addMenu("Input source");
  // File and Scanner sit in an "Input source" submenu under File; only File gets the platform Open
  // shortcut.
  OpenfileMenu = item(input, "OpenfileMenu", "&File...", &TMorvexF::OpenfileMenuClick);
  OpenfileMenu->setShortcut(QKeySequence::Open);
  ScannerMenu = item(input, "ScannerMenu", "Scanner...", &TMorvexF::ScannerMenuClick);
  NewFromImagesMenu = item(file, "NewFromImagesMenu", "&New data set from images...",
                           &TMorvexF::NewFromImagesMenuClick);
  NewFromFolderMenu = item(file, "NewFromFolderMenu", "New data set from a &folder...",
                           &TMorvexF::NewFromFolderMenuClick);
  AppendfileMenu =
      item(file, "AppendfileMenu", "Append lmk file ...", &TMorvexF::AppendfileMenuClick);
  AppendfileMenu->setStatusTip("Append to current file");
  file->addSeparator();
  SaveMenu = item(file, "SaveMenu", "&Save data...", &TMorvexF::SaveMenuClick);
  SaveMenu->setShortcut(QKeySequence::Save);
  SaveAsMenu = item(file, "SaveAsMenu", "Save data &as...", &TMorvexF::SaveDataAsMenuClick);
  SavejustoutlinesMenu = item(file, "SavejustoutlinesMenu", "Save just &outlines...",
                              &TMorvexF::SavejustoutlinesMenuClick);
  SavejustoutlinesMenu->setEnabled(false);
  ClearfileMenu = item(file, "ClearfileMenu", "&Clear data...", &TMorvexF::ClearfileMenuClick);
  file->addSeparator();
  SaveimageMenu = item(file, "SaveimageMenu", "Save &image as...", &TMorvexF::SaveimageMenuClick);
  SaveScreenAsMenu =
      item(file, "SaveScreenAsMenu", "Save screen as ...", &TMorvexF::SaveScreenAsMenuClick);
  PrintimageMenu = item(file, "PrintimageMenu", "Print image...", &TMorvexF::PrintimageMenuClick);
  PrintScreenMenu =
      item(file, "PrintScreenMenu", "Print screen...", &TMorvexF::PrintScreenMenuClick);
  file->addSeparator();
  // Exit is wired with Guarded directly rather than through item, so no RestoreModeChecks follows;
  // its handler only asks the window to close.
  eXit1 = file->addAction("e&Xit", this, Guarded(&TMorvexF::eXit1Click));
  eXit1->setObjectName("eXit1");
  eXit1->setShortcut(QKeySequence::Quit);

  QMenu* edit = menuBar()->addMenu("&Edit");
  UndoMenu = item(edit, "UndoMenu", "&Undo ", &TMorvexF::UndoMenuClick);
  UndoMenu->setEnabled(false);
  RedoMenu = item(edit, "RedoMenu", "&Redo ", &TMorvexF::RedoMenuClick);
  RedoMenu->setEnabled(false);
  edit->addSeparator();
  CopyimageMenu = item(edit, "CopyimageMenu", "Copy image", &TMorvexF::CopyimageMenuClick);
  CopyScreenMenu = item(edit, "CopyScreenMenu", "Copy screen", &TMorvexF::CopyScreenMenuClick);

  // Alt+S is the Measure page's key, so the menu answers to Alt+C.
  QMenu* specimen = menuBar()->addMenu("Spe&cimen");
  // Next and Previous share their handlers with the toolbar's > and < buttons; they, Go to, and
  // the arrow buttons all start disabled.
  NextMenu = item(specimen, "NextMenu", "&Next ", &TMorvexF::RightSBClick);
  PreviousMenu = item(specimen, "PreviousMenu", "&Previous", &TMorvexF::LeftSBClick);
  GotoMenu = item(specimen, "GotoMenu", "&Go to specimen ...", &TMorvexF::GotoMenuClick);
  specimen->addSeparator();
  DeletecurrentspecimenMenu = item(specimen, "DeletecurrentspecimenMenu", "Delete current specimen",
                                   &TMorvexF::DeletecurrentspecimenMenuClick);
  PredictLandmarksMenu = item(specimen, "PredictLandmarksMenu", "Predict &landmarks...",
                              &TMorvexF::PredictLandmarksMenuClick);
  AcceptPredictionMenu = item(specimen, "AcceptPredictionMenu", "&Accept predicted landmarks",
                              &TMorvexF::AcceptPredictionMenuClick);
  // Ctrl+Return accepts the prediction; the item starts disabled.
  AcceptPredictionMenu->setShortcut(QKeySequence("Ctrl+Return"));
  AcceptPredictionMenu->setEnabled(false);
  NextMenu->setEnabled(false);
  PreviousMenu->setEnabled(false);
  GotoMenu->setEnabled(false);

  QMenu* modes = menuBar()->addMenu("&Modes");
  // Wraps item, so mode entries also get the guarded call and RestoreModeChecks, and makes them
  // checkable so they can show the current mode. The lambda captures item by reference and is used
  // only inside this function.
  auto mode = [&](const char* name, const char* text, auto handler) {
    QAction* a = item(modes, name, text, handler);
    a->setCheckable(true);
    return a;
  };
  DigitizeLMModeMenu =
      mode("DigitizeLMModeMenu", "Digitize landmarks", &TMorvexF::DigitizeLMmodeMenuClick);
  EditModeMenu = mode("EditModeMenu", "Edit mode", &TMorvexF::EditModeMenuClick);
  DrawCVModeMenu = mode("DrawCVModeMenu", "Draw curves", &TMorvexF::DrawCVmodeMenuClick);
  OutlineModeMenu = mode("OutlineModeMenu", "Outline mode", &TMorvexF::OutlineModeMenuClick);
  PaintmodeMenu = mode("PaintmodeMenu", "Draw on image mode", &TMorvexF::PaintmodeMenuClick);
  MeasuremodeMenu = mode("MeasuremodeMenu", "Measure mode", &TMorvexF::MeasuremodeMenuClick);
  AnglemodeMenu = mode("AnglemodeMenu", "Angle mode", &TMorvexF::AnglemodeMenuClick);
  QMenu* profile = modes->addMenu("Profile");
  // The two profile items are checkable but belong to no action group, so nothing here makes them
  // exclusive; horizontal starts checked.
  horizontalProfileModeMenu = item(profile, "horizontalProfileModeMenu", "horizonal",
                                   &TMorvexF::horizontalProfileModeMenuClick);
  verticalProfileModeMenu =
      item(profile, "verticalProfileModeMenu", "vertical", &TMorvexF::verticalProfileModeMenuClick);
  horizontalProfileModeMenu->setCheckable(true);
  verticalProfileModeMenu->setCheckable(true);
  horizontalProfileModeMenu->setChecked(true);
  modes->addSeparator();
  // Close curve has no triggered handler here; it carries only a checked state.
  ClosecurveMenu = Check(modes, "ClosecurveMenu", "Close curve", false);

  QMenu* view = menuBar()->addMenu("&View");
  ViewlistingMenu =
      view->addAction("View listing...", this, Guarded(&TMorvexF::ViewlistingMenuClick));
  ViewlistingMenu->setObjectName("ViewlistingMenu");

  QMenu* options = menuBar()->addMenu("&Options");
  // Options wired with connect to triggered get no RestoreModeChecks. triggered is emitted after a
  // checkable action has toggled, so each handler sees the new checked state.
  LabellandmarksMenu = Check(options, "LabellandmarksMenu", "Label landmarks", false);
  LabellandmarksMenu->setStatusTip("Number the landmarks?");
  connect(LabellandmarksMenu, &QAction::triggered, this,
          Guarded(&TMorvexF::LabellandmarksMenuClick));
  TemplateMenu = Check(options, "TemplateMenu", "Template mode", false);
  connect(TemplateMenu, &QAction::triggered, this, Guarded(&TMorvexF::TemplateMenuClick));
  // Fit to window starts checked; ReadSettings later overrides it from the FitImage key.
  FitToWindowMnu = Check(options, "FitToWindowMnu", "Fit to window", true);
  connect(FitToWindowMnu, &QAction::triggered, this, Guarded(&TMorvexF::FitToWindowMnuClick));
  ZoominMenu = item(options, "ZoominMenu", "Zoom in", &TMorvexF::ZoomInSBClick);
  ZoominMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  ZoomoutMenu = item(options, "ZoomoutMenu", "Zoom out", &TMorvexF::ZoomOutSBClick);
  ZoomoutMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
  RetainzoomMenu = Check(options, "RetainzoomMenu", "Retain zoom", false);
  MousewheelzoomsMenu = Check(options, "MousewheelzoomsMenu", "Mouse wheel zooms", false);
  options->addSeparator();
  BeeponLMmnu = Check(options, "BeeponLMmnu", "Beep on landmark added", false);
  ToggleEditLMmodesMenu = Check(options, "ToggleEditLMmodesMenu", "Toggle Edit/LM modes", true);
  ConfirmmissingCB = Check(options, "ConfirmmissingCB", "Confirm insert missing landmarks?", true);
  WarnlandmarksnotsameMenu =
      Check(options, "WarnlandmarksnotsameMenu", "Warn if landmark counts differ", true);
  IncludeimagepathMenu = Check(options, "IncludeimagepathMenu", "Include image path", false);
  QuerysaveimageMenu = Check(options, "QuerysaveimageMenu", "Query save image", true);
  options->addSeparator();
  OutlinelengthinstepsMenu =
      Check(options, "OutlinelengthinstepsMenu", "Outline length in steps", true);
  ClockwiseOutlinesMenu = Check(options, "ClockwiseOutlinesMenu", "Clockwise outlines", false);
  connect(ClockwiseOutlinesMenu, &QAction::triggered, this,
          Guarded(&TMorvexF::ClockwiseOutlinesMenuClick));
  ImageToolsMenu = Check(options, "ImageToolsMenu", "Image tools...", false);
  ImageToolsMenu->setStatusTip("Toolbar for editing image");
  connect(ImageToolsMenu, &QAction::triggered, this, Guarded(&TMorvexF::ImageToolsMenuClick));
  options->addSeparator();
  QMenu* decimal = options->addMenu("Decimal character");
  // The group is parented to the window, which deletes it; the unique_ptr is released at once so
  // only the parent owns it.
  FDecimalGroup = std::make_unique<QActionGroup>(this).release();  // the window owns it
  // Exclusive means checking one decimal item unchecks the other, so exactly one shows as chosen.
  FDecimalGroup->setExclusive(true);
  DecimalMenuPeriod = Check(decimal, "DecimalMenuPeriod", "Period (.)", true);
  DecimalMenuComma = Check(decimal, "DecimalMenuComma", "Comma (,)", false);
  FDecimalGroup->addAction(DecimalMenuPeriod);
  FDecimalGroup->addAction(DecimalMenuComma);
  connect(DecimalMenuPeriod, &QAction::triggered, this, Guarded(&TMorvexF::DecimalMenuPeriodClick));
  connect(DecimalMenuComma, &QAction::triggered, this, Guarded(&TMorvexF::DecimalMenuCommaClick));
  options->addSeparator();
  WindowsStylesMenu =
      options->addAction("Windows styles ...", this, Guarded(&TMorvexF::WindowsStylesClick));
  WindowsStylesMenu->setObjectName("WindowsStylesMenu");

  QMenu* help = menuBar()->addMenu("&Help");
  Contents1 = help->addAction("Contents", this, Guarded(&TMorvexF::Contents1Click));
  Contents1->setObjectName("Contents1");
  WebSiteMenu = help->addAction("Morvex2 on the web", this, Guarded(&TMorvexF::WebSiteClick));
  WebSiteMenu->setObjectName("WebSiteMenu");
  About1 = help->addAction("About...", this, Guarded(&TMorvexF::About1Click));
  About1->setObjectName("About1");
}

// The button lambda creates each tool button, hands ownership to the toolbar through addWidget,
// and returns a raw pointer kept in the matching field.
void TMorvexF::BuildToolBar() {
  ToolPanel = addToolBar("Tools");
  ToolPanel->setObjectName("ToolPanel");
  ToolPanel->setMovable(false);
  auto button = [this](const char* name, const char* text, const char* hint) {
    auto b = std::make_unique<QToolButton>();
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    QToolButton* p = b.get();
    ToolPanel->addWidget(b.release());
    return p;
  };
  OpenSB = button("OpenSB", "Open", "Open data or image file");
  // With a default action the button's label, tip, enabled state and click come from the action,
  // so Open and Save on the toolbar do exactly what the File menu items do.
  OpenSB->setDefaultAction(OpenfileMenu);
  SaveSB = button("SaveSB", "Save", "Save data to LMK file");
  SaveSB->setDefaultAction(SaveMenu);
  // Text only, so the button shows no icon even if the action gets one.
  SaveSB->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolPanel->addSeparator();
  LeftSB = button("LeftSB", "<", "Get previous image");
  connect(LeftSB, &QToolButton::clicked, this, Guarded(&TMorvexF::LeftSBClick));
  RightSB = button("RightSB", ">", "Get next image");
  connect(RightSB, &QToolButton::clicked, this, Guarded(&TMorvexF::RightSBClick));
  LeftSB->setEnabled(false);
  RightSB->setEnabled(false);
  ToolPanel->addSeparator();
  // A setting shown by a button and a menu item is one setting: they share the action.
  LabelLMSB = button("LabelLMSB", "#", "Label landmarks");
  // Once the action is the button's default action the button shows the action's icon text and
  // tooltip, so "#" and the tip are set on the action rather than kept from the button.
  LabellandmarksMenu->setIconText("#");
  LabellandmarksMenu->setToolTip("Label landmarks");
  LabelLMSB->setDefaultAction(LabellandmarksMenu);
  ZoomFitSB = button("ZoomFitSB", "fit", "Fit image to window");
  FitToWindowMnu->setIconText("fit");
  FitToWindowMnu->setToolTip("Fit image to window");
  ZoomFitSB->setDefaultAction(FitToWindowMnu);
  // The zoom field starts at "1", matching ZoomFactor 1.0 set in FormCreate; finishing an edit
  // calls ZoomEditExit.
  auto zoom = std::make_unique<QLineEdit>("1");
  zoom->setObjectName("ZoomEdit");
  zoom->setToolTip("Zoom factor");
  zoom->setMaximumWidth(60);
  zoom->setAccessibleName("Zoom factor");
  ZoomEdit = zoom.get();
  connect(ZoomEdit, &QLineEdit::editingFinished, this, Guarded(&TMorvexF::ZoomEditExit));
  ZoomEdit->installEventFilter(this);  // a double click applies the typed zoom too
  ToolPanel->addWidget(zoom.release());
  ZoomInSB = button("ZoomInSB", "+", "Zoom in");
  connect(ZoomInSB, &QToolButton::clicked, this, Guarded(&TMorvexF::ZoomInSBClick));
  ZoomOutSB = button("ZoomOutSB", "-", "Zoom out");
  connect(ZoomOutSB, &QToolButton::clicked, this, Guarded(&TMorvexF::ZoomOutSBClick));
  ToolPanel->addSeparator();
  // The Tools button is checkable on its own and not tied to the Image tools menu action, so each
  // keeps its own checked state.
  ImageToolsSB = button("ImageToolsSB", "Tools", "Image edit tools");
  ImageToolsSB->setCheckable(true);
  connect(ImageToolsSB, &QToolButton::clicked, this, Guarded(&TMorvexF::ImageToolsSBClick));
  ToolPanel->addSeparator();
  // Exit on the toolbar uses the same handler as File > Exit and ends in closeEvent.
  CloseSB = button("CloseSB", "Exit", "Exit program");
  connect(CloseSB, &QToolButton::clicked, this, Guarded(&TMorvexF::eXit1Click));
}

void TMorvexF::BuildModeControls() {
  ToolPanel->addSeparator();
  // Mode buttons are checkable so they can show the current mode. A click toggles the check before
  // the handler runs, which is why RestoreModeChecks follows the guarded call.
  auto modeButton = [this](const char* name, const char* text, const char* hint,
                           void (TMorvexF::*handler)()) {
    auto b = std::make_unique<QToolButton>();
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    QToolButton* p = b.get();
    connect(p, &QToolButton::clicked, this, [this, handler] {
      CallGuarded([this, handler] { (this->*handler)(); });
      // A press that entered no mode leaves the buttons as the mode has them.
      RestoreModeChecks();
    });
    ToolPanel->addWidget(b.release());
    return p;
  };
  DigitizeLMmodeSB =
      modeButton("DigitizeLMmodeSB", "LM", "Digitize landmarks", &TMorvexF::DigitizeLMmodeSBClick);
  EditModeSB =
      modeButton("EditModeSB", "Edit", "Edit landmarks & curves", &TMorvexF::EditModeSBClick);
  DrawCVmodeSB =
      modeButton("DrawCVmodeSB", "Curve", "Draw background curves", &TMorvexF::DrawCVmodeSBClick);
  OutlineSB = modeButton("OutlineSB", "Outline", "Outline object", &TMorvexF::OutlineSBClick);
  PaintModeSB = modeButton("PaintModeSB", "Paint", "Draw on image", &TMorvexF::PaintModeSBClick);
  MeasureModeSB = modeButton("MeasureModeSB", "Length", "Make linear measurements",
                             &TMorvexF::MeasureModeSBClick);
  AngleModeSB =
      modeButton("AngleModeSB", "Angle", "Make angle measurements", &TMorvexF::AngleModeSBClick);
  // The missing-landmark button is built apart from the mode buttons: it is not checkable and no
  // RestoreModeChecks follows its handler.
  auto m = std::make_unique<QToolButton>();
  m->setObjectName("MissingLMSB");
  m->setText("M");
  m->setToolTip("Next LM is missing");
  MissingLMSB = m.get();
  connect(MissingLMSB, &QToolButton::clicked, this, Guarded(&TMorvexF::MissingLMSBClick));
  ToolPanel->addWidget(m.release());
}

void TMorvexF::BuildPopupMenus() {
  // Popup menus are parented to the window, which deletes them; the raw pointer is all that is
  // kept.
  auto menu = [this](const char* name) {
    auto m = std::make_unique<QMenu>(this);
    m->setObjectName(name);
    return m.release();  // the window owns it
  };
  // A null handler leaves the item unconnected; Cancel uses this, so choosing it only closes the
  // menu. Popup items use Guarded without RestoreModeChecks, including the two that switch modes.
  auto item = [this](QMenu* m, const char* name, const char* text, void (TMorvexF::*handler)()) {
    QAction* a = m->addAction(text);
    a->setObjectName(name);
    if (handler) connect(a, &QAction::triggered, this, Guarded(handler));
    return a;
  };
  // Separators are given object names like the items.
  auto separator = [](QMenu* m, const char* name) {
    QAction* a = m->addSeparator();
    a->setObjectName(name);
    return a;
  };
  EditPopupMenu = menu("EditPopupMenu");
  QMenu* e = EditPopupMenu;
  DeletelandmarkMenu =
      item(e, "DeletelandmarkMenu", "Delete landmark", &TMorvexF::DeletelandmarkMenuClick);
  InsertlandmarkMenu =
      item(e, "InsertlandmarkMenu", "Insert landmark", &TMorvexF::InsertlandmarkMenuClick);
  MarkLMmissingMnu =
      item(e, "MarkLMmissingMnu", "Mark LM missing", &TMorvexF::MarkLMmissingMnuClick);
  RestoremissingLMMnu =
      item(e, "RestoremissingLMMnu", "Restore missing LM", &TMorvexF::RestoremissingLMMnuClick);
  N15 = separator(e, "N15");
  DeletecurvepointMenu =
      item(e, "DeletecurvepointMenu", "Delete curve point", &TMorvexF::DeletecurvepointMenuClick);
  DeletecurveMenu = item(e, "DeletecurveMenu", "Delete curve", &TMorvexF::DeletecurveMenuClick);
  ResamplecurveMenu =
      item(e, "ResamplecurveMenu", "Resample curve", &TMorvexF::ResamplecurveMenuClick);
  CurveAreaMenu = item(e, "CurveAreaMenu", "Curve area", &TMorvexF::CurveAreaMenuClick);
  SavecurveareaMenu =
      item(e, "SavecurveareaMenu", "Save curve area", &TMorvexF::SavecurveareaMenuClick);
  CurvelengthMenu = item(e, "CurvelengthMenu", "Curve length", &TMorvexF::CurvelengthMenuClick);
  SavecurvelengthMenu =
      item(e, "SavecurvelengthMenu", "Save curve length", &TMorvexF::SavecurvelengthMenuClick);
  N14 = separator(e, "N14");
  DeleteoutlinepointMenu = item(e, "DeleteoutlinepointMenu", "Delete outline point",
                                &TMorvexF::DeleteoutlinepointMenuClick);
  DeleteoutlineMenu =
      item(e, "DeleteoutlineMenu", "Delete outline", &TMorvexF::DeleteoutlineMenuClick);
  e->addSeparator();
  EditmodeMenu2 = item(e, "EditmodeMenu2", "Edit mode", &TMorvexF::EditModeSBClick);
  DigitizemodeMenu = item(e, "DigitizemodeMenu", "Digitize mode", &TMorvexF::DigitizeLMmodeSBClick);
  CancelMenu = item(e, "CancelMenu", "Cancel", nullptr);

  // The measure popup is created empty here.
  MeasurePopupMenu = menu("MeasurePopupMenu");
}

void TMorvexF::BuildImageView() {
  auto view = std::make_unique<TImageView>();
  view->setObjectName("lmkPMimage");
  lmkPMimage = view.get();
  ImageArea = lmkPMimage;
  // The window takes ownership through setCentralWidget; lmkPMimage and ImageArea are two
  // non-owning pointers to the same view.
  setCentralWidget(view.release());
  TImageView& v = *lmkPMimage;
  v.SetPutObjectIDs(idMeasureLine, idAngle);
  connect(&v, &TImageView::MouseDown, this, Guarded(&TMorvexF::lmkPMimageMouseDown));
  connect(&v, &TImageView::MouseMove, this, Guarded(&TMorvexF::lmkPMimageMouseMove));
  connect(&v, &TImageView::MouseUp, this, Guarded(&TMorvexF::lmkPMimageMouseUp));
  connect(&v, &TImageView::ObjectOver, this, Guarded(&TMorvexF::lmkPMimageObjectOver));
  connect(&v, &TImageView::SelectObject, this, Guarded(&TMorvexF::lmkPMimageSelectObject));
  connect(&v, &TImageView::ObjectMoveResize, this, Guarded(&TMorvexF::lmkPMimageObjectMoveResize));
  connect(&v, &TImageView::ObjectClick, this, Guarded(&TMorvexF::lmkPMimageObjectClick));
  connect(&v, &TImageView::ObjectDblClick, this, Guarded(&TMorvexF::lmkPMimageObjectDblClick));
  // The zoom signals use a direct connection, so their handlers run inside the view's emit, before
  // the view's own code after the signal goes on.
  connect(&v, &TImageView::ZoomIn, this, Guarded(&TMorvexF::lmkPMimageZoomIn),
          Qt::DirectConnection);
  connect(&v, &TImageView::ZoomOut, this, Guarded(&TMorvexF::lmkPMimageZoomOut),
          Qt::DirectConnection);
  connect(&v, &TImageView::NewObject, this, Guarded(&TMorvexF::lmkPMimageNewObject));
  // The window serves as the tool context for every tool; each tool is a member of the window and
  // goes with it.
  TToolContext& tools = *this;
  FPaintTool = std::make_unique<TPaintTool>(tools, [this] {
    // A stroke is drawn on the real image and is one step of its own.
    RestoreThresholdImage();
    SaveImageStep("Paint");
  });
  FLandmarkTool = std::make_unique<TLandmarkTool>(tools);
  FMeasureTool = std::make_unique<TMeasureTool>(tools);
  // The profile tool reports a picked point, and ProfileAt handles those coordinates.
  FProfileTool = std::make_unique<TProfileTool>(tools, [this](int x, int y) { ProfileAt(x, y); });
  // Curve-tool messages are written to the landmark-count panel, which must already exist, hence
  // BuildStatusBar runs first.
  FCurveTool = std::make_unique<TCurveTool>(
      tools, [this](const std::string& t) { nLMPanel->setText(QString::fromStdString(t)); });
  // The outline tool's callback puts back the real image in place of the threshold view.
  FOutlineTool = std::make_unique<TOutlineTool>(tools, [this] { RestoreThresholdImage(); });
  // The filters on the view and its viewport let the window see the view's resizes; the one on
  // nLMPanel turns a click on it into nLMPanelClick.
  v.installEventFilter(this);
  v.viewport()->installEventFilter(this);
  nLMPanel->installEventFilter(this);
  // The stepping keys work whatever control of the window has the focus.
  qApp->installEventFilter(this);
}

bool TMorvexF::eventFilter(QObject* watched, QEvent* e) {
  // The fit follows the view's own size, whatever changed it.
  if (watched == lmkPMimage && e->type() == QEvent::Resize) CallGuarded([this] { FormResize(); });
  // A double click applies the typed zoom and is then passed on, so the line edit still receives
  // the click.
  if (watched == ZoomEdit && e->type() == QEvent::MouseButtonDblClick) {
    CallGuarded([this] { ZoomEditExit(); });
    return QMainWindow::eventFilter(watched, e);
  }
  // Because the filter is installed on the whole application, every key press anywhere passes
  // here. First ZoomKey gets any key sent to a widget of this window and consumes it when it
  // zooms; then keys for text fields, for other windows, or for objects that are not widgets are
  // left alone; every other key goes to FormKeyDown, and is consumed only if that returns true.
  if (e->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    // The zoom keys work whatever control of the window has the focus, text fields included.
    if (w && w->window() == this) {
      auto* k = static_cast<QKeyEvent*>(e);
      bool zoomed = false;
      // zoomed starts false, so if the guarded ZoomKey call does not return a result the key goes
      // on to the rest of the filter.
      CallGuarded([&] { zoomed = ZoomKey(k->key(), k->modifiers()); });
      if (zoomed) return true;
    }
    // Keys typed into text fields, menus and other windows are theirs.
    const bool text = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                      qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
    if (!w || w->window() != this || text) return QMainWindow::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (FormKeyDown(k->key(), k->modifiers())) return true;
  } else if (watched == nLMPanel && e->type() == QEvent::MouseButtonRelease) {
    nLMPanelClick();
    return true;
  }
  return QMainWindow::eventFilter(watched, e);
}

// Keys sent to the window itself get the same FormKeyDown handling; an unhandled key goes to
// QMainWindow so it can travel on as usual.
void TMorvexF::keyPressEvent(QKeyEvent* e) {
  if (FormKeyDown(e->key(), e->modifiers())) {
    e->accept();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void TMorvexF::BuildStatusBar() {
  // The lambda stores each label's address into the given field before the status bar takes
  // ownership; panels appear left to right in the order added, and only the file-name panel has
  // stretch 1, so it takes any spare width.
  auto add = [this](const char* name, const char* hint, int width, int stretch, QLabel*& field) {
    auto p = Panel(name, hint, width);
    field = p.get();
    statusBar()->addWidget(p.release(), stretch);
  };
  add("xyPanel", "xy coordinates", 110, 0, xyPanel);
  add("FileNamePanel", "File name & messages", 260, 1, FileNamePanel);
  add("nSpecPanel", "Number of specimens in file", 80, 0, nSpecPanel);
  add("nLMPanel", "Number of landmarks", 110, 0, nLMPanel);
  add("MissingPanel", "Missing landmarks", 120, 0, MissingPanel);
  // The missing-landmark panel starts hidden.
  MissingPanel->setVisible(false);
  // The load progress bar is hidden until an image is loading; its format shows the percentage,
  // for example "Loading 40%".
  LoadProgress = new QProgressBar(statusBar());
  LoadProgress->setObjectName("LoadProgress");
  LoadProgress->setAccessibleName("Loading image");
  LoadProgress->setToolTip("Loading image");
  LoadProgress->setFormat("Loading %p%");
  LoadProgress->setMaximumWidth(160);
  LoadProgress->setVisible(false);
  statusBar()->addWidget(LoadProgress);
  add("TemplatePanel", "Template mode", 40, 0, TemplatePanel);
  add("ScalePanel", "Scale factor", 100, 0, ScalePanel);
  add("ReviewPanel", "Review state of predicted landmarks", 170, 0, ReviewPanel);
}

// Only EConvertError is caught; any other exception from reading the setting is passed to the
// caller.
int TMorvexF::SafeIniInt(const std::string& section, const std::string& key, int def) {
  // A value that is not an integer keeps the default; the other settings are still read.
  try {
    return ReadIniInt(section, key, def);
  } catch (const EConvertError&) {
    return def;
  }
}

// The stored character defaults to the system separator, and an empty value falls back to it too;
// anything but '.' or ',' becomes '.'. Example: with a ',' system separator and no key, ',' is
// used; a stored "x" gives '.'. The thousand separator is set to ',' in every case.
void TMorvexF::ReadDecimalChar() {
  const char system = SystemDecimalSeparator();
  std::string s = IniFile->ReadString("Config", "DecimalChar", std::string(1, system));
  if (s.empty()) s = std::string(1, system);
  char d = s[0];
  if (d != '.' && d != ',') d = '.';
  SetFormatDecimalSeparator(d);
  SetThousandSeparator(',');
  // setChecked does not emit triggered, so the decimal handlers do not run here; the separator has
  // already been set above.
  if (d == '.')
    DecimalMenuPeriod->setChecked(true);
  else
    DecimalMenuComma->setChecked(true);
}

// An empty name or a style that is not found ends in the same fallback style; when it is not found
// the error is shown first. Exceptions other than EStyleNotFound pass to the caller.
void TMorvexF::ReadStyle() {
  const std::string name = IniFile->ReadString("Style", "Name", "");
  if (!name.empty()) {
    try {
      TStyleManager::SetStyle(name);
      return;
    } catch (const EStyleNotFound& e) {
      // Reported, then the program goes on in its own style.
      Dialogs().ShowError(e.what());
    }
  }
  TStyleManager::TrySetStyle("Iceberg Classico");
}

void TMorvexF::FormCreate() {
  // Settings folder and file.
  const std::string exeDir = QCoreApplication::applicationDirPath().toStdString();
  const std::string folder = SettingsFolder(ProgramArguments, exeDir, SharedDataFolder());
  // mkpath creates the folder and any missing parents, and succeeds if they already exist, so the
  // ini file can be opened inside it.
  QDir().mkpath(QString::fromStdString(folder));
  IniFileName = MakeIniFileName(folder);
  IniFile = std::make_unique<TIniFile>(IniFileName);

  CaptionPrefix = std::string("Morvex2 ver. 2.32") + " 64 bits" + ": ";
  setWindowTitle(QString::fromStdString(CaptionPrefix));
  ReadDecimalChar();
  ReadStyle();

  // Clears the auxiliary window pointers, so the checks made on them later see no window until one
  // is created.
  lmkInfoF = ImageToolsF = ResampleCurveF = multiF = ImageProfileF = FileExistsF = nullptr;
  lmkAboutF = nullptr;
  lmkLstF = nullptr;

  ScaleList.clear();
  ZoomFactor = 1.0;
  ZoomEdit->setText("1");
  SourceKind = 0;
  ActiveSpecimen = nullptr;
  Scale = 1.0;
  ForgetThresholdImage();

  // Each start begins with an empty data list and zero specimens; saving is enabled even with no
  // data.
  DataList = std::make_unique<TdataList>();
  SaveSB->setEnabled(true);
  SaveMenu->setEnabled(true);
  SaveAsMenu->setEnabled(true);

  nSpecimens = CurrentSpecimen = PrevSpecimen = 0;
  DataChanged = SpecimenChanged = ImageChanged = false;
  ImageFileName.clear();
  ImagePathName.clear();
  FullFileName.clear();
  DataFileName.clear();
  OverObject = -1;
  WindowPixels = false;
  LabelSize = 12;
  Threshold = 128;
  Dark = true;
  ToolPage = 0;
  TrialOutline.reset();
  OutlineList.reset();
  FMeasureTool->Reset();
  // LMsize here is still its value from before ReadSettings runs below, so the selection distance
  // is that value plus two.
  lmkPMimage->SetMaxSelectionDistance(LMsize + 2);

  LoadProgramCursors();
  // The cursor setting is clamped to 1..9: 0 gives 1, 12 gives 9, and a value that is not an
  // integer keeps the default 1.
  CursorIndex = std::clamp(SafeIniInt("Options", "Cursor", 1), 1, 9);
  lmkPMimage->SetViewCursor(Screen().Cursors(CursorIndex));
  // Up to nine undo steps; both stacks are emptied and the Undo and Redo items disabled, so a new
  // start has nothing to undo.
  lmkPMimage->Proc().SetUndoLimit(9);
  lmkPMimage->Proc().ClearAllUndo();
  lmkPMimage->Proc().ClearAllRedo();
  UndoMenu->setEnabled(false);
  RedoMenu->setEnabled(false);

  ReadSettings();
  // Applies the wheel option read by ReadSettings once. The toggled connection is made only
  // afterwards, so the setChecked inside ReadSettings does not run the handler.
  auto wheel = [this] {
    lmkPMimage->SetMouseWheelAction(MousewheelzoomsMenu->isChecked()
                                        ? TIEMouseWheelAction::iemwZoom
                                        : TIEMouseWheelAction::iemwVScroll);
  };
  wheel();
  connect(MousewheelzoomsMenu, &QAction::toggled, this,
          Guarded(&TMorvexF::MousewheelzoomsMenuClick));
  // Grips are invisible.
  lmkPMimage->SetObjGripSize(0);
  lmkPMimage->SetObjGripBrushStyle(TIEBrushStyle::bsClear);

  // The listing is created here; ViewlistingMenuClick creates a new one if the global pointer is
  // ever null. The outline-direction line depends on Clockwise, which ReadSettings has just set.
  auto listing = std::make_unique<TlmkLstF>(ProgramIni());
  FListing = std::move(listing);
  lmkLstF = FListing.get();
  lmkLstF->Setup("Morvex2", "2.32", std::to_string(QDate::currentDate().year()), 1);
  lmkLstF->Initialize();
  lmkLstF->add(Clockwise ? "Outline contours will be traced clockwise."
                         : "Outline contours will be traced counter clockwise.");
  // SetMode comes last, once every control and tool it may touch exists.
  SetMode(NoneMode);
}

// Most keys use the field's current value as the default, so a missing key keeps it. Keys read
// through SafeIniInt keep the default when the value is not an integer; those read straight from
// the ini file get no such protection.
void TMorvexF::ReadSettings() {
  TIniFile& ini = *IniFile;
  LabellandmarksMenu->setChecked(ReadIniBool("Options", "LabelLM", false));
  TemplateMenu->setChecked(ReadIniBool("Options", "Template", false));
  FitToWindowMnu->setChecked(ReadIniBool("Options", "FitImage", true));
  LMcolor = SafeIniInt("Options", "LMcolor", LMcolor);
  LMsize = SafeIniInt("Options", "LMsize", LMsize);
  LMfill = ReadIniBool("Options", "LMfill", LMfill);
  LabelColor = SafeIniInt("Options", "LabelColor", LabelColor);
  LabelSize = SafeIniInt("Options", "LabelSize", LabelSize);
  WindowPixels = ReadIniBool("Options", "WindowPixels", WindowPixels);
  LabelBold = ReadIniBool("Options", "LabelBold", LabelBold);
  CurveColor = SafeIniInt("Options", "CurveColor", CurveColor);
  MeasureColor = SafeIniInt("Options", "MeasureColor", MeasureColor);
  MousewheelzoomsMenu->setChecked(ReadIniBool("Options", "MouseWheelZooms", false));
  ObjectLabelSize = SafeIniInt("Options", "ObjectLabelSize", ObjectLabelSize);
  BeeponLMmnu->setChecked(ReadIniBool("Options", "BeepLM", false));
  ToggleEditLMmodesMenu->setChecked(ReadIniBool("Options", "ToggleEditLMmodes", true));
  LabelLines = ini.ReadBool("Options", "LabelLines", LabelLines);
  ToolPage = ini.ReadInteger("Options", "ToolPage", ToolPage);
  Directory = ini.ReadString("Files", "Directory", Directory);
  OutlinelengthinstepsMenu->setChecked(ini.ReadBool("Options", "OutlineSteps", true));
  Threshold = ini.ReadInteger("Outline", "Threshold", Threshold);
  // Example: a stored 300 or -1 becomes 128.
  if (Threshold < 0 || Threshold > 255) Threshold = 128;  // a grey level or nothing
  Dark = ini.ReadBool("Outline", "Dark", Dark);
  OutlineColor = SafeIniInt("Outline", "OutlineColor", OutlineColor);
  OutlineSize = SafeIniInt("Outline", "OutlineSize", OutlineSize);
  TrialOutlineColor = SafeIniInt("Outline", "TrialOutlineColor", TrialOutlineColor);
  Clockwise = ini.ReadBool("Outline", "Clockwise", Clockwise);
  // setChecked does not emit triggered, so no outline-direction line is added to the listing here.
  ClockwiseOutlinesMenu->setChecked(Clockwise);
  ConfirmmissingCB->setChecked(ini.ReadBool("Options", "ConfirmMissing", true));
  const int units = ini.ReadInteger("Options", "Units", 5);
  // Only 0..7 is kept; a stored 9 becomes 5, the same as a missing key.
  Units = static_cast<std::uint8_t>(units >= 0 && units <= 7 ? units : 5);
}

void TMorvexF::WriteSettings() {
  TIniFile& ini = *IniFile;
  ini.WriteBool("Options", "LabelLM", LabellandmarksMenu->isChecked());
  ini.WriteBool("Options", "Template", TemplateMenu->isChecked());
  ini.WriteBool("Options", "ImageTools", ImageToolsMenu->isChecked());
  WriteIniInt("Options", "LMcolor", LMcolor);
  ini.WriteBool("Options", "LMfill", LMfill);
  ini.WriteInteger("Options", "LMsize", LMsize);
  WriteIniInt("Options", "CurveColor", CurveColor);
  WriteIniInt("Options", "LabelColor", LabelColor);
  ini.WriteInteger("Options", "LabelSize", LabelSize);
  ini.WriteBool("Options", "WindowPixels", WindowPixels);
  ini.WriteBool("Options", "LabelBold", LabelBold);
  WriteIniInt("Options", "MeasureColor", MeasureColor);
  ini.WriteBool("Options", "MouseWheelZooms", MousewheelzoomsMenu->isChecked());
  ini.WriteBool("Options", "ToggleEditLMmodes", ToggleEditLMmodesMenu->isChecked());
  ini.WriteBool("Options", "OutlineSteps", OutlinelengthinstepsMenu->isChecked());
  ini.WriteString("Files", "Directory", Directory);
  ini.WriteInteger("Options", "Cursor", CursorIndex);
  ini.WriteInteger("Options", "ToolPage", ToolPage);
  ini.WriteBool("Options", "FitImage", FitToWindowMnu->isChecked());
  ini.WriteInteger("Outline", "Threshold", Threshold);
  ini.WriteBool("Outline", "Dark", Dark);
  WriteIniInt("Outline", "Outlinecolor", OutlineColor);
  WriteIniInt("Outline", "OutlineSize", OutlineSize);
  WriteIniInt("Outline", "TrialOutlinecolor", TrialOutlineColor);
  ini.WriteBool("Outline", "Clockwise", Clockwise);
  ini.WriteBool("Options", "LabelLines", LabelLines);
  ini.WriteInteger("Options", "ObjectLabelSize", ObjectLabelSize);
  ini.WriteBool("Options", "ConfirmMissing", ConfirmmissingCB->isChecked());
  WriteIniBoolText("Options", "BeepLM", BeeponLMmnu->isChecked());
  // The decimal character is saved as chosen now, so a menu change takes effect on the next start
  // through ReadDecimalChar.
  ini.WriteString("Config", "DecimalChar", std::string(1, FormatDecimalSeparator()));
  ini.WriteInteger("Options", "Units", Units);
}

void TMorvexF::FormClose() {
  // Only EInOutError is caught, so a failed write still lets the closing go on.
  try {
    if (IniFile) WriteSettings();
  } catch (const EInOutError& e) {
    // The program still ends; the user learns that the settings were not kept.
    Dialogs().ShowError(e.what());
  }
  if (lmkInfoF) lmkInfoF->close();
  if (lmkAboutF) lmkAboutF->close();
  if (ImageToolsF) ImageToolsF->close();
  if (multiF) multiF->close();
  // Data and outlines are freed only after the settings have been written.
  DataList.reset();
  ActiveSpecimen = nullptr;
  TrialOutline.reset();
  OutlineList.reset();
  // Auxiliary windows go with the main window.
  if (lmkLstF) {
    lmkLstF->Reallyexit = true;
    lmkLstF->hide();
  }
  if (AboutF) AboutF->hide();
  CloseHelpWindow();
}

// FClosed makes any later close request pass at once without asking again. While FBusy is set the
// close is refused and FCloseWhenIdle is recorded. Otherwise FormCloseQuery may refuse, and on
// agreement FormClose runs, FClosed is set and Closed is emitted; main connects Closed to quit.
void TMorvexF::closeEvent(QCloseEvent* e) {
  if (FClosed) {
    e->accept();
    return;
  }
  // The data list is being read or written: closing now would free it under the reader.
  if (FBusy) {
    FCloseWhenIdle = true;
    e->ignore();
    return;
  }
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  FormClose();
  FClosed = true;
  e->accept();
  emit Closed();
}

// Goes through closeEvent, so a busy window or a refused query keeps the program open.
void TMorvexF::eXit1Click() {
  close();
}

void TMorvexF::Contents1Click() {
  ShowHelpTopic(IDH_CONTENTS);
}

void TMorvexF::About1Click() {
  // One About window is reused while the pointer is set; it is deleted when closed.
  if (!lmkAboutF) {
    auto about = std::make_unique<TlmkAboutF>();
    about->setAttribute(Qt::WA_DeleteOnClose);
    lmkAboutF = about.release();  // frees itself when closed; the pointer clears then
  }
  lmkAboutF->show();
  lmkAboutF->raise();
}

void TMorvexF::WebSiteClick() {
  Dialogs().OpenDocument(WebSite);
}

void TMorvexF::ViewlistingMenuClick() {
  // A listing made here does not get the outline-direction line that FormCreate adds. Assigning
  // FListing frees any listing it held before.
  if (!lmkLstF) {
    FListing = std::make_unique<TlmkLstF>(ProgramIni());
    lmkLstF = FListing.get();
    lmkLstF->Setup("Morvex2", "2.32", std::to_string(QDate::currentDate().year()), 1);
    lmkLstF->Initialize();
  }
  lmkLstF->show();
  lmkLstF->raise();
}

// The exclusive group has already checked the item; the separator is applied at once and written
// out only by WriteSettings.
void TMorvexF::DecimalMenuPeriodClick() {
  SetFormatDecimalSeparator('.');
  DecimalMenuPeriod->setChecked(true);
}

void TMorvexF::DecimalMenuCommaClick() {
  SetFormatDecimalSeparator(',');
  DecimalMenuComma->setChecked(true);
}

// The chooser is modal and lives on the stack, so it is gone once exec returns; the active style
// name is written at once, whether or not it changed.
void TMorvexF::WindowsStylesClick() {
  TAvailableStylesF chooser(ProgramIni(), this);
  chooser.exec();
  if (IniFile) IniFile->WriteString("Style", "Name", TStyleManager::ActiveStyleName());
}

void TMorvexF::TemplateMenuClick() {
  // Shows " T" while template mode is on and a blank otherwise.
  TemplatePanel->setText(TemplateMenu->isChecked() ? " T" : " ");
}

// Records the outline direction in the listing each time the option is switched.
void TMorvexF::ClockwiseOutlinesMenuClick() {
  Clockwise = ClockwiseOutlinesMenu->isChecked();
  AddToListing(ClockwiseOptionText(Clockwise));
}
