#pragma once
// The enhancement operations behind the enhancement dialog, over OpenCV. Each takes the
// source bitmap and the settings of its page and returns a new bitmap; the source is never
// changed. 1-bit images become 8-bit grey and palette images 24-bit colour first (crop keeps
// every format as it is); 16-bit and float grey images are taken by rotate, resize and crop
// only, the other pages refuse them with EEnhanceError.
//
// Geometry: bitmap coordinates are continuous, pixel (i, j) covering [i, i+1) x [j, j+1), so
// its centre is (i + 0.5, j + 0.5). The affine of rotate, resize and crop maps such a point of
// the source to where it lies in the result.

#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/EnhanceDialog.h"
#include "imaging/IEBitmap.h"

class EEnhanceError : public std::runtime_error {
 public:
  explicit EEnhanceError(const std::string& msg) : std::runtime_error(msg) {}
};

enum class TMorphOp { Erode, Dilate, Open, Close };
enum class TInterpolation { Nearest, Linear, Cubic };

struct TContrastSettings {
  int Brightness = 0;  // -255..255, added
  int Contrast = 0;    // -100..100 percent; the slope is 1 + Contrast/100 around 128
};
struct THSVSettings {
  int Hue = 0;         // -180..180 degrees
  int Saturation = 0;  // -100..100 percent
  int Value = 0;       // -100..100 percent
};
struct THSLSettings {
  int Hue = 0;         // -180..180 degrees
  int Saturation = 0;  // -100..100 percent
  int Lightness = 0;   // -100..100 percent
};
struct TRGBSettings {
  int Red = 0, Green = 0, Blue = 0;  // -255..255, added to the channel
};
struct TUserFilterSettings {
  int Size = 3;             // 3, 5 or 7
  std::vector<int> Kernel;  // Size * Size weights, row by row
  int Divisor = 1;          // the weighted sum is divided by it; 0 is refused
  int Bias = 0;             // added after the division
};
struct TBumpMapSettings {
  int Azimuth = 135;   // direction of the light, degrees counter-clockwise from +x
  int Elevation = 45;  // 1..90 degrees above the image
  int Depth = 3;       // 1..20, height of the relief
};
struct TLensSettings {
  double CentreX = 0.5, CentreY = 0.5;  // fraction of the width and height
  int Radius = 100;                     // pixels
  double Refraction = 1.5;              // 1.0 (none) .. 5.0
};
struct TWaveSettings {
  int Amplitude = 5;       // pixels
  int Wavelength = 40;     // pixels, at least 2
  int Phase = 0;           // degrees
  bool Horizontal = true;  // rows shift sideways; otherwise columns shift up and down
};
struct TMorphSettings {
  TMorphOp Op = TMorphOp::Erode;
  int Size = 3;  // odd, 1..31, pixels of the square structuring element
  int Iterations = 1;
};
struct TRotateSettings {
  double Angle = 0;  // degrees, counter-clockwise
  TInterpolation Interpolation = TInterpolation::Linear;
  bool WhiteBackground = false;  // what fills the corners the image leaves
};
struct TFFTSettings {
  bool HighPass = false;
  double Cutoff = 10;  // percent of the highest frequency, 0.1..100; a Gaussian edge
};
struct TGammaSettings {
  double Gamma = 1.0;  // 0.1..10; above 1 brightens
};
struct TSharpenSettings {
  int Amount = 100;     // percent, 0..500
  double Radius = 1.0;  // the blur's sigma in pixels, 0.1..20
};
struct TResizeSettings {
  int Width = 0, Height = 0;  // pixels, 1..65535
  TInterpolation Interpolation = TInterpolation::Linear;
};
struct TAutoEnhanceSettings {
  double Clip = 0.5;  // percent of each channel's pixels allowed to saturate at each end
};
struct TCropSettings {
  TIERect Rect;  // right and bottom exclusive; must lie within the image
};

// The settings of every page; what the dialog edits.
struct TEnhanceSettings {
  TContrastSettings Contrast;
  THSVSettings HSV;
  THSLSettings HSL;
  TRGBSettings RGB;
  TUserFilterSettings UserFilter{3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 0};
  TBumpMapSettings BumpMap;
  TLensSettings Lens;
  TWaveSettings Wave;
  TMorphSettings Morph;
  TRotateSettings Rotate;
  TFFTSettings FFT;
  TGammaSettings Gamma;
  TSharpenSettings Sharpen;
  TResizeSettings Resize;
  TAutoEnhanceSettings AutoEnhance;
  TCropSettings Crop;
};

// The page's caption ("Contrast", "User filter", ...), also the undo step's caption.
const char* EnhancePageName(TEnhancePage page);

// Runs page on source. Raises EEnhanceError with a message for the user on settings or an
// image the page cannot take.
TEnhanceResult ApplyEnhance(const TIEBitmap& source, TEnhancePage page,
                            const TEnhanceSettings& settings);

// The settings for a copy of the image scaled by factor (the preview): lengths in pixels
// scale with it, the crop rectangle and the resize target too.
TEnhanceSettings ScaledSettings(const TEnhanceSettings& s, double factor);

// The bitmap scaled down (area average) so that neither side exceeds maxSide; 1-bit and
// palette images come back as grey or colour. Returns the factor used (1 when it fits).
double Downscaled(const TIEBitmap& source, int maxSide, TIEBitmap& out);
