/*
 * A floating tool window for image work. The constructor builds tab pages from the Build methods
 * and then a Measure page host that the main window fills. Most controls write straight into
 * shared display settings (LMsize, LabelSize, Threshold, PaintPenColor and the like) and then ask
 * the main window to redraw through UpdateObjects. Image commands are forwarded to TMorvexF
 * methods. FormShow loads those settings into the controls with their signals blocked, and
 * closeEvent writes the threshold, object shade and page back before the window deletes itself.
 * The main window creates it on demand, keeps it in ImageToolsF and reports undo state to it
 * through UndoRedoChanged.
 */
#include "workspace/ImageToolsWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "imaging/EnhanceDialog.h"
#include "imaging/ImageProcessor.h"
#include "imaging/ImageView.h"
#include "platform/Application.h"
#include "platform/Colors.h"
#include "platform/Cursors.h"
#include "platform/Dialogs.h"
#include "platform/WinPos.h"
#include "windows/HelpWindow.h"
#include "windows/MeasurePage.h"
#include "workspace/Lmkglob.h"
#include "workspace/MORVEX2_IDH.h"
#include "workspace/Morvexu2.h"

namespace {

// The colour's swatch: a 10 x 10 glyph with the colour from (1, 1) to (9, 9).
QIcon Swatch(TColor c) {
  // The transparent fill leaves a one-pixel clear border around an 8 x 8 square of colour.
  QPixmap p(10, 10);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.fillRect(QRect(1, 1, 8, 8), ToQColor(c));
  return QIcon(p);
}

// Takes ownership of the widget, names it, adds a tooltip only for a non-null, non-empty hint, and
// hands it to the layout. The raw pointer it returns is what the caller keeps as a member.
template <class T>
T* Named(std::unique_ptr<T> w, const char* name, const char* hint, QLayout* into) {
  w->setObjectName(name);
  if (hint && *hint) w->setToolTip(hint);
  T* p = w.get();
  into->addWidget(w.release());
  return p;
}

// The pen sample: one line of the pen's width and colour across the middle.
class TPenSample : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Reads the global pen colour and width at every paint, so a plain update() after either changes
  // is enough. For example, width 4 draws a 4-pixel line at half the widget's height.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(ToQColor(PaintPenColor), PaintPenWidth));
    p.drawLine(0, height() / 2, width() - 1, height() / 2);
  }
};

}  // namespace

// The builders must run before the last lines here. Those lines use members the builders set
// (PenWidthTrackbar, UndoBtn, the group boxes).
TImageToolsF::TImageToolsF(TMorvexF& main) : FMain(main) {
  setObjectName("ImageToolsF");
  setWindowTitle("Image tools");
  setAccessibleName("Image tools");
  // A window of its own with its own taskbar entry, a fixed border and a minimize box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // Closing destroys the window. The main window then finds ImageToolsF empty and builds a new one
  // in OpenImageTools.
  setAttribute(Qt::WA_DeleteOnClose);
  SetHelpTopic(this, IDH_IMAGE_TOOLS);  // F1
  auto layout = std::make_unique<QVBoxLayout>();
  auto pages = std::make_unique<QTabWidget>();
  Pages = pages.get();
  Pages->setObjectName("Pages");
  Pages->setAccessibleName("Image tools pages");
  Pages->addTab(BuildColors(), "Colors");
  Pages->addTab(BuildTools(), "Tools");
  Pages->addTab(BuildCursors(), "Cursors");
  Pages->addTab(BuildOutlines(), "Outlines");
  Pages->addTab(BuildPaint(), "Paint");
  auto host = std::make_unique<QWidget>();
  host->setObjectName("MeasurePageHost");
  host->setAccessibleName("Measure");
  FMeasureHost = host.get();
  // The layout is parented to the host and owned by it. SetMeasurePage later adds the page to it.
  FMeasureLayout = std::make_unique<QVBoxLayout>(FMeasureHost).release();
  FMeasureLayout->setContentsMargins(0, 0, 0, 0);
  Pages->addTab(host.release(), "Measure");
  layout->addWidget(pages.release());
  // The window cannot be shrunk below what the largest page needs.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  setLayout(layout.release());
  resize(408, 262);
  // The position saved under "ImageToolsF" wins. Only when none can be read is the window placed
  // beside the main window.
  if (!ReadWinPos(this, ProgramIni().Get(), "ImageToolsF")) PlaceBesideMainWindow();
  PenWidthTrackbar->setValue(PaintPenWidth);
  const TImageProcessor& p = FMain.lmkPMimage->Proc();
  UndoRedoChanged(p.UndoCount() > 0, p.RedoCount() > 0);
}

