/*
 * Builds the Measure tool page and ties its edits and buttons to the main window's measure tool
 * and to program-wide state: the active specimen, its scale, the scale list, the unit and the
 * label option. Setting a scale takes two steps. Set scale puts the main window into the first
 * scale mode so a reference line can be drawn. OK then divides the typed reference length by that
 * line's pixel length, stores the result through ApplyScale and returns to measuring mode. Typing
 * a new length later rescales from the last accepted line, while Clear drops both the line and the
 * scale, so lengths come out in pixels.
 */
#include "windows/MeasurePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "model/NumberFormat.h"
#include "model/Text.h"
#include "outline/MeasureTool.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "windows/FormParts.h"
#include "windows/Lmklst.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

namespace {

// Adds a read-only line edit that starts at "1" under caption. The raw pointer is taken before
// release hands the widget to the form. The accessible name is the caption trimmed and stripped of
// its colon, so "Measured length: " becomes "Measured length".
QLineEdit* Panel(const char* name, const char* caption, QFormLayout& form) {
  auto p = std::make_unique<QLineEdit>("1");
  p->setObjectName(name);
  p->setReadOnly(true);
  p->setAccessibleName(QString(caption).trimmed().remove(':'));
  QLineEdit* e = p.get();
  form.addRow(caption, p.release());
  return e;
}

// Status text for Add to listing and Add variable when the main window reports no measurement
// target.
const char* const kNoMeasurement = "No measurement: draw a length or point at one";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// Each widget and layout is held in a unique_ptr until it is released into its parent layout, and
// its member pointer is taken with get() just before that.
TMeasurePage::TMeasurePage(TMorvexF& main, QWidget* parent) : QWidget(parent), FMain(main) {
  setObjectName("MeasurePage");
  auto outer = std::make_unique<QVBoxLayout>();

  // The keys avoid the letters of the main window's menus and keys (Alt+S, Alt+N, Alt+P),
  // which a tool window shares.
  auto scale = std::make_unique<QGroupBox>("Scale factor");
  auto scaleForm = std::make_unique<QFormLayout>();
  auto length = std::make_unique<QLineEdit>("1");
  length->setObjectName("ReferenceLengthEdit");
  length->setToolTip("Length of the reference line");
  length->setAccessibleName("Reference length");
  ReferenceLengthEdit = length.get();
  auto units = std::make_unique<QComboBox>();
  units->setObjectName("UnitsCombo");
  units->setToolTip("Select measurement units");
  units->setAccessibleName("Units");
  for (int k = 0; k < kUnitCount; ++k) units->addItem(UnitName(k));
  // An out-of-range shared Units value shows the first unit instead of leaving the combo on an
  // invalid index.
  units->setCurrentIndex(Units < kUnitCount ? Units : 0);
  UnitsCombo = units.get();
  auto lengthRow = std::make_unique<QHBoxLayout>();
  lengthRow->addWidget(length.release());
  lengthRow->addWidget(units.release());
  auto lengthLabel = std::make_unique<QLabel>("Reference len&gth:");
  lengthLabel->setBuddy(ReferenceLengthEdit);
  scaleForm->addRow(lengthLabel.release(), lengthRow.release());
  auto scaleButtons = std::make_unique<QHBoxLayout>();
  SetScaleBtn = AddButton(*scaleButtons, "SetScaleBtn", "Se&t scale");
  SetScaleBtn->setToolTip("Measure known distance");
  ScaleOKbtn = AddButton(*scaleButtons, "ScaleOKbtn", "O&K");
  ScaleOKbtn->setToolTip("Accept the reference line");
  // OK stays off until Set scale has started a reference line.
  ScaleOKbtn->setEnabled(false);
  ClearRulerBtn = AddButton(*scaleButtons, "ClearRulerBtn", "Cle&ar");
  ClearRulerBtn->setToolTip("Clear scale, use pixels");
  ClearRulerBtn->setAccessibleName("Clear scale");
  scaleForm->addRow(scaleButtons.release());
  ImageScaleLengthPanel = Panel("ImageScaleLengthPanel", "Measured length: ", *scaleForm);
  ScaleFactorPanel = Panel("ScaleFactorPanel", "Scale factor: ", *scaleForm);
  scale->setLayout(scaleForm.release());
  outer->addWidget(scale.release());

  auto measure = std::make_unique<QGroupBox>("Measurements");
  auto measureForm = std::make_unique<QFormLayout>();
  MeasurePanel = Panel("MeasurePanel", "Measurement:", *measureForm);
  // Unlike the scale panels, the measurement panel starts empty rather than at "1".
  MeasurePanel->setText("");
  MeasurePanel->setToolTip("Measured length");
  auto measureButtons = std::make_unique<QHBoxLayout>();
  AddToListingBtn = AddButton(*measureButtons, "AddToListingBtn", "Add to l&isting");
  AddToVariablesBtn = AddButton(*measureButtons, "AddToVariablesBtn", "Add varia&ble");
  MeasureClearBtn = AddButton(*measureButtons, "MeasureClearBtn", "Clea&r");
  MeasureClearBtn->setToolTip("Remove measurment");
  MeasureClearBtn->setAccessibleName("Clear measurement");
  measureForm->addRow(measureButtons.release());
  auto labels = std::make_unique<QCheckBox>("&Label lines?");
  labels->setObjectName("LabelLinesCB");
  labels->setChecked(LabelLines);
  LabelLinesCB = labels.get();
  measureForm->addRow(labels.release());
  measure->setLayout(measureForm.release());
  outer->addWidget(measure.release());
  outer->addStretch();
  setLayout(outer.release());

  // Turns a member handler into a slot that runs it inside CallGuarded, so all nine connections
  // below get the same wrapping.
  auto guarded = [this](void (TMeasurePage::*h)()) {
    return [this, h] { CallGuarded([this, h] { (this->*h)(); }); };
  };
  connect(ReferenceLengthEdit, &QLineEdit::textEdited, this,
          guarded(&TMeasurePage::ReferenceLengthEditChange));
  connect(UnitsCombo, &QComboBox::activated, this, guarded(&TMeasurePage::UnitsComboChange));
  connect(SetScaleBtn, &QPushButton::clicked, this, guarded(&TMeasurePage::SetScaleBtnClick));
  connect(ScaleOKbtn, &QPushButton::clicked, this, guarded(&TMeasurePage::ScaleOKbtnClick));
  connect(ClearRulerBtn, &QPushButton::clicked, this, guarded(&TMeasurePage::ClearRulerBtnClick));
  connect(AddToListingBtn, &QPushButton::clicked, this,
          guarded(&TMeasurePage::AddToListingBtnClick));
  connect(AddToVariablesBtn, &QPushButton::clicked, this,
          guarded(&TMeasurePage::AddToVariablesBtnClick));
  connect(MeasureClearBtn, &QPushButton::clicked, this,
          guarded(&TMeasurePage::MeasureClearBtnClick));
  connect(LabelLinesCB, &QCheckBox::clicked, this, guarded(&TMeasurePage::LabelLinesCBClick));
  FMain.SetMeasurePage(this);
  Refresh();
}

TMeasurePage::~TMeasurePage() = default;

void TMeasurePage::Refresh() {
  // A specimen without a scale of its own keeps the scale it was shown with (carried over, or
  // pixels); a zero would make every length 0.
  if (ActiveSpecimen && ActiveSpecimen->scale() > 0) Scale = ActiveSpecimen->scale();
  // The scale is shown with five decimals in a field of 9, so 0.0425 becomes "  0.04250".
  ScaleFactorPanel->setText(Q(Format("%9.5f", {Scale})));
  EnableButtons();
}

void TMeasurePage::EnableButtons() {
  LabelLinesCB->setChecked(LabelLines);
  const bool specimen = ActiveSpecimen != nullptr;
  // Set scale is off while either scale mode is active, because a reference line is then being
  // drawn. The three measurement commands need only a specimen.
  SetScaleBtn->setEnabled(specimen && CurrentMode != ScaleMode1 && CurrentMode != ScaleMode2);
  for (QPushButton* b : {AddToListingBtn, AddToVariablesBtn, MeasureClearBtn})
    b->setEnabled(specimen);
}

void TMeasurePage::ShowScaleFactor() {
  // Uses six decimals, unlike Refresh, so 0.0425 shows as "0.042500".
  ScaleFactorPanel->setText(Q(Format("%8.6f", {Scale})));
  EnableButtons();
}

void TMeasurePage::ModeChanged() {
  EnableButtons();
}

void TMeasurePage::ShowMeasurement(const std::string& text) {
  MeasurePanel->setText(Q(text));
}

void TMeasurePage::ApplyScale(double s) {
  Scale = s;
  // ScaleList is zero-based while CurrentSpecimen counts from 1, and a short list is padded with
  // zeros. For specimen 4 and the list [a, b], the list becomes [a, b, 0, s].
  const std::size_t at = static_cast<std::size_t>(CurrentSpecimen - 1);
  if (CurrentSpecimen >= 1) {
    if (ScaleList.size() <= at) ScaleList.resize(at + 1, 0.0);
    ScaleList[at] = s;
  }
  if (ActiveSpecimen) ActiveSpecimen->SetScale(s);
  // The specimen is marked changed, and the main window's scale panel shows, for example,
  // "Scale=0.042500".
  SpecimenChanged = true;
  FMain.ScalePanel->setText(Q(Format("Scale=%0.6f", {s})));
}

void TMeasurePage::ReferenceLengthEditChange() {
  double v = 0;
  TMeasureTool& tool = FMain.MeasureTool();
  // Text that is not a number under the current decimal separator leaves everything as it was
  // without a message, unlike OK.
  if (!TryStrToFloat(Trim(ReferenceLengthEdit->text().toStdString()), v, DecimalSeparator()))
    return;
  // Until a line is accepted, or for a length that is no length, the scale stays.
  if (tool.ReferencePixels <= 0 || !(v > 0) || !std::isfinite(v / tool.ReferencePixels)) return;
  tool.ReferenceLength = v;
  // The length is divided by the accepted line's pixels: 50 over a 200-pixel line gives 0.25 units
  // per pixel.
  ApplyScale(v / tool.ReferencePixels);
  ScaleFactorPanel->setText(Q(Format("%9.5f", {Scale})));
}

void TMeasurePage::UnitsComboChange() {
  // The clamp keeps Units inside the unit table even when the combo reports -1 for no selection.
  Units = static_cast<std::uint8_t>(std::clamp(UnitsCombo->currentIndex(), 0, kUnitCount - 1));
}

void TMeasurePage::SetScaleBtnClick() {
  if (!ActiveSpecimen) return;
  // The page enters the first scale mode so the reference line can be drawn, and only then is OK
  // offered.
  FMain.SetMode(ScaleMode1);
  SetScaleBtn->setEnabled(false);
  ScaleOKbtn->setEnabled(true);
}

void TMeasurePage::ScaleOKbtnClick() {
  TMeasureTool& tool = FMain.MeasureTool();
  // Not a number: the conversion error is shown and nothing changes.
  const double length = StrToFloatD(Trim(ReferenceLengthEdit->text().toStdString()));
  if (!(length > 0) || !std::isfinite(length)) {
    Dialogs().ShowError("The reference length must be a number above 0.");
    return;
  }
  // A reference line exists when ScaleObj() is not negative, and its pixel length then replaces
  // ReferencePixels. Without a line, the last accepted ReferencePixels is reused, so OK alone
  // rescales from it.
  if (tool.ScaleObj() >= 0 && tool.ScaleLinePixels() <= 0) {
    Dialogs().ShowError("The reference line has no length. Draw it again.");
    return;
  }
  if (tool.ScaleObj() >= 0) tool.ReferencePixels = tool.ScaleLinePixels();
  // After Clear, ReferencePixels is 0, so the panel reads "undefined" and the scale is untouched.
  // For length 10 and a 400-pixel line, the scale becomes 0.025 and the measured length shows "
  // 400".
  const bool defined = tool.ReferencePixels > 0 && std::isfinite(length / tool.ReferencePixels);
  if (defined) {
    tool.ReferenceLength = length;
    ImageScaleLengthPanel->setText(Q(Format("%8.0f", {tool.ReferencePixels})));
    ApplyScale(length / tool.ReferencePixels);
    ScaleFactorPanel->setText(Q(Format("%8.6f", {Scale})));
  } else {
    ScaleFactorPanel->setText("undefined");
  }
  // The reference line is removed and measuring mode is restored whether or not a scale was
  // defined.
  tool.RemoveScaleLine();
  SpecimenChanged = true;
  ScaleFactorPanel->repaint();
  ScaleOKbtn->setEnabled(true);
  SetScaleBtn->setEnabled(true);
  FMain.SetMode(MeasureMode1);
  // After the mode's own status text.
  if (defined) FMain.FileNamePanel->setText("Reference length defined");
}

void TMeasurePage::ClearRulerBtnClick() {
  TMeasureTool& tool = FMain.MeasureTool();
  tool.RemoveScaleLine();
  tool.ReferenceLength = 1;
  // No accepted line: typing a length now must not make a scale from a made-up one.
  tool.ReferencePixels = 0;
  // A scale of 1 means one unit per pixel, so lengths read as pixels.
  Scale = 1;
  ReferenceLengthEdit->setText("1");
  ImageScaleLengthPanel->setText("1");
  ScaleFactorPanel->setText("1");
  {
    // The blocker keeps this reset from emitting the combo's signals. The shared Units value is
    // not changed here.
    const QSignalBlocker quiet(UnitsCombo);
    UnitsCombo->setCurrentIndex(0);
  }
  // The note is written only when the listing window exists.
  if (lmkLstF) lmkLstF->add("Scale factor is cleared - measurements will be in pixels");
  SetScaleBtn->setEnabled(ActiveSpecimen != nullptr);
  ScaleOKbtn->setEnabled(false);
  FMain.ScalePanel->clear();
  const std::size_t at = static_cast<std::size_t>(CurrentSpecimen - 1);
  // An existing ScaleList entry is zeroed, but the list is not grown here, unlike in ApplyScale.
  if (CurrentSpecimen >= 1 && at < ScaleList.size()) ScaleList[at] = 0;
  // The specimen is saved unscaled too, and the page does not bring its old scale back.
  if (ActiveSpecimen) {
    ActiveSpecimen->SetScale(0);
    SpecimenChanged = true;
  }
  // Only a scale mode is left for edit mode, and any other mode is kept.
  if (CurrentMode == ScaleMode1 || CurrentMode == ScaleMode2) FMain.SetMode(EditMode);
}

void TMeasurePage::AddToListingBtnClick() {
  // A negative target means nothing is drawn or pointed at, so only the status text changes.
  const int h = FMain.MeasureTarget();
  if (h < 0)
    FMain.FileNamePanel->setText(kNoMeasurement);
  else
    FMain.AddMeasureToListing(h);
}

void TMeasurePage::AddToVariablesBtnClick() {
  const int h = FMain.MeasureTarget();
  if (h < 0)
    FMain.FileNamePanel->setText(kNoMeasurement);
  else
    FMain.AddMeasureAsVariable(h, std::nullopt);
}

void TMeasurePage::MeasureClearBtnClick() {
  // Only the measurement line goes, and the scale and the reference line stay.
  FMain.MeasureTool().RemoveMeasureLine();
}

void TMeasurePage::LabelLinesCBClick() {
  // The option lives in shared state, and EnableButtons copies it back to the checkbox.
  LabelLines = LabelLinesCB->isChecked();
}
