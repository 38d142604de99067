/*
 * Builds the enhancement dialog as a page list driving a stack of form pages, with one preview
 * pair of labels below them. The page list's rows and the stack's indexes are both cast to
 * TEnhancePage, so pages must be added in enum order. Every control change restarts one
 * single-shot timer. When it fires, RefreshPreview reads all controls through Settings, checks the
 * crop and divisor against the full image, runs ApplyEnhance on a downscaled copy with
 * ScaledSettings, and shows either the result or an error that disables OK. OK repeats that check
 * and then runs the page on the full source.
 */
#include "imaging/EnhanceDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "imaging/Enhance.h"
#include "imaging/QtBitmap.h"

namespace {

// Counts pages by the last enum member, so this holds only while Crop stays the last TEnhancePage.
constexpr int kPageCount = static_cast<int>(TEnhancePage::Crop) + 1;
// Each change restarts the timer, so dragging a slider recomputes the preview once, this many
// milliseconds after the last step.
constexpr int kPreviewDelayMs = 150;

QString Tr(const char* s) {
  return QString::fromUtf8(s);
}

}  // namespace

// Pointers to every page's editors, which Settings reads whatever page is shown. The widgets
// belong to their Qt parents, not to this struct. Kernel holds the full 7 x 7 grid; only the
// centred block of the chosen size is shown and read.
struct TEnhanceDialog::TControls {
  QSpinBox *Brightness, *Contrast;
  QSpinBox *HsvHue, *HsvSat, *HsvVal;
  QSpinBox *HslHue, *HslSat, *HslLight;
  QSpinBox *Red, *Green, *Blue;
  QComboBox* KernelSize;
  QSpinBox* Kernel[7][7];
  QSpinBox *Divisor, *Bias;
  QSpinBox *Azimuth, *Elevation, *Depth;
  QDoubleSpinBox *LensX, *LensY, *Refraction;
  QSpinBox* LensRadius;
  QSpinBox *Amplitude, *Wavelength, *Phase;
  QComboBox* WaveDirection;
  QComboBox* MorphOp;
  QSpinBox *MorphSize, *Iterations;
  QDoubleSpinBox* Angle;
  QComboBox *RotateInterp, *RotateBackground;
  QComboBox* FFTKind;
  QDoubleSpinBox* Cutoff;
  QDoubleSpinBox* Gamma;
  QSpinBox* Amount;
  QDoubleSpinBox* SharpRadius;
  QSpinBox *NewWidth, *NewHeight;
  QCheckBox* KeepAspect;
  QComboBox* ResizeInterp;
  QDoubleSpinBox* Clip;
  QSpinBox *CropLeft, *CropTop, *CropWidth, *CropHeight;
};