TImageToolsF::~TImageToolsF() = default;

void TImageToolsF::PlaceBesideMainWindow() {
  // Not over the image, where the lines and landmarks the page's controls serve are drawn.
  adjustSize();
  // Starts 8 pixels right of the main frame, then clamps into the screen's free area. For example,
  // a right edge at 1900 on a 1920-wide screen with a 420-wide window gives x = min(1908, 1919 -
  // 420) = 1499.
  QPoint at = FMain.frameGeometry().topRight() + QPoint(8, 0);
  if (const QScreen* screen = FMain.screen()) {
    const QRect free = screen->availableGeometry();
    at.setX(std::max(free.left(), std::min(at.x(), free.right() - width())));
    at.setY(std::max(free.top(), std::min(at.y(), free.bottom() - height())));
  }
  move(at);
}

// The color parameter is a reference to a shared setting, and the click handler captures it by
// reference, as it does the caption pointer. Cancelling the dialog changes nothing. A chosen
// colour is stored, redrawn on the swatch and pen sample, and the image is redrawn.
QPushButton* TImageToolsF::ColorButton(const char* name, const char* caption, const char* hint,
                                       int& color) {
  auto b = std::make_unique<QPushButton>(caption);
  b->setObjectName(name);
  // The hint must not be null; callers pass "" for no tooltip.
  if (*hint) b->setToolTip(hint);
  b->setAccessibleName(QString(caption).remove('&'));
  // The swatch right of the caption.
  b->setLayoutDirection(Qt::RightToLeft);
  b->setIcon(Swatch(color));
  QPushButton* p = b.get();
  connect(p, &QPushButton::clicked, this, [this, p, &color, caption] {
    CallGuarded([&] {
      const std::optional<QColor> c = Dialogs().ChooseColor(ToQColor(color), caption);
      if (!c) return;
      color = FromQColor(*c);
      p->setIcon(Swatch(color));
      // PenSample is tested because the same helper serves buttons built on pages made before the
      // Paint page.
      if (PenSample) PenSample->update();
      FMain.UpdateObjects();
    });
  });
  return b.release();
}

