#pragma once
// The image enhancement dialog: brightness/contrast, HSV, HSL, RGB, user filter, equalize,
// bump map, lens, wave, morphology, rotate, FFT filter, gamma, sharpen, resize, auto-enhance
// and crop, each page with a live preview of the result beside the original. The dialog works
// on a copy; the caller applies an accepted result as one undo step.

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "imaging/IEBitmap.h"

class QWidget;

enum class TEnhancePage {
  Contrast,
  HSV,
  HSL,
  RGB,
  UserFilter,
  Equalize,
  BumpMap,
  Lens,
  Wave,
  Morph,
  Rotate,
  FFT,
  Gamma,
  Sharpen,
  Resize,
  AutoEnhance,
  Crop,
};

// What an accepted page did. When Moved is set the pixels moved geometrically: a point
// (x, y) of the source (bitmap coordinates) lies at
// (Affine[0][0]*x + Affine[0][1]*y + Affine[0][2], Affine[1][0]*x + Affine[1][1]*y + Affine[1][2])
// in Image, so annotations can follow (rotate, resize, crop).
struct TEnhanceResult {
  std::string Caption;  // the undo step's caption, the page's name ("Contrast", "Rotate", ...)
  TIEBitmap Image;
  bool Moved = false;
  double Affine[2][3] = {{1, 0, 0}, {0, 1, 0}};
};

// Shows the dialog modally on a copy of source, opened on page; nothing on Cancel.
std::optional<TEnhanceResult> ExecuteEnhanceDialog(QWidget* parent, const TIEBitmap& source,
                                                   TEnhancePage page = TEnhancePage::Contrast);

// The dialog itself, for tests and for callers that want to preset it. Controls are found by
// their accessible names, which are their captions ("Brightness", "Divisor", ...).
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
struct TEnhanceSettings;

class TEnhanceDialog : public QDialog {
  Q_OBJECT
 public:
  // Neither side of the preview copies is longer than this.
  static constexpr int kPreviewSide = 320;

  TEnhanceDialog(QWidget* parent, const TIEBitmap& source, TEnhancePage page);
  ~TEnhanceDialog() override;

  void SetPage(TEnhancePage page);
  TEnhancePage Page() const;
  // The control of the shown page with that accessible name, else one of the dialog's own
  // (the page list, OK, Cancel); nullptr when there is none.
  QWidget* Control(const QString& accessibleName) const;
  // The settings as the controls show them.
  TEnhanceSettings Settings() const;

  // Recomputes the preview now instead of after the short pause that follows a change.
  void RefreshPreview();
  bool PreviewPending() const;
  const TIEBitmap& PreviewOriginal() const { return FPreviewSource; }
  const TIEBitmap& PreviewResult() const { return FPreviewResult; }
  double PreviewScale() const { return FPreviewScale; }
  // Why the page's settings are refused; empty when they are not.
  QString ErrorText() const;

  // Set when OK computed the result on the whole image.
  const std::optional<TEnhanceResult>& Result() const { return FResult; }

  void accept() override;

 private:
  struct TControls;
  void BuildPages();
  void Changed();
  void ShowError(const QString& text);

  TIEBitmap FSource;
  TIEBitmap FPreviewSource, FPreviewResult;
  double FPreviewScale = 1.0;
  std::optional<TEnhanceResult> FResult;
  std::unique_ptr<TControls> C;
  QListWidget* FPages = nullptr;
  QStackedWidget* FStack = nullptr;
  QLabel* FOriginalView = nullptr;
  QLabel* FResultView = nullptr;
  QLabel* FError = nullptr;
  QPushButton* FOk = nullptr;
  QTimer* FTimer = nullptr;
};