// BuildPages must run before SetPage, because the currentRowChanged handler indexes FStack. The
// final RefreshPreview stops any timer that SetPage started and draws the first preview at once,
// whether or not the row changed.
TEnhanceDialog::TEnhanceDialog(QWidget* parent, const TIEBitmap& source, TEnhancePage page)
    : QDialog(parent), FSource(source), C(std::make_unique<TControls>()) {
  setWindowTitle(Tr("Enhance"));
  setAccessibleName(Tr("Enhance"));
  // The factor is 1 when the source already fits in kPreviewSide, and below 1 otherwise;
  // ScaledSettings uses it to shrink pixel lengths to match.
  FPreviewScale = Downscaled(FSource, kPreviewSide, FPreviewSource);

  FPages = new QListWidget;
  FPages->setAccessibleName(Tr("Pages"));
  for (int i = 0; i < kPageCount; ++i)
    FPages->addItem(Tr(EnhancePageName(static_cast<TEnhancePage>(i))));
  // The list is as wide as its widest caption plus its frames, so the horizontal scroll bar is
  // never needed.
  FPages->setFixedWidth(FPages->sizeHintForColumn(0) + 2 * FPages->frameWidth() + 24);
  FPages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FStack = new QStackedWidget;
  BuildPages();

  FOriginalView = new QLabel;
  FOriginalView->setAccessibleName(Tr("Original"));
  FResultView = new QLabel;
  FResultView->setAccessibleName(Tr("Result"));
  for (QLabel* l : {FOriginalView, FResultView}) {
    l->setFixedSize(kPreviewSide, kPreviewSide);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::StyledPanel);
  }
  // The preview source already fits the square label, so it is shown unscaled. Only the result is
  // scaled, in RefreshPreview.
  FOriginalView->setPixmap(QPixmap::fromImage(BitmapToQImage(FPreviewSource)));
  FError = new QLabel;
  FError->setAccessibleName(Tr("Message"));
  FError->setWordWrap(true);
  FError->setStyleSheet("color: #b00000");

  auto* views = new QGridLayout;
  views->addWidget(new QLabel(Tr("Original")), 0, 0);
  views->addWidget(new QLabel(Tr("Result")), 0, 1);
  views->addWidget(FOriginalView, 1, 0);
  views->addWidget(FResultView, 1, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // Kept so ShowError can disable OK while the settings are refused.
  FOk = buttons->button(QDialogButtonBox::Ok);
  FOk->setAccessibleName(Tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(Tr("Cancel"));
  // accepted goes to the overridden accept, which computes the full-size result before the dialog
  // closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &TEnhanceDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TEnhanceDialog::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(FStack);
  right->addLayout(views);
  right->addWidget(FError);
  auto* top = new QHBoxLayout;
  top->addWidget(FPages);
  top->addLayout(right, 1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(buttons);

  FTimer = new QTimer(this);
  FTimer->setSingleShot(true);
  FTimer->setInterval(kPreviewDelayMs);
  connect(FTimer, &QTimer::timeout, this, &TEnhanceDialog::RefreshPreview);
  // Row -1 (no current item) is ignored so the stack index stays valid. A page change also
  // schedules a preview, since the page chooses the operation.
  connect(FPages, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    FStack->setCurrentIndex(row);
    Changed();
  });
  SetPage(page);
  RefreshPreview();
}

TEnhanceDialog::~TEnhanceDialog() = default;

// Each page() call appends to FStack, so the calls below follow TEnhancePage order. Equalize gets
// a page with only a note. w and h are at least 1, so the ranges built from them stay valid on an
// empty source.
void TEnhanceDialog::BuildPages() {
  TControls& c = *C;
  const int w = std::max(1, FSource.Width()), h = std::max(1, FSource.Height());
  auto page = [this](const char* note) {
    auto* p = new QWidget;
    auto* f = new QFormLayout(p);
    if (note) {
      auto* l = new QLabel(Tr(note));
      l->setWordWrap(true);
      f->addRow(l);
    }
    FStack->addWidget(p);
    return f;
  };
  // Only the spin box, double spin box, combo box and check box types are connected to Changed;
  // any other widget passed here is left unwatched.
  auto watch = [this](QWidget* wdg) {
    if (auto* s = qobject_cast<QSpinBox*>(wdg))
      connect(s, &QSpinBox::valueChanged, this, &TEnhanceDialog::Changed);
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(wdg))
      connect(d, &QDoubleSpinBox::valueChanged, this, &TEnhanceDialog::Changed);
    else if (auto* b = qobject_cast<QComboBox*>(wdg))
      connect(b, &QComboBox::currentIndexChanged, this, &TEnhanceDialog::Changed);
    else if (auto* k = qobject_cast<QCheckBox*>(wdg))
      connect(k, &QCheckBox::toggled, this, &TEnhanceDialog::Changed);
  };
  // A spin box with a slider beside it for the ranges a hand drags through.
  auto integer = [&](QFormLayout* f, const char* caption, int lo, int hi, int value,
                     bool slider = true) {
    // The slider and the spin box set each other. This stops after one round because Qt's setValue
    // emits nothing when the value is unchanged. Only the spin box is watched, and the slider
    // reaches Changed through it.
    auto* s = new QSpinBox;
    s->setRange(lo, hi);
    s->setValue(value);
    s->setAccessibleName(Tr(caption));
    watch(s);
    if (!slider) {
      f->addRow(Tr(caption), s);
      return s;
    }
    auto* sl = new QSlider(Qt::Horizontal);
    sl->setRange(lo, hi);
    sl->setValue(value);
    sl->setAccessibleName(Tr(caption) + Tr(" slider"));
    connect(sl, &QSlider::valueChanged, s, &QSpinBox::setValue);
    connect(s, &QSpinBox::valueChanged, sl, &QSlider::setValue);
    auto* row = new QHBoxLayout;
    row->addWidget(sl, 1);
    row->addWidget(s);
    f->addRow(Tr(caption), row);
    return s;
  };
  auto real = [&](QFormLayout* f, const char* caption, double lo, double hi, double value,
                  double step, int decimals) {
    auto* s = new QDoubleSpinBox;
    s->setRange(lo, hi);
    s->setDecimals(decimals);
    s->setSingleStep(step);
    s->setValue(value);
    s->setAccessibleName(Tr(caption));
    watch(s);
    f->addRow(Tr(caption), s);
    return s;
  };
  auto choice = [&](QFormLayout* f, const char* caption, std::initializer_list<const char*> items,
                    int current = 0) {
    auto* b = new QComboBox;
    for (const char* i : items) b->addItem(Tr(i));
    b->setCurrentIndex(current);
    b->setAccessibleName(Tr(caption));
    watch(b);
    f->addRow(Tr(caption), b);
    return b;
  };

  QFormLayout* f = page(nullptr);  // Contrast
  c.Brightness = integer(f, "Brightness", -255, 255, 0);
  c.Contrast = integer(f, "Contrast", -100, 100, 0);

  f = page(nullptr);  // HSV
  c.HsvHue = integer(f, "Hue", -180, 180, 0);
  c.HsvSat = integer(f, "Saturation", -100, 100, 0);
  c.HsvVal = integer(f, "Value", -100, 100, 0);

  f = page(nullptr);  // HSL
  c.HslHue = integer(f, "Hue", -180, 180, 0);
  c.HslSat = integer(f, "Saturation", -100, 100, 0);
  c.HslLight = integer(f, "Lightness", -100, 100, 0);

  f = page(nullptr);  // RGB
  c.Red = integer(f, "Red", -255, 255, 0);
  c.Green = integer(f, "Green", -255, 255, 0);
  c.Blue = integer(f, "Blue", -255, 255, 0);

  f = page(
      "Each pixel becomes the weighted sum of its neighbours, divided by the divisor, "
      "plus the bias.");  // User filter
  // Item index i means an n x n kernel with n = 3 + 2i, both in showKernel and in Settings.
  c.KernelSize = choice(f, "Kernel size", {"3 x 3", "5 x 5", "7 x 7"});
  auto* grid = new QGridLayout;
  for (int r = 0; r < 7; ++r)
    for (int col = 0; col < 7; ++col) {
      auto* s = new QSpinBox;
      s->setRange(-999, 999);
      // Starts as the identity kernel. With divisor 1 and bias 0, each weighted sum is the pixel
      // itself.
      s->setValue(r == 3 && col == 3 ? 1 : 0);
      s->setAccessibleName(Tr("Weight %1, %2").arg(r + 1).arg(col + 1));
      watch(s);
      grid->addWidget(s, r, col);
      c.Kernel[r][col] = s;
    }
  f->addRow(Tr("Weights"), grid);
  // 0 is allowed here; RefreshPreview refuses it with a message instead.
  c.Divisor = integer(f, "Divisor", -9999, 9999, 1, false);
  c.Bias = integer(f, "Bias", -255, 255, 0);
  // Shows the centred n x n block of the 7 x 7 grid. For example, index 1 gives n = 5 and off = 1,
  // so rows and columns 1..5 show. Hidden boxes keep their values, and Settings skips them.
  auto showKernel = [&c] {
    const int n = 3 + 2 * c.KernelSize->currentIndex(), off = (7 - n) / 2;
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 7; ++col)
        c.Kernel[r][col]->setVisible(r >= off && r < off + n && col >= off && col < off + n);
  };
  // The combo box is also watched by choice, so a size change both reshapes the grid and schedules
  // a preview.
  connect(c.KernelSize, &QComboBox::currentIndexChanged, this, showKernel);
  showKernel();

  // The returned layout is dropped. The page still takes Equalize's stack index.
  page("Spreads the brightness levels evenly over the whole range; colours keep their hue.");

  f = page(nullptr);  // Bump map
  c.Azimuth = integer(f, "Azimuth", 0, 359, 135);
  c.Elevation = integer(f, "Elevation", 1, 90, 45);
  c.Depth = integer(f, "Depth", 1, 20, 3);

  f = page(nullptr);  // Lens
  c.LensX = real(f, "Centre X (%)", 0, 100, 50, 1, 1);
  c.LensY = real(f, "Centre Y (%)", 0, 100, 50, 1, 1);
  // Defaults to a third of the shorter side, at least 1, with the longer side as the limit. A 600
  // x 300 image gives a default of 100 and a maximum of 600.
  c.LensRadius = integer(f, "Radius", 1, std::max(w, h), std::max(1, std::min(w, h) / 3));
  c.Refraction = real(f, "Refraction", 1, 5, 1.5, 0.1, 2);

  f = page(nullptr);  // Wave
  c.Amplitude = integer(f, "Amplitude", 0, 500, 5);
  c.Wavelength = integer(f, "Wavelength", 2, 5000, 40, false);
  c.Phase = integer(f, "Phase", 0, 359, 0);
  c.WaveDirection = choice(f, "Direction", {"Horizontal", "Vertical"});

  f = page(nullptr);  // Morph
  c.MorphOp = choice(f, "Operation", {"Erode", "Dilate", "Open", "Close"});
  c.MorphSize = integer(f, "Size", 1, 31, 3, false);
  // Arrow steps of 2 move from the default 3 through odd sizes only.
  c.MorphSize->setSingleStep(2);
  c.Iterations = integer(f, "Iterations", 1, 20, 1, false);

  f = page("The image grows to hold the turned picture.");  // Rotate
  c.Angle = real(f, "Angle", -360, 360, 0, 1, 2);
  // Settings casts the index to TInterpolation, so the item order must match the enum. Index 1 is
  // Linear.
  c.RotateInterp = choice(f, "Interpolation", {"Nearest", "Linear", "Cubic"}, 1);
  c.RotateBackground = choice(f, "Background", {"Black", "White"});

  f = page("A filter of the image's frequencies with a soft (Gaussian) edge.");  // FFT
  c.FFTKind = choice(f, "Filter", {"Low pass", "High pass"});
  c.Cutoff = real(f, "Cutoff (%)", 0.1, 100, 10, 1, 1);

  f = page("Above 1 brightens the dark tones, below 1 darkens them.");  // Gamma
  c.Gamma = real(f, "Gamma", 0.1, 10, 1.0, 0.05, 2);

  f = page(nullptr);  // Sharpen
  c.Amount = integer(f, "Amount (%)", 0, 500, 100);
  c.SharpRadius = real(f, "Radius", 0.1, 20, 1.0, 0.1, 1);

  f = page(nullptr);  // Resize
  // Starting at the source size makes the page a no-op until edited.
  c.NewWidth = integer(f, "Width", 1, 65535, w, false);
  c.NewHeight = integer(f, "Height", 1, 65535, h, false);
  c.KeepAspect = new QCheckBox(Tr("Keep aspect ratio"));
  c.KeepAspect->setAccessibleName(Tr("Keep aspect ratio"));
  c.KeepAspect->setChecked(true);
  f->addRow(c.KeepAspect);
  c.ResizeInterp = choice(f, "Interpolation", {"Nearest", "Linear", "Cubic"}, 1);
  // While Keep aspect ratio is checked, editing one side sets the other by the source ratio,
  // clamped to 1..65535. For an 800 x 600 source, width 400 gives height lround(400 * 0.75) = 300.
  // The blocker stops the other box from echoing back through its own follow and re-rounding the
  // first. The first box's own change already schedules the preview.
  auto follow = [this](QSpinBox* from, QSpinBox* to, double ratio) {
    connect(from, &QSpinBox::valueChanged, this, [this, to, ratio](int v) {
      if (!C->KeepAspect->isChecked()) return;
      const QSignalBlocker block(to);
      to->setValue(std::clamp(int(std::lround(v * ratio)), 1, 65535));
    });
  };
  follow(c.NewWidth, c.NewHeight, double(h) / w);
  follow(c.NewHeight, c.NewWidth, double(w) / h);

  f = page("Stretches each colour channel to the full range.");  // Auto-enhance
  c.Clip = real(f, "Clip (%)", 0, 25, 0.5, 0.1, 1);

  f = page("Keeps the rectangle; the rest of the image goes.");  // Crop
  // Left and top stop at the last pixel. Width and height may be 0, which RefreshPreview refuses
  // as empty. The defaults cover the whole image.
  c.CropLeft = integer(f, "Left", 0, w - 1, 0, false);
  c.CropTop = integer(f, "Top", 0, h - 1, 0, false);
  c.CropWidth = integer(f, "Width", 0, w, w, false);
  c.CropHeight = integer(f, "Height", 0, h, h, false);
}