// The starting values here (radius 3, label size 10, outline radius 2, height 11, fill on) are set
// before any signal is connected, so building the page writes no setting. FormShow then overwrites
// most of them from the settings.
QWidget* TImageToolsF::BuildColors() {
  auto page = std::make_unique<QWidget>();
  auto grid = std::make_unique<QGridLayout>(page.get());
  auto spin = [&](const char* name, const char* hint, int lo, int hi, int value) {
    auto s = std::make_unique<QSpinBox>();
    s->setObjectName(name);
    s->setToolTip(hint);
    s->setAccessibleName(hint);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
  };
  auto check = [&](const char* name, const char* caption, const char* hint) {
    auto c = std::make_unique<QCheckBox>(caption);
    c->setObjectName(name);
    if (*hint) c->setToolTip(hint);
    return c;
  };
  // Landmarks and labels.
  auto lm = std::make_unique<QGroupBox>("Landmarks");
  auto lml = std::make_unique<QGridLayout>(lm.get());
  // Each colour button edits its own global in place: LMcolor, LabelColor, OutlineColor,
  // CurveColor or MeasureColor.
  LandmarksColorBtn = ColorButton("LandmarksColorBtn", "Lm. Color", "Landmarks color", LMcolor);
  lml->addWidget(LandmarksColorBtn, 0, 0);
  auto r = spin("LMradiusSpin", "Radius for landmark points", 1, 30, 3);
  LMradiusSpin = r.get();
  lml->addWidget(r.release(), 0, 1);
  auto fill = check("LMfillCB", "Fill?", "Use filled circle?");
  LMfillCB = fill.get();
  LMfillCB->setChecked(true);
  lml->addWidget(fill.release(), 0, 2);
  LabelsColorBtn = ColorButton("LabelsColorBtn", "Lab. color", "Label font color", LabelColor);
  lml->addWidget(LabelsColorBtn, 1, 0);
  auto ls = spin("LabelSizeSpin", "Label size", 4, 99, 10);
  LabelSizeSpin = ls.get();
  lml->addWidget(ls.release(), 1, 1);
  auto bold = check("LabelBoldCB", "Bold?", "");
  LabelBoldCB = bold.get();
  lml->addWidget(bold.release(), 1, 2);
  auto wp = check("WindowPixelsCB", "Size in window pixels", "");
  WindowPixelsCB = wp.get();
  lml->addWidget(wp.release(), 2, 0, 1, 2);
  auto ll = check("LabelLinesCB", "Label lines", "Number measurements and angles");
  LabelLinesCB = ll.get();
  lml->addWidget(ll.release(), 2, 2);
  grid->addWidget(lm.release(), 0, 0, 1, 2);

  auto ol = std::make_unique<QGroupBox>("Outlines");
  auto oll = std::make_unique<QHBoxLayout>(ol.get());
  OutlinesColorBtn = ColorButton("OutlinesColorBtn", "Color", "", OutlineColor);
  OutlinesColorBtn->setAccessibleName("Outline color");
  oll->addWidget(OutlinesColorBtn);
  auto ow = spin("OutlineRadiusSpin", "Radius for outline points", 1, 30, 2);
  OutlineRadiusSpin = ow.get();
  oll->addWidget(ow.release());
  grid->addWidget(ol.release(), 1, 0);

  auto cv = std::make_unique<QGroupBox>("Curves");
  auto cvl = std::make_unique<QHBoxLayout>(cv.get());
  CurvesColorBtn = ColorButton("CurvesColorBtn", "Curve", "", CurveColor);
  cvl->addWidget(CurvesColorBtn);
  grid->addWidget(cv.release(), 1, 1);

  auto ms = std::make_unique<QGroupBox>("Measurements");
  auto msl = std::make_unique<QHBoxLayout>(ms.get());
  MeasureColorBtn =
      ColorButton("MeasureColorBtn", "Color", "Color of measuring lines", MeasureColor);
  MeasureColorBtn->setAccessibleName("Measurement color");
  msl->addWidget(MeasureColorBtn);
  msl->addWidget(std::make_unique<QLabel>("Height").release());
  auto mh = spin("MeasurementLableSizeSpin", "Height", 4, 48, 11);
  MeasurementLableSizeSpin = mh.get();
  msl->addWidget(mh.release());
  grid->addWidget(ms.release(), 2, 0, 1, 2);

  connect(LMradiusSpin, &QSpinBox::valueChanged, this,
          [this] { CallGuarded([this] { LMradiusSpinChange(); }); });
  connect(LMfillCB, &QCheckBox::toggled, this, [this](bool on) {
    LMfill = on;
    CallGuarded([this] { FMain.UpdateObjects(); });
  });
  // Only the setting changes here. The new label size shows at the next redraw.
  connect(LabelSizeSpin, &QSpinBox::valueChanged, this, [](int v) { LabelSize = v; });
  connect(LabelBoldCB, &QCheckBox::toggled, this, [this](bool on) {
    LabelBold = on;
    CallGuarded([this] { FMain.UpdateObjects(); });
  });
  connect(WindowPixelsCB, &QCheckBox::toggled, this, [this](bool on) {
    WindowPixels = on;
    CallGuarded([this] { FMain.UpdateObjects(); });
  });
  connect(LabelLinesCB, &QCheckBox::toggled, this, [this](bool on) {
    LabelLines = on;
    CallGuarded([this] { FMain.UpdateObjects(); });
  });
  // Goes through LMradiusSpinChange, so the selection distance is computed again from the landmark
  // radius, not from the outline radius.
  connect(OutlineRadiusSpin, &QSpinBox::valueChanged, this, [this](int v) {
    OutlineSize = v;
    CallGuarded([this] { LMradiusSpinChange(); });
  });
  connect(MeasurementLableSizeSpin, &QSpinBox::valueChanged, this, [this](int v) {
    ObjectLabelSize = v;
    CallGuarded([this] { FMain.UpdateObjects(); });
  });
  return page.release();
}

void TImageToolsF::LMradiusSpinChange() {
  // The pick distance is one more than the landmark radius. For example, radius 3 lets a click 4
  // pixels off still select.
  LMsize = LMradiusSpin->value();
  FMain.lmkPMimage->SetMaxSelectionDistance(LMsize + 1);
  FMain.UpdateObjects();
}

