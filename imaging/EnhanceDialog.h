#pragma once
// The image enhancement dialog: brightness/contrast, HSV, HSL, RGB, user filter, equalize,
// bump map, lens, wave, morphology, rotate, FFT filter, gamma, sharpen, resize, auto-enhance
// and crop, each page with a live preview of the result beside the original. The dialog works
// on a copy; the caller applies an accepted result as one undo step.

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