void TEnhanceDialog::SetPage(TEnhancePage page) {
  // Going through the list lets its currentRowChanged handler switch the stack and schedule the
  // preview.
  FPages->setCurrentRow(static_cast<int>(page));
}

TEnhancePage TEnhanceDialog::Page() const {
  // currentIndex is -1 only while the stack is empty; that case is read as the first page.
  return static_cast<TEnhancePage>(std::max(0, FStack->currentIndex()));
}

// The shown page is searched first, so captions used on several pages ("Hue", "Width") resolve to
// the visible control. The fallback skips everything inside the stack, so controls on hidden pages
// are never returned.
QWidget* TEnhanceDialog::Control(const QString& name) const {
  for (QWidget* w : FStack->currentWidget()->findChildren<QWidget*>())
    if (w->accessibleName() == name) return w;
  for (QWidget* w : findChildren<QWidget*>())
    if (w->accessibleName() == name && !FStack->isAncestorOf(w)) return w;
  return nullptr;
}

// Every page's values are read, not only the current page's. Lens percentages become fractions (50
// gives 0.5). Crop width and height become an exclusive right and bottom: left 10 with width 20
// gives right 30.
TEnhanceSettings TEnhanceDialog::Settings() const {
  const TControls& c = *C;
  TEnhanceSettings s;
  s.Contrast = {c.Brightness->value(), c.Contrast->value()};
  s.HSV = {c.HsvHue->value(), c.HsvSat->value(), c.HsvVal->value()};
  s.HSL = {c.HslHue->value(), c.HslSat->value(), c.HslLight->value()};
  s.RGB = {c.Red->value(), c.Green->value(), c.Blue->value()};
  const int n = 3 + 2 * c.KernelSize->currentIndex(), off = (7 - n) / 2;
  s.UserFilter.Size = n;
  s.UserFilter.Kernel.clear();
  for (int r = off; r < off + n; ++r)
    for (int col = off; col < off + n; ++col)
      s.UserFilter.Kernel.push_back(c.Kernel[r][col]->value());
  s.UserFilter.Divisor = c.Divisor->value();
  s.UserFilter.Bias = c.Bias->value();
  s.BumpMap = {c.Azimuth->value(), c.Elevation->value(), c.Depth->value()};
  s.Lens = {c.LensX->value() / 100.0, c.LensY->value() / 100.0, c.LensRadius->value(),
            c.Refraction->value()};
  s.Wave = {c.Amplitude->value(), c.Wavelength->value(), c.Phase->value(),
            c.WaveDirection->currentIndex() == 0};
  s.Morph = {static_cast<TMorphOp>(c.MorphOp->currentIndex()), c.MorphSize->value(),
             c.Iterations->value()};
  s.Rotate = {c.Angle->value(), static_cast<TInterpolation>(c.RotateInterp->currentIndex()),
              c.RotateBackground->currentIndex() == 1};
  s.FFT = {c.FFTKind->currentIndex() == 1, c.Cutoff->value()};
  s.Gamma = {c.Gamma->value()};
  s.Sharpen = {c.Amount->value(), c.SharpRadius->value()};
  s.Resize = {c.NewWidth->value(), c.NewHeight->value(),
              static_cast<TInterpolation>(c.ResizeInterp->currentIndex())};
  s.AutoEnhance = {c.Clip->value()};
  s.Crop.Rect = {c.CropLeft->value(), c.CropTop->value(),
                 c.CropLeft->value() + c.CropWidth->value(),
                 c.CropTop->value() + c.CropHeight->value()};
  return s;
}