QWidget* TImageToolsF::BuildTools() {
  auto page = std::make_unique<QWidget>();
  auto grid = std::make_unique<QGridLayout>(page.get());
  // Each button runs its member handler through CallGuarded. A doubled "&&" shows a literal
  // ampersand, so the accessible name collapses it: "--> B&&W" becomes "--> B&W".
  auto button = [this](const char* name, const char* caption, const char* hint, QLayout* into,
                       void (TImageToolsF::*handler)()) {
    auto b = std::make_unique<QPushButton>(caption);
    b->setAccessibleName(QString(caption).replace("&&", "&"));
    QPushButton* p = Named(std::move(b), name, hint, into);
    connect(p, &QPushButton::clicked, this,
            [this, handler] { CallGuarded([this, handler] { (this->*handler)(); }); });
    return p;
  };
  // Stores the box in the given member so EnableImageCommands can switch the whole group. The
  // object name is the title plus "Group", e.g. "FlipGroup".
  auto group = [&](const char* title, QGroupBox*& box, int row, int col) {
    auto g = std::make_unique<QGroupBox>(title);
    g->setObjectName(QString(title) + "Group");
    box = g.get();
    auto l = std::make_unique<QVBoxLayout>(box).release();
    grid->addWidget(g.release(), row, col);
    return l;
  };
  QVBoxLayout* convert = group("Convert", ConvertGroup, 0, 0);
  BWSB = button("BWSB", "--> B&&W", "Convert to B&W image", convert, &TImageToolsF::BWSBClick);
  NegativeSB = button("NegativeSB", "Negative", "Convert image to negative", convert,
                      &TImageToolsF::NegativeSBClick);
  QVBoxLayout* flip = group("Flip", FlipGroup, 0, 1);
  FlipLRSB =
      button("FlipLRSB", "Left/Right", "Flip left to right", flip, &TImageToolsF::FlipLRSBClick);
  FlipTBSB =
      button("FlipTBSB", "Top/Bottom", "Flip top to bottom", flip, &TImageToolsF::FlipTBSBClick);
  QVBoxLayout* control = group("Control", ControlGroup, 0, 2);
  CropSelectBtn = button("CropSelectBtn", "Select", "Select region to crop", control,
                         &TImageToolsF::CropSelectBtnClick);
  // Its checked state picks the branch taken in CropSelectBtnClick.
  CropSelectBtn->setCheckable(true);
  CropBtn = button("CropBtn", "Crop", "Crop image to selected region", control,
                   &TImageToolsF::CropBtnClick);
  // Crop stays off until selection mode is turned on.
  CropBtn->setEnabled(false);
  // Undo and Redo are the main window's own commands (pixels and annotations together).
  UndoBtn =
      button("UndoBtn", "Undo", "Undo the last image edit", control, &TImageToolsF::UndoBtnClick);
  RedoBtn = button("RedoBtn", "Redo", "Redo the image edit undone last", control,
                   &TImageToolsF::RedoBtnClick);
  QVBoxLayout* enhance = group("Enhance", EnhanceGroup, 1, 0);
  PreviewBtn = button("PreviewBtn", "Enhance", "Contrast, colour, filters, rotate, resize, crop",
                      enhance, &TImageToolsF::PreviewBtnClick);
  return page.release();
}

QWidget* TImageToolsF::BuildCursors() {
  auto page = std::make_unique<QWidget>();
  auto outer = std::make_unique<QVBoxLayout>(page.get());
  auto box = std::make_unique<QGroupBox>("Digitizing cursors");
  box->setToolTip("Select cursor");
  auto grid = std::make_unique<QGridLayout>(box.get()).release();
  // Six cursors laid out as three radio and picture pairs per row.
  for (int k = 0; k < 6; ++k) {
    auto rb = std::make_unique<QRadioButton>(QString::number(k + 1));
    rb->setObjectName(QString("CursorRB%1").arg(k + 1));
    rb->setAccessibleName(QString("Cursor %1").arg(k + 1));
    CursorRB[static_cast<std::size_t>(k)] = rb.get();
    auto pic = std::make_unique<QLabel>();
    pic->setObjectName(QString("CursorImage%1").arg(k + 1));
    const QCursor c = LoadCursorResource(CursorResourceNames[static_cast<std::size_t>(k)]);
    // Cursors with no colour pixmap are shown from their bitmap instead.
    const QPixmap px = c.pixmap().isNull() ? QPixmap(c.bitmap()) : c.pixmap();
    pic->setPixmap(px);
    pic->setMinimumSize(32, 32);
    // For example, k = 4 goes to row 1, with the radio in column 2 and the picture in column 3.
    grid->addWidget(rb.release(), k / 3, (k % 3) * 2);
    grid->addWidget(pic.release(), k / 3, (k % 3) * 2 + 1);
    connect(CursorRB[static_cast<std::size_t>(k)], &QRadioButton::clicked, this,
            [this, k] { CallGuarded([this, k] { CursorRBClick(k + 1); }); });
  }
  outer->addWidget(box.release());
  return page.release();
}

