// Video input in the main window: opening a video into the multimedia window, and the
// specimens made from its frames.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "digitize/ObjectLayer.h"
#include "imaging/ImageView.h"
#include "imaging/QtBitmap.h"
#include "imaging/VideoFrames.h"
#include "model/Text.h"
#include "outline/MeasureTool.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "windows/multiu.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

namespace {

TmultiF* VideoWindow() {
  return qobject_cast<TmultiF*>(multiF.data());
}

}  // namespace

bool TMorvexF::IsVideoFile(const std::string& name) {
  const std::string ext = UpperCase(ExtractFileExt(name));
  for (const char* v : {".AVI", ".MOV", ".MP4", ".M4V", ".MKV", ".WEBM"})
    if (ext == v) return true;
  return false;
}

std::string TMorvexF::VideoFileFilter() {
  return "Video files (AVI, MOV, MP4, M4V, MKV, WEBM)|*.avi;*.mov;*.mp4;*.m4v;*.mkv;*.webm|"
         "Video for Windows (AVI)|*.avi";
}

bool TMorvexF::OpenVideo(const std::string& path) {
  FullFileName = path;
  Directory = ExtractFilePath(path);
  if (!OpenVideoFile()) return false;
  SetMode(EditMode);
  return true;
}

bool TMorvexF::OpenVideoFile() {
  // The new window opens the video first: a file that is no video leaves everything as it was.
  TmultiF* w = nullptr;
  try {
    // The window frees itself when closed.
    w = std::make_unique<TmultiF>(FullFileName, ProgramIni()).release();
  } catch (const EVideoError& e) {
    Dialogs().ShowError(e.what());
    return false;
  }
  if (multiF) multiF->close();
  multiF = w;
  connect(w, &TmultiF::Capture, this, &TMorvexF::RightSBClick);
  connect(w, &TmultiF::Closed, this, &TMorvexF::MultiFClosed);

  SourceKind = 3;
  OutlineList.reset();
  DiscardTrialOutline();
  nLM = 0;
  DataList = std::make_unique<TdataList>();
  ActiveSpecimen = nullptr;
  EnableSaveCommands();
  nSpecimens = 0;
  ScaleList.clear();
  EnablePrevious(false);
  EnableNext(true);
  DataChanged = SpecimenChanged = false;
  CurrentSpecimen = 0;
  ImageFileName = ImagePathName = FullFileName;
  // Captured specimens name the video in their comments.
  DataFileName = ExtractFileName(FullFileName);
  setWindowTitle(QString::fromStdString(CaptionPrefix + DataFileName));
  AddToListing("Input file: " + FullFileName);
  nSpecPanel->clear();
  nLMPanel->clear();
  w->show();
  QApplication::processEvents();
  // Specimen 1 shows the first frame, so that it can be digitized like every other.
  NewVideoSpecimen(w->ShownImage(), 0);
  DataChanged = false;
  AddToListing(Format("Specimen no. %d", {CurrentSpecimen}));
  return true;
}

void TMorvexF::NewVideoSpecimen(const QImage& frame, int visible) {
  DataList->Add(std::make_unique<TSpecimen>(0, 2));
  ActiveSpecimen = DataList->Items(DataList->Count() - 1);
  nSpecimens = DataList->Count();
  CurrentSpecimen = nSpecimens;
  ScaleList.resize(std::size_t(nSpecimens), 0.0);
  if (!RetainzoomMenu->isChecked()) ZoomFactor = 1;
  ZoomEdit->setText(QString::fromStdString(Format("%g", {ZoomFactor})));
  Scale = ZoomFactor;
  // Objects of the specimen left behind would be stored into this one, unless they are
  // kept on purpose as a template.
  if (TemplateMenu->isChecked())
    RemoveNonLandmarks();
  else
    MyRemoveAllObjects();
  OverObject = -1;
  FMeasureTool->Reset();
  ForgetThresholdImage();
  lmkPMimage->IEBitmap() = QImageToBitmap(frame);
  lmkPMimage->ImageChanged();
  lmkPMimage->Proc().ClearAllUndo();
  lmkPMimage->Proc().ClearAllRedo();
  UpdateMenu();
  ImageChanged = DataChanged = SpecimenChanged = true;
  ImageWidth = frame.width();
  ImageHeight = frame.height();
  ActiveSpecimen->SetBaseX(ImageWidth);
  ActiveSpecimen->SetBaseY(ImageHeight);
  FUnsavedFrame = Format(" %3d: * unsaved frame %d *", {CurrentSpecimen, visible + 1});
  FileNamePanel->setText(QString::fromStdString(FUnsavedFrame));
  SpecimenComment = Format("%s - frame %d", {DataFileName, visible + 1});
  SpecimenID.clear();
  SpecimenVariables.clear();
  nVariables = 0;
  ImageFileName.clear();
  ImagePathName.clear();
  if (!TemplateMenu->isChecked()) nLM = nCurves = 0;
  if (CurrentSpecimen > 1) EnablePrevious(true);
}

void TMorvexF::CaptureVideoFrame() {
  TmultiF* w = VideoWindow();
  if (!w) return;
  QImage frame;
  try {
    frame = w->VisibleImage();
  } catch (const EVideoError& e) {
    Dialogs().ShowError(e.what());
    return;
  }
  NewVideoSpecimen(frame, w->VisibleFrame());
}

void TMorvexF::MultiFClosed() {
  EnableNext(false);
}
