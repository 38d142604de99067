// The image itself: saving it, saving, copying and printing it with the objects drawn in.

#include <QPainter>
#include <QPrinter>

#include "imaging/ImageFiles.h"
#include "imaging/ImageView.h"
#include "imaging/QtBitmap.h"
#include "model/Errors.h"
#include "model/Text.h"
#include "platform/Dialogs.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

namespace {

constexpr const char* kNoImage = "There is no image on screen";

// The image as large as the page allows, keeping its proportions, at the top of the page.
void PaintImageOnPage(QPrinter& printer, const QImage& img) {
  QPainter p(&printer);
  const QRect page = p.viewport();
  QSize size = img.size();
  size.scale(page.size(), Qt::KeepAspectRatio);
  const QRect target(page.left() + (page.width() - size.width()) / 2, page.top(), size.width(),
                     size.height());
  p.drawImage(target, img);
}

}  // namespace

void TMorvexF::SaveimageMenuClick() {
  try {
    if (lmkPMimage->IsEmpty()) {
      Dialogs().ShowWarning(kNoImage);
      return;
    }
    SaveImageAs(FImageSaveName);
  } catch (const ElmkException& e) {
    Dialogs().ShowError(e.what());
  }
}

void TMorvexF::SaveScreenAs(TImageView& view) {
  TFileDialogOptions o;
  o.Title = "Save screen as";
  o.InitialDir = Directory;
  o.Filter = ImageSaveDialogFilter(true);
  const std::optional<std::string> chosen = Dialogs().SaveFile(o);
  if (!chosen) return;
  Directory = ExtractFilePath(*chosen);
  const std::string ext = ExtractFileExt(*chosen);
  // Metafiles included: what we cannot write is refused and nothing is written.
  if (!CanWriteImageExtension(ext)) {
    Dialogs().ShowError("Unsupported output file type (" + ext + ")");
    return;
  }
  if (view.IsEmpty()) {
    Dialogs().ShowWarning(kNoImage);
    return;
  }
  std::string error;
  if (!SaveImageFile(*chosen, view.BitmapWithObjects(), error)) {
    Dialogs().ShowError(error);
    return;
  }
  // Only a specimen whose image has no file yet (a scan) takes the screen's file as its
  // image; any other keeps pointing at its own image rather than at the screenshot.
  if (ImageFileName.empty() && ActiveSpecimen) {
    ImageFileName = *chosen;
    ImagePathName = *chosen;
  }
}

void TMorvexF::SaveScreenAsMenuClick() {
  try {
    SaveScreenAs(*lmkPMimage);
  } catch (const ElmkException& e) {
    Dialogs().ShowError(e.what());
  }
}

void TMorvexF::CopyimageMenuClick() {
  RestoreThresholdImage();
  if (lmkPMimage->IsEmpty()) {
    Dialogs().ShowWarning(kNoImage);
    return;
  }
  lmkPMimage->CopyToClipboard(false);
}

void TMorvexF::CopyScreenMenuClick() {
  if (lmkPMimage->IsEmpty()) {
    Dialogs().ShowWarning(kNoImage);
    return;
  }
  lmkPMimage->CopyToClipboard(true);
}

void TMorvexF::PrintBitmap(const TIEBitmap& bmp, const std::string& title) {
  const QImage img = BitmapToQImage(bmp).convertToFormat(QImage::Format_RGB32);
  Dialogs().PrintPreview(title, [&img](QPrinter& printer) { PaintImageOnPage(printer, img); });
}

void TMorvexF::PrintimageMenuClick() {
  try {
    RestoreThresholdImage();
    if (lmkPMimage->IsEmpty()) {
      Dialogs().ShowWarning(kNoImage);
      return;
    }
    PrintBitmap(lmkPMimage->IEBitmap(), "Print image");
  } catch (const ElmkException& e) {
    Dialogs().ShowError(e.what());
  }
}

void TMorvexF::PrintScreenMenuClick() {
  try {
    if (lmkPMimage->IsEmpty()) {
      Dialogs().ShowWarning(kNoImage);
      return;
    }
    PrintBitmap(lmkPMimage->BitmapWithObjects(), "Print screen");
  } catch (const ElmkException& e) {
    Dialogs().ShowError(e.what());
  }
}