void TImageToolsF::CursorRBClick(int k) {
  // k is 1-based here. The cursor is applied at once only in landmark mode; otherwise it is kept
  // in CursorIndex for later.
  CursorIndex = k;
  if (CurrentMode == DigitizeLMmode) FMain.lmkPMimage->SetViewCursor(Screen().Cursors(k));
}

QWidget* TImageToolsF::BuildOutlines() {
  auto page = std::make_unique<QWidget>();
  auto row = std::make_unique<QHBoxLayout>(page.get());
  auto object = std::make_unique<QGroupBox>("Object");
  auto ol = std::make_unique<QVBoxLayout>(object.get()).release();
  DarkRB = Named(std::make_unique<QRadioButton>("dark"), "DarkRB", "", ol);
  LightRB = Named(std::make_unique<QRadioButton>("light"), "LightRB", "", ol);
  DarkRB->setChecked(true);
  row->addWidget(object.release());
  // Either button sets Dark from DarkRB, so clicking Light clears it.
  for (QRadioButton* b : {DarkRB, LightRB})
    connect(b, &QRadioButton::clicked, this, [this] { Dark = DarkRB->isChecked(); });

  auto thr = std::make_unique<QGroupBox>("Threshold");
  auto tl = std::make_unique<QGridLayout>(thr.get()).release();
  auto spin = std::make_unique<QSpinBox>();
  // Spin and slider share the range 0 to 255, so copying one's value into the other never clips.
  spin->setRange(0, 255);
  spin->setAccessibleName("Threshold");
  ThresholdSpin = spin.get();
  ThresholdSpin->setObjectName("ThresholdSpin");
  ThresholdSpin->setToolTip("Set threshold (0 to 255)");
  tl->addWidget(spin.release(), 0, 0);
  auto bar = std::make_unique<QSlider>(Qt::Horizontal);
  ThresholdBar = bar.get();
  ThresholdBar->setObjectName("ThresholdBar");
  ThresholdBar->setToolTip("Set B/W threshold");
  ThresholdBar->setAccessibleName("Set B/W threshold");
  ThresholdBar->setRange(0, 255);
  ThresholdBar->setSingleStep(4);
  ThresholdBar->setPageStep(16);
  ThresholdBar->setTickInterval(16);
  ThresholdBar->setTickPosition(QSlider::TicksBelow);
  ThresholdBar->setCursor(Qt::PointingHandCursor);
  tl->addWidget(bar.release(), 1, 0, 1, 2);
  auto view = std::make_unique<QPushButton>("View");
  viewBtn = view.get();
  viewBtn->setObjectName("viewBtn");
  viewBtn->setToolTip("Show thresholded image");
  tl->addWidget(view.release(), 2, 0);
  auto restore = std::make_unique<QPushButton>("Restore");
  RestoreBtn = restore.get();
  RestoreBtn->setObjectName("RestoreBtn");
  RestoreBtn->setToolTip("Restore image");
  tl->addWidget(restore.release(), 2, 1);
  row->addWidget(thr.release());
  // The threshold controls stay disabled until View shows a preview.
  ThresholdControls(false);
  connect(viewBtn, &QPushButton::clicked, this,
          [this] { CallGuarded([this] { viewBtnClick(); }); });
  connect(RestoreBtn, &QPushButton::clicked, this,
          [this] { CallGuarded([this] { RestoreBtnClick(); }); });
  connect(ThresholdSpin, &QSpinBox::valueChanged, this,
          [this] { CallGuarded([this] { ThresholdSpinChange(); }); });
  connect(ThresholdBar, &QSlider::valueChanged, this,
          [this] { CallGuarded([this] { ThresholdBarChange(); }); });
  return page.release();
}

void TImageToolsF::ThresholdControls(bool on) {
  ThresholdSpin->setEnabled(on);
  ThresholdBar->setEnabled(on);
  RestoreBtn->setEnabled(on);
}

void TImageToolsF::viewBtnClick() {
  ThresholdControls(true);
  // When a preview is already shown, later changes come through Rethreshold instead of a second
  // call here.
  if (!ThresholdShown) FMain.ViewThresholdImage(ThresholdBar->value());
}

