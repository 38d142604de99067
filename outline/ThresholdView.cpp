// The two-tone preview of the outline threshold. It is always made from the unconverted
// image, which the window keeps aside meanwhile, so moving the threshold never thresholds a
// two-tone image, and no command that writes or edits the image ever sees the preview.

#include "imaging/ImageView.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

void TMorvexF::ViewThresholdImage(int threshold) {
  if (lmkPMimage->IsEmpty()) return;
  TIEBitmap& bmp = lmkPMimage->IEBitmap();
  if (FUnthresholded)
    bmp.Restore(*FUnthresholded);
  else
    FUnthresholded = bmp.Snapshot();
  TImageProcessor& p = lmkPMimage->Proc();
  // A preview is no edit: it takes no undo step and leaves the image unchanged.
  const bool autoUndo = p.AutoUndo();
  p.SetAutoUndo(false);
  p.ConvertToBWThreshold(threshold);
  p.SetAutoUndo(autoUndo);
  ThresholdShown = true;
  lmkPMimage->ImageChanged();
}

bool TMorvexF::RestoreThresholdImage() {
  const bool shown = FUnthresholded.has_value();
  if (shown) {
    lmkPMimage->IEBitmap().Restore(*FUnthresholded);
    FUnthresholded.reset();
    lmkPMimage->ImageChanged();
  }
  ThresholdShown = false;
  return shown;
}

void TMorvexF::ForgetThresholdImage() {
  FUnthresholded.reset();
  ThresholdShown = false;
}