void TEnhanceDialog::Changed() {
  // Restarting, not just starting, is what delays the preview until the changes pause.
  FTimer->start();
}

bool TEnhanceDialog::PreviewPending() const {
  return FTimer->isActive();
}

QString TEnhanceDialog::ErrorText() const {
  return FError->text();
}

// Empty text clears the message and enables OK again; any other text disables OK.
void TEnhanceDialog::ShowError(const QString& text) {
  FError->setText(text);
  FOk->setEnabled(text.isEmpty());
}

void TEnhanceDialog::RefreshPreview() {
  // Stopped first, so PreviewPending is false after a direct call and a pending timeout does not
  // repeat the work.
  FTimer->stop();
  const TEnhancePage page = Page();
  const TEnhanceSettings s = Settings();
  try {
    // Settings are checked on the whole image's terms first: a rectangle or size that is
    // wrong there must not pass because the preview rounds it into shape.
    if (page == TEnhancePage::Crop) {
      const TIERect& r = s.Crop.Rect;
      if (r.IsEmpty() || r.Left >= FSource.Width() || r.Top >= FSource.Height())
        throw EEnhanceError("The crop rectangle holds no part of the image.");
    }
    if (page == TEnhancePage::UserFilter && s.UserFilter.Divisor == 0)
      throw EEnhanceError("The filter's divisor must not be 0.");
    // ScaledSettings shrinks pixel lengths by the preview factor, so the preview looks like the
    // full result in small. The bitmap is kept for PreviewResult.
    FPreviewResult = ApplyEnhance(FPreviewSource, page, ScaledSettings(s, FPreviewScale)).Image;
    ShowError({});
    // A resize or rotate result can exceed the label, so it is fitted to the label keeping its
    // aspect ratio.
    FResultView->setPixmap(
        QPixmap::fromImage(BitmapToQImage(FPreviewResult))
            .scaled(FResultView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  } catch (const std::exception& e) {
    // On any exception the preview is emptied, so PreviewResult is empty, and the message disables
    // OK.
    FPreviewResult.Clear();
    FResultView->clear();
    ShowError(QString::fromUtf8(e.what()));
  }
}

void TEnhanceDialog::accept() {
  // The timer may still be pending, so the current settings are checked now. Any refusal keeps the
  // dialog open.
  RefreshPreview();
  if (!ErrorText().isEmpty()) return;
  // The cursor is restored after the try block, which catches every std::exception, so both paths
  // restore it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // Runs on the full source with unscaled settings. It can still fail where the preview passed,
    // and then the message is shown and the dialog stays open.
    FResult = ApplyEnhance(FSource, Page(), Settings());
  } catch (const std::exception& e) {
    FResult.reset();
    ShowError(QString::fromUtf8(e.what()));
  }
  QApplication::restoreOverrideCursor();
  // FResult is set only when ApplyEnhance returned, so an accepted dialog always has a result.
  if (FResult) QDialog::accept();
}

std::optional<TEnhanceResult> ExecuteEnhanceDialog(QWidget* parent, const TIEBitmap& source,
                                                   TEnhancePage page) {
  TEnhanceDialog d(parent, source, page);
  // On Cancel or close nothing is returned. An accepted dialog always holds a result, as accept
  // ensures.
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.Result();
}