void TImageToolsF::RestoreBtnClick() {
  ThresholdControls(false);
  viewBtn->setEnabled(true);
  // After restoring the image, the viewport is repainted so the preview does not linger on screen.
  FMain.RestoreThresholdImage();
  FMain.lmkPMimage->viewport()->update();
}

void TImageToolsF::Rethreshold() {
  // Each preview is made afresh from the unconverted image the main window keeps aside.
  if (ThresholdBar->isEnabled()) FMain.ViewThresholdImage(ThresholdBar->value());
}

void TImageToolsF::ThresholdSpinChange() {
  // The value is skipped while the spin's text is empty, as in the middle of typing.
  if (ThresholdSpin->text().isEmpty()) return;
  // The tracer reads the setting; it follows the spin at once.
  Threshold = ThresholdSpin->value();
  if (FSyncing) return;
  // Setting the slider fires ThresholdBarChange, which returns at once under FSyncing. So typing
  // 128 rebuilds the preview once, not twice.
  FSyncing = true;
  ThresholdBar->setValue(ThresholdSpin->value());
  FSyncing = false;
  Rethreshold();
}

void TImageToolsF::ThresholdBarChange() {
  if (FSyncing) return;
  FSyncing = true;
  // The spin's own handler runs during this call and stores Threshold before it stops at FSyncing.
  // Moving the slider therefore updates the setting too.
  ThresholdSpin->setValue(ThresholdBar->value());
  FSyncing = false;
  Rethreshold();
}

QWidget* TImageToolsF::BuildPaint() {
  auto page = std::make_unique<QWidget>();
  auto row = std::make_unique<QHBoxLayout>(page.get());
  auto pen = std::make_unique<QGroupBox>("Pen");
  auto pl = std::make_unique<QVBoxLayout>(pen.get()).release();
  auto bar = std::make_unique<QSlider>(Qt::Horizontal);
  // Pen widths 1 to 10. The slider's starting value is set in the constructor after this page
  // exists.
  bar->setRange(1, 10);
  bar->setAccessibleName("Pen width");
  PenWidthTrackbar = Named(std::move(bar), "PenWidthTrackbar", "Slide to set pen width", pl);
  PaintPenColorBtn = ColorButton("PaintPenColorBtn", "Color", "Pen color selection", PaintPenColor);
  PaintPenColorBtn->setAccessibleName("Pen color");
  pl->addWidget(PaintPenColorBtn);
  pl->addWidget(std::make_unique<QLabel>("Sample").release());
  auto sample = std::make_unique<TPenSample>();
  sample->setMinimumSize(80, 24);
  sample->setAccessibleName("Sample");
  PenSample = Named(std::move(sample), "PenSample", "", pl);
  row->addWidget(pen.release());
  connect(PenWidthTrackbar, &QSlider::valueChanged, this, [this](int v) {
    PaintPenWidth = v;
    PenSample->update();
  });

  auto draw = std::make_unique<QGroupBox>("Draw");
  draw->setObjectName("DrawGroup");
  DrawGroup = draw.get();
  auto dl = std::make_unique<QVBoxLayout>(draw.get()).release();
  auto b = [&](const char* name, const char* caption, const char* hint) {
    auto w = std::make_unique<QPushButton>(caption);
    w->setAccessibleName(caption);
    return Named(std::move(w), name, hint, dl);
  };
  DrawImageModeSB = b("DrawImageModeSB", "Draw", "Draw lines on the image");
  // Both buttons go to the main window's undo and redo, the same as the Tools page.
  // UndoRedoChanged enables them.
  UndoImageModeSB = b("UndoImageModeSB", "Undo", "Erase the last stroke or image edit");
  RedoImageModeSB = b("RedoImageModeSB", "Redo", "Draw the erased stroke again");
  UndoImageModeSB->setEnabled(false);
  RedoImageModeSB->setEnabled(false);
  connect(DrawImageModeSB, &QPushButton::clicked, this,
          [this] { CallGuarded([this] { FMain.PaintmodeMenuClick(); }); });
  connect(UndoImageModeSB, &QPushButton::clicked, this,
          [this] { CallGuarded([this] { FMain.UndoMenuClick(); }); });
  connect(RedoImageModeSB, &QPushButton::clicked, this,
          [this] { CallGuarded([this] { FMain.RedoMenuClick(); }); });
  row->addWidget(draw.release());
  return page.release();
}

void TImageToolsF::SetMeasurePage(QWidget* page) {
  // A null page is ignored.
  if (!page) return;
  FMeasureLayout->addWidget(page);
  // The window grows to hold the page's controls at their size.
  layout()->activate();
  // expandedTo only grows the window, so a size the user chose larger is kept.
  resize(size().expandedTo(minimumSizeHint()));
}

void TImageToolsF::SetPage(int page) {
  // An out-of-range page leaves the current tab. For example, a stored ToolPage of 9 has no effect
  // with six tabs.
  if (page >= 0 && page < Pages->count()) Pages->setCurrentIndex(page);
}

void TImageToolsF::FocusPage() {
  // Keyboard users start on the page's first control.
  for (QWidget* w : Pages->currentWidget()->findChildren<QWidget*>())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
      w->setFocus();
      return;
    }
}

int TImageToolsF::Page() const {
  return Pages->currentIndex();
}

// Called from the constructor and from the main window's UpdateMenu. The image groups are checked
// again as well, since the image may have appeared or gone since the last call.
void TImageToolsF::UndoRedoChanged(bool undo, bool redo) {
  UndoImageModeSB->setEnabled(undo);
  RedoImageModeSB->setEnabled(redo);
  UndoBtn->setEnabled(undo);
  RedoBtn->setEnabled(redo);
  EnableImageCommands();
}

void TImageToolsF::EnableImageCommands() {
  const bool image = !FMain.lmkPMimage->IsEmpty();
  // Without an image only these groups turn off. The colour, cursor, threshold and pen controls
  // stay usable.
  for (QGroupBox* g : {FlipGroup, ControlGroup, DrawGroup, EnhanceGroup, ConvertGroup})
    g->setEnabled(image);
}

void TImageToolsF::FormShow() {
  // The blockers stop loading values from writing settings back or redrawing. They release at the
  // end of the function.
  const QSignalBlocker b1(LMradiusSpin), b2(LMfillCB), b3(LabelSizeSpin), b4(WindowPixelsCB),
      b5(LabelBoldCB), b6(OutlineRadiusSpin), b7(LabelLinesCB);
  LMradiusSpin->setValue(LMsize);
  LMfillCB->setChecked(LMfill);
  LabelSizeSpin->setValue(LabelSize);
  WindowPixelsCB->setChecked(WindowPixels);
  LabelBoldCB->setChecked(LabelBold);
  OutlineRadiusSpin->setValue(OutlineSize);
  LabelLinesCB->setChecked(LabelLines);
  DarkRB->setChecked(Dark);
  LightRB->setChecked(!Dark);
  {
    const QSignalBlocker s(ThresholdSpin), t(ThresholdBar);
    ThresholdSpin->setValue(Threshold);
    ThresholdBar->setValue(Threshold);
  }
  SetPage(ToolPage);
  EnableImageCommands();
  // Only a stored index from 1 to 6 checks a radio; any other value leaves them as they are.
  if (CursorIndex >= 1 && CursorIndex <= 6)
    CursorRB[static_cast<std::size_t>(CursorIndex - 1)]->setChecked(true);
}

void TImageToolsF::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous shows come from the window system, such as restoring from minimized. Those skip
  // reloading, so the controls keep their values.
  if (!e->spontaneous()) CallGuarded([this] { FormShow(); });
}

void TImageToolsF::closeEvent(QCloseEvent* e) {
  CallGuarded([this] {
    TImageView& v = *FMain.lmkPMimage;
    // Only the select bit is cleared; other mouse interactions stay.
    v.SetMouseInteract(v.MouseInteract() & ~miSelect);
    SaveWinPos(this, ProgramIni().Get(), "ImageToolsF");
    // A preview left behind would have no Restore button.
    if (ThresholdShown) FMain.RestoreThresholdImage();
    // The window deletes itself after closing, so the threshold, shade and page are copied to the
    // settings now.
    Threshold = ThresholdSpin->value();
    Dark = DarkRB->isChecked();
    ToolPage = Pages->currentIndex();
    // Both main window toggles are cleared, whether the close came from them or from the title
    // bar.
    FMain.ImageToolsSB->setChecked(false);
    FMain.ImageToolsMenu->setChecked(false);
  });
  QWidget::closeEvent(e);
}

void TImageToolsF::BWSBClick() {
  FMain.ConvertImageToGray();
}

void TImageToolsF::NegativeSBClick() {
  FMain.NegativeImage();
}

void TImageToolsF::FlipLRSBClick() {
  FMain.FlipImage(TFlipDirection::fdHorizontal);
}

void TImageToolsF::FlipTBSBClick() {
  FMain.FlipImage(TFlipDirection::fdVertical);
}

void TImageToolsF::CropSelectBtnClick() {
  TImageView& v = *FMain.lmkPMimage;
  // Checked turns on selection mode: cursor 10, selecting as the only mouse action, and an
  // animated selection that can be sized and moved. Unchecked stops the animation and all mouse
  // interaction.
  if (CropSelectBtn->isChecked()) {
    FMain.SetMode(EditMode);
    v.SetViewCursor(Screen().Cursors(10));
    v.SetMouseInteract(miSelect);
    v.SetMouseInteractVt(0);
    v.SetSelectionOptions(iesoAnimated | iesoSizeable | iesoMoveable);
    CropBtn->setEnabled(true);
  } else {
    v.SetSelectionOptions(v.SelectionOptions() & ~iesoAnimated);
    v.SetMouseInteract(0);
    FMain.SetMode(EditMode);
    CropBtn->setEnabled(false);
  }
}

// Leaves crop selection without changing the main window's mode. It does nothing when selection is
// not on.
void TImageToolsF::CropOff() {
  if (!CropSelectBtn->isChecked()) return;
  CropSelectBtn->setChecked(false);
  TImageView& v = *FMain.lmkPMimage;
  v.SetSelectionOptions(v.SelectionOptions() & ~iesoAnimated);
  v.SetMouseInteract(v.MouseInteract() & ~miSelect);
  CropBtn->setEnabled(false);
}

void TImageToolsF::CropBtnClick() {
  TImageView& v = *FMain.lmkPMimage;
  if (!v.Selected()) return;
  // Only a crop that succeeds ends selection mode, by unchecking and running the off branch. A
  // refused crop keeps the selection so it can be adjusted.
  if (FMain.CropImageToSelection()) {
    CropSelectBtn->setChecked(false);
    CropSelectBtnClick();
  }
  FMain.SetMode(EditMode);
}

void TImageToolsF::PreviewBtnClick() {
  TImageView& v = *FMain.lmkPMimage;
  if (v.IsEmpty()) return;
  // The threshold preview is put back first, so the dialog works on the real pixels.
  FMain.RestoreThresholdImage();
  const std::optional<TEnhanceResult> r = ExecuteEnhanceDialog(this, v.IEBitmap());
  // A cancelled dialog gives no result, and the image is left as it was. The menu is refreshed
  // either way.
  if (r) FMain.ApplyEnhanceResult(*r);
  FMain.UpdateMenu();
}

void TImageToolsF::UndoBtnClick() {
  FMain.UndoMenuClick();
}

void TImageToolsF::RedoBtnClick() {
  FMain.RedoMenuClick();
}

// ---- the main window's side ----

TImageToolsF* TMorvexF::ImageTools() const {
  // Null when no tool window is open.
  return qobject_cast<TImageToolsF*>(ImageToolsF.data());
}

void TMorvexF::OpenImageTools(int page) {
  TImageToolsF* t = ImageTools();
  if (!t) {
    // Top-level, with no parent: it gets its own taskbar entry and frees itself on closing.
    auto w = std::make_unique<TImageToolsF>(*this);
    // The scale and measurement controls are the window's Measure page.
    w->SetMeasurePage(std::make_unique<TMeasurePage>(*this, w.get()).release());
    // The measure page is parented to the window and goes with it when it closes.
    t = w.release();
    ImageToolsF = t;
  }
  ImageToolsSB->setChecked(true);
  ImageToolsMenu->setChecked(true);
  // ToolPage is set before show because FormShow switches to ToolPage. SetPage and FocusPage then
  // act on the page that is visible. raise and activateWindow bring an already open window
  // forward.
  ToolPage = page;
  t->show();
  t->SetPage(page);
  t->FocusPage();
  t->raise();
  t->activateWindow();
}

void TMorvexF::ImageToolsSBClick() {
  // The menu mirrors the button. Checked opens at the stored page; unchecked closes the window,
  // and closeEvent clears both toggles.
  ImageToolsMenu->setChecked(ImageToolsSB->isChecked());
  if (ImageToolsSB->isChecked())
    OpenImageTools(ToolPage);
  else if (ImageToolsF)
    ImageToolsF->close();
}

void TMorvexF::ImageToolsMenuClick() {
  // A checked menu first checks the button, so the button's handler opens the window.
  if (ImageToolsMenu->isChecked()) ImageToolsSB->setChecked(true);
  ImageToolsSBClick();
}
