// Opening data files and images, showing a specimen, storing the screen back into it, and
// moving between specimens.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "digitize/ObjectLayer.h"
#include "formats/Reader.h"
#include "imaging/ImageFiles.h"
#include "imaging/ImageView.h"
#include "model/Checked.h"
#include "model/Errors.h"
#include "model/Hooks.h"
#include "model/NumberFormat.h"
#include "model/Text.h"
#include "model/TextFile.h"
#include "outline/MeasureTool.h"
#include "platform/Dialogs.h"
#include "platform/FormatSettings.h"
#include "windows/Lmklst.h"
#include "workspace/BusyScope.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

namespace {

// With an error_code, is_regular_file never throws; a missing or unreadable path just gives false.
// An empty path is rejected before the call.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool FolderExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string UpperExt(const std::string& name) {
  return UpperCase(ExtractFileExt(name));
}

}  // namespace

// Candidates are tried in order: the stored path, then Directory plus a relative stored path, then
// Directory plus the bare file name. If none exists, the first candidate is returned so error
// messages name it. For example, a missing "C:\img\a.jpg" is looked for as Directory + "a.jpg".
std::string TMorvexF::ResolveImagePath(const std::string& stored) const {
  const std::string asStored = HasDirectoryPart(stored) ? stored : Directory + stored;
  if (FileExists(asStored)) return asStored;
  // Files written elsewhere carry paths of that machine (C:\...); the data file's folder is
  // the next place to look.
  // A relative name with a folder part (a data set made from images) starts at the data file.
  if (HasDirectoryPart(stored) && !std::filesystem::path(stored).is_absolute() &&
      FileExists(Directory + stored))
    return Directory + stored;
  const std::string beside = Directory + ExtractFileName(stored);
  if (FileExists(beside)) return beside;
  return asStored;
}

void TMorvexF::AddToListing(const std::string& line) {
  // The listing window may not exist, in which case the line is dropped.
  if (lmkLstF) lmkLstF->add(line);
}

void TMorvexF::EnableNext(bool on) {
  RightSB->setEnabled(on);
  NextMenu->setEnabled(on);
}

void TMorvexF::EnablePrevious(bool on) {
  LeftSB->setEnabled(on);
  PreviousMenu->setEnabled(on);
}

void TMorvexF::EnableSaveCommands() {
  SaveSB->setEnabled(true);
  SaveMenu->setEnabled(true);
  SaveAsMenu->setEnabled(true);
}

void TMorvexF::StoreBackAndOfferSave() {
  // The screen is stored into the current specimen first, so the save offered next includes those
  // edits.
  if (SpecimenChanged) PutSpecimen(CurrentSpecimen);
  if (DataChanged && Dialogs().AskYesNo("Data changed,\nsave to file?")) SaveMenuClick();
}

std::optional<std::string> TMorvexF::ChooseInputFile(const std::string& title) {
  Directory = StripTrailingBackslash(Directory);
  TFileDialogOptions o;
  o.Title = title;
  // The initial folder is left empty when Directory does not exist.
  o.InitialDir = FolderExists(Directory) ? Directory : std::string();
  o.Filter = "LMK files (LMK)|*.lmk|" + ImageFileFilter(true) + "|" + VideoFileFilter();
  return Dialogs().OpenFile(o);
}

void TMorvexF::ShowZoomFactor() {
  ZoomEdit->setText(QString::fromStdString(Format("%.3f", {ZoomFactor})));
}

void TMorvexF::ShowLandmarkCount(int n) {
  nLMPanel->setText(QString::fromStdString(Format(" #LM=%d", {n})));
  ShowMissingLandmarks();
}

void TMorvexF::OpenfileMenuClick() {
  if (FBusy) return;
  StoreBackAndOfferSave();
  const std::optional<std::string> chosen = ChooseInputFile("Open");
  if (!chosen) return;
  // A video opens in the multimedia window and leaves the data set as it is. Any other file
  // replaces the data set, so an open video window is closed first.
  if (IsVideoFile(*chosen)) {
    OpenVideo(*chosen);
    return;
  }
  if (multiF) multiF->close();
  if (!OpenDataFile(*chosen, false)) return;
  CurrentSpecimen = 1;
  SetMode(EditMode);
}

bool TMorvexF::ReadDataFileOnce(const std::string& path, TdataList& into, TReadReport& report) {
  TTextFile f = TTextFile::Open(path);
  // The busy scope lasts through the read. Progress is the file position as per mille of the size,
  // with the size taken as at least 1 so an empty file does not divide by zero.
  TBusyScope busy(*this, "Reading " + ExtractFileName(path) + " ...", [&f] {
    return static_cast<int>(f.Position() * 1000 / std::max<std::size_t>(f.Size(), 1));
  });
  TSpecimen* first = nullptr;
  return ReadLandmarkFile(f, first, into, false, &report);
}

namespace {

std::string AtLine(const std::string& message, int line, const std::string& path) {
  return message + "\n(line " + std::to_string(line) + " of " + ExtractFileName(path) + ")";
}

}  // namespace

// Reads path into into. Errors come back as ElmkException naming the line; a file that
// marks landmarks NaN is read with them missing only when the user says so; a read that
// kept the specimens before an error says how far it got and notes it in FLastReadPartial.
bool TMorvexF::ReadDataFile(const std::string& path, TdataList& into) {
  // Reset on each call, so the caller sees only this read's outcome.
  FLastReadPartial = false;
  // The count before the read marks where to cut back to, so only specimens from this read are
  // removed on refusal.
  const int before = into.Count();
  TReadReport report;
  bool ok = false;
  try {
    ok = ReadDataFileOnce(path, into, report);
  } catch (const ENotANumber& nan) {
    // The first attempt's report names the line of the NaN, and that text is kept for the refusal
    // in case the user declines.
    const std::string refusal = AtLine(nan.what(), report.Line, path);
    TReadReport missing;
    try {
      // The retry reads the whole file again with NaN read as missing for the lifetime of the
      // scope object.
      TNanMissingScope on(true);
      ok = ReadDataFileOnce(path, into, missing);
    } catch (const EMorvexError&) {
      // Something else is wrong as well: refused as without the choice.
      while (into.Count() > before) into.Delete(into.Count() - 1);
      throw ElmkException(refusal);
    }
    if (!Dialogs().AskYesNo("The file marks " + std::to_string(missing.NanLandmarks) +
                            " landmarks as NaN; read them as missing?")) {
      while (into.Count() > before) into.Delete(into.Count() - 1);
      throw ElmkException(refusal);
    }
    AddToListing(std::to_string(missing.NanLandmarks) + " landmarks marked NaN read as missing");
    report = missing;
  } catch (const EMorvexError& e) {
    // An error with nothing kept before it is reported by line. Otherwise the message says how
    // many specimens were read out of how many the file holds.
    if (!report.KeptBefore) throw ElmkException(AtLine(e.what(), report.Line, path));
    // Only the specimens after the error are lost; the user is told how many were read.
    FLastReadPartial = true;
    // The file is opened again only to count its specimen lines for that message.
    const TTextFile f = TTextFile::Open(path);
    throw ElmkException(
        std::string(e.what()) + "\n\n" +
        PartialReadText(into.Count() - before, CountSpecimenLines(f.Text()), report.Line));
  }
  ShowReadWarnings(report, path);
  // A false return without an exception becomes an error naming the line where reading stopped.
  if (!ok)
    throw ElmkException("Reading stopped at line " + std::to_string(report.Line) + " of " +
                        ExtractFileName(path) + ":\n" + report.Stop + "; nothing was read.");
  return ok;
}

void TMorvexF::ShowReadWarnings(const TReadReport& report, const std::string& path) {
  std::string text;
  int shown = 0, more = 0;
  for (const auto& m : report.Messages) {
    if (!m.Warning) continue;
    // At most ten warnings are listed and the rest are counted; 13 warnings show ten lines and
    // "... and 3 more".
    if (shown == 10) {
      ++more;
      continue;
    }
    std::string one = m.Text;
    // Line breaks are flattened so that each warning stays on its own numbered line.
    for (char& c : one)
      if (c == '\n') c = ' ';
    text += "\nline " + std::to_string(m.Line) + ": " + one;
    ++shown;
  }
  if (shown == 0) return;
  if (more > 0) text += "\n... and " + std::to_string(more) + " more";
  ShowWarning(ExtractFileName(path) + " was read; note:" + text);
}

void TMorvexF::AfterOpenReadWalk(bool& constrained, bool& anyOutlines) {
  double last = 0;
  for (int k = 0; k < DataList->Count(); ++k) {
    TSpecimen& s = *DataList->Items(k);
    if (s.scale() > 0) last = s.scale();
    ScaleList[0] = last;
    if (s.OutlineList()) anyOutlines = true;
    if (s.ImageFn().empty()) continue;
    // Whether image paths are included is set from the first specimen, and only when that specimen
    // names an image.
    if (k == 0) IncludeimagepathMenu->setChecked(HasDirectoryPart(s.ImageFn()));
    const std::string file = ResolveImagePath(s.ImageFn());
    // A missing image stops the walk with an error. OpenDataFile catches it, shows it and keeps
    // the specimens already read.
    if (!FileExists(file)) throw ElmkException("Image file not found: " + file);
    int w = 0, h = 0;
    std::string error;
    // Only the image header is read. Its width and height become the specimen's base values.
    if (!ReadImageHeader(file, w, h, error)) throw ElmkException(error);
    s.SetBaseX(w);
    s.SetBaseY(h);
    for (std::uint32_t j = 1; j <= s.nLM(); ++j) {
      double x = s.getXY3(j, 1), y = s.getXY3(j, 2);
      // A landmark with either coordinate equal to -1 is left exactly as read.
      if (x == -1 || y == -1) continue;
      const double x0 = x, y0 = y;
      // Points outside the image are pulled LMsize inside the edge. With w = 800, x = 812 becomes
      // 800 - LMsize, and a negative x becomes LMsize.
      if (x < 0) x = LMsize;
      if (y < 0) y = LMsize;
      if (x > w) x = w - LMsize;
      if (y > h) y = h - LMsize;
      if (x != x0 || y != y0) {
        s.putXY3(j, 1, x);
        s.putXY3(j, 2, y);
        constrained = true;
      }
    }
  }
}

bool TMorvexF::OpenDataFile(const std::string& FileName, bool AskToSave) {
  if (FBusy) return false;
  // A missing file throws rather than returning false, so the caller shows the message.
  if (!FileExists(FileName)) throw ElmkException("File: " + FileName + "\n" + "does not exist!");
  if (AskToSave) StoreBackAndOfferSave();
  // The file is read (or the image loaded) before anything of the open data set changes, so
  // that a file that cannot be read leaves the work that was open as it was.
  const bool lmk = UpperExt(FileName) == ".LMK";
  auto fresh = std::make_unique<TdataList>();
  TIEBitmap picture;
  std::string partial;  // what the user was told of a file read only in part
  if (lmk) {
    try {
      if (!ReadDataFile(FileName, *fresh)) return false;
    } catch (const ElmkException& e) {
      // Nothing read: the work that was open stays. Read in part: the specimens before the
      // error become the data set, and a save over this file will ask first.
      Dialogs().ShowError(e.what());
      if (!FLastReadPartial) return false;
      const std::string what = e.what();
      // Only the text after the message's last line break is kept; that is the part-read summary
      // stored in FPartlyReadText.
      partial = what.substr(what.rfind('\n') + 1);
    }
  } else {
    std::string error;
    if (!DecodeForOpen(FileName, picture, error)) throw ElmkException(error);
  }
  FullFileName = FileName;
  nLM = 0;
  // The new list replaces the old one, and the old specimens are destroyed only now, after the
  // read has succeeded.
  DataList = std::move(fresh);
  // Review marks refer to the old list's specimens, so they are cleared along with it.
  FUnreviewed.clear();
  FImageNamesAbsolute = false;
  EnableSaveCommands();
  nSpecimens = 0;
  ActiveSpecimen = nullptr;
  // SourceKind 1 makes Next step through the list rather than add specimens.
  SourceKind = 1;
  FUnsavedFrame.clear();
  Directory = ExtractFilePath(FileName);
  DataFileName = ExtractFileName(FileName);
  setWindowTitle(QString::fromStdString(CaptionPrefix + DataFileName));
  AddToListing("Input file: " + FullFileName);
  nSpecPanel->clear();
  bool anyOutlines = false;
  if (lmk) {
    SaveFileName = DataFileName;
    ImageFileName.clear();
    ImagePathName.clear();
    bool constrained = false;
    // FPartlyRead stays empty after a full read and holds the file name after a partial one.
    FPartlyRead = partial.empty() ? std::string() : FileName;
    FPartlyReadText = partial;
    try {
      // The first specimen is made active even before RightSBClick loads it.
      ActiveSpecimen = DataList->Count() > 0 ? DataList->Items(0) : nullptr;
      nSpecimens = DataList->Count();
      nSpecPanel->setText(QString::fromStdString(Format(" n=%d", {nSpecimens})));
      // One scale slot per specimen, where zero means no scale is known.
      ScaleList.assign(static_cast<std::size_t>(nSpecimens), 0.0);
      AfterOpenReadWalk(constrained, anyOutlines);
      LoadReviewMarks(FileName);
    } catch (const ElmkException& e) {
      Dialogs().ShowError(e.what());
      nSpecimens = DataList->Count();
    }
    if (constrained)
      ShowWarning(
          "Landmarks were constrained to be within image.\nPoints displayed at margins of image.");
  } else {
    ForgetThresholdImage();
    lmkPMimage->IEBitmap() = std::move(picture);
    lmkPMimage->ImageChanged();
    // FJustDecoded lets LoadSpecimen recognise this picture and skip decoding it a second time.
    FJustDecoded = FileName;
    // An image opens as a data set of one new specimen that names the image.
    auto specimen = std::make_unique<TSpecimen>(0, 2);
    nLM = 0;
    specimen->SetImageFn(IncludeimagepathMenu->isChecked() ? FullFileName : DataFileName);
    ActiveSpecimen = DataList->Add(std::move(specimen));
    nSpecimens = 1;
    ScaleList.assign(1, 0.0);
    SaveFileName.clear();
    ImageFileName = DataFileName;
    ImagePathName = FullFileName;
    if (!RetainzoomMenu->isChecked()) ZoomFactor = 1;
    ZoomEdit->setText(QString::fromStdString(Format("%g", {ZoomFactor})));
  }
  nLMPanel->clear();
  EnablePrevious(false);
  // Next is enabled only with two or more specimens, because RightSBClick below already moves to
  // the first.
  if (nSpecimens < 2) {
    EnableNext(false);
  } else {
    EnableNext(true);
    GotoMenu->setEnabled(true);
  }
  SavejustoutlinesMenu->setEnabled(anyOutlines);
  DataChanged = SpecimenChanged = false;
  // CurrentSpecimen 0 with SpecimenChanged false lets RightSBClick step to specimen 1 without
  // storing anything into the new list.
  CurrentSpecimen = 0;
  // An empty list leaves RightSBClick nothing to load, so the previous screen is cleared here.
  if (nSpecimens == 0) ClearScreen();
  RightSBClick();
  return true;
}

void TMorvexF::ClearScreen() {
  CancelBackgroundDecode();
  // Nothing of the specimen shown before may stay on screen to be stored into the new list.
  MyRemoveAllObjects();
  lmkPMimage->Clear();
  ActiveSpecimen = nullptr;
  ImageWidth = ImageHeight = 0;
}

void TMorvexF::ShowBlankSpecimen(TSpecimen& specimen) {
  FileNamePanel->setText(QString::fromStdString(Format(" Specimen: %3d", {CurrentSpecimen})));
  TImageView& v = *lmkPMimage;
  v.Clear();
  if (specimen.nLM() > 0) {
    specimen.MinMax();  // the reader leaves the extent of 3-D specimens unset
    ImageWidth = RoundToInt(specimen.xMax());
    ImageHeight = RoundToInt(specimen.yMax());
    // The blank background is 20% larger than the landmarks' extent; landmarks reaching x 500 and
    // y 300 give a 600x360 blank.
    v.SetBlankSize(RoundToInt(1.2 * ImageWidth), RoundToInt(1.2 * ImageHeight));
  } else {
    // With no landmarks, the blank takes the size of the visible viewport.
    ImageWidth = v.viewport()->width();
    ImageHeight = v.viewport()->height();
    v.SetBlankSize(ImageWidth, ImageHeight);
  }
  // BaseY is the height used to flip y between data and screen: screen y equals base minus data y.
  specimen.SetBaseY(ImageHeight);
  // The view's zoom is a percentage, so ZoomFactor 1 means 100%.
  ZoomFactor = v.Zoom() / 100;
  ShowZoomFactor();
  show();
  ImageChanged = false;
}

bool TMorvexF::LoadSpecimen(int i) {
  // Everything of the previous specimen is cleared before the range check, so an out-of-range i
  // leaves an empty screen and still returns true.
  CancelBackgroundDecode();
  FUnsavedFrame.clear();
  nCurves = 0;
  OutlineList.reset();
  DiscardTrialOutline();
  if (TemplateMenu->isChecked())
    RemoveNonLandmarks();
  else
    MyRemoveAllObjects();
  OverObject = -1;
  FMeasureTool->Reset();
  nLM = 0;
  nVariables = 0;
  ForgetThresholdImage();
  if (!DataList || i < 1 || i > DataList->Count()) return true;
  TSpecimen& specimen = *DataList->Items(i - 1);
  ActiveSpecimen = &specimen;
  ImageFileName = ImagePathName = specimen.ImageFn();
  if (ScaleList.size() < static_cast<std::size_t>(DataList->Count()))
    ScaleList.resize(static_cast<std::size_t>(DataList->Count()), 0.0);
  const std::size_t at = static_cast<std::size_t>(i - 1);
  // Moving forward onto a specimen with no scale carries over the previous specimen's scale. After
  // specimen 3 with scale 0.05, a scaleless specimen 4 gets 0.05.
  if (i > PrevSpecimen && i > 1 && ScaleList[at - 1] > 0 && specimen.scale() == 0) {
    specimen.SetScale(ScaleList[at - 1]);
    ScaleList[at] = specimen.scale();
  }
  if (specimen.scale() == 0) {
    // Scale falls back to the list entry, then to 1.
    Scale = ScaleList[at] != 0 ? ScaleList[at] : 1;
    ScalePanel->clear();
  } else {
    Scale = specimen.scale();
    ScalePanel->setText(QString::fromStdString(Format("S=%0.4f", {specimen.scale()})));
  }
  if (!ImageFileName.empty()) ImagePathName = ResolveImagePath(ImageFileName);

  bool shown = false;
  if (!ImageFileName.empty()) {
    std::string error;
    // The image Open has just decoded is in the view already: a large photo is decoded once.
    std::error_code ec;
    // equivalent compares the files themselves, so two spellings of one path match. An error
    // counts as no match.
    const bool decoded = !FJustDecoded.empty() &&
                         std::filesystem::equivalent(FJustDecoded, ImagePathName, ec) && !ec;
    FJustDecoded.clear();
    int w = 0, h = 0;
    const bool background = !decoded && StartBackgroundDecode(ImagePathName, w, h);
    // Three sources are tried in order: a background decode, the picture Open already decoded,
    // then a direct load that fills error on failure. A background decode supplies its own width
    // and height.
    if (background || decoded || lmkPMimage->LoadFromFile(ImagePathName, error)) {
      shown = true;
      lmkPMimage->Proc().ClearAllUndo();
      lmkPMimage->Proc().ClearAllRedo();
      UpdateMenu();
      ImageWidth = background ? w : lmkPMimage->IEBitmap().Width();
      ImageHeight = background ? h : lmkPMimage->IEBitmap().Height();
      if (RetainzoomMenu->isChecked()) lmkPMimage->SetZoom(ZoomFactor * 100);
      ZoomFactor = lmkPMimage->Zoom() / 100;
      ShowZoomFactor();
      show();
      ImageChanged = false;
      specimen.SetBaseX(ImageWidth);
      specimen.SetBaseY(ImageHeight);
      FileNamePanel->setText(QString::fromStdString(
          Format(" %3d: %s", {CurrentSpecimen, ExtractFileName(ImageFileName)})));
      if (FitToWindowMnu->isChecked()) ZoomFitSBClick();
    } else {
      // The specimen keeps its image name; it is shown on the blank background meanwhile.
      const bool tooLarge = error.rfind("Image too large", 0) == 0;
      Dialogs().ShowError(tooLarge ? error
                                   : "Image file not found: " + ImagePathName +
                                         (error.empty() ? "" : "\n" + error));
    }
  }
  // Also cleared when the specimen has no image, so an old name cannot match a later specimen.
  FJustDecoded.clear();
  if (!shown) ShowBlankSpecimen(specimen);

  if (specimen.nLM() > 0 || specimen.nCurves() > 0 || specimen.OutlineList()) {
    ShowLandmarkCount(int(specimen.nLM()));
    // A template kept on screen would be stored into this specimen with its own landmarks.
    if (TemplateMenu->isChecked()) MyRemoveAllObjects();
    TemplateMenu->setChecked(false);
    TemplatePanel->setText(" ");
    // The warning compares against the count before moving. LeftSBClick sets PrevnLM to 0, which
    // turns the warning off when going back.
    if (PrevnLM != 0 && PrevnLM != int(specimen.nLM()) && WarnlandmarksnotsameMenu->isChecked())
      ShowWarning("Number of landmarks (" + std::to_string(specimen.nLM()) + ")" + "\n" +
                  "not the same as in previous specimen (" + std::to_string(PrevnLM) + ").");
  }
  const double base = specimen.baseY();
  TVectorLayer& l = lmkPMimage->Layer();
  l.BeginUpdate();
  for (std::uint32_t j = 1; j <= specimen.nLM(); ++j) {
    const double x = specimen.getXY3(j, 1), y = specimen.getXY3(j, 2);
    // Only (-1, -1) marks a missing landmark here. It is drawn at 0,0, with user data flagging it
    // as missing.
    if (x == -1 && y == -1) {
      const int h = AddLMobject(0, 0);
      l.SetObjUserData(h, MissingMarkerData());
    } else {
      // With base 480, a landmark at y 100 is drawn at screen y 380.
      const int h = AddLMobject(RoundToInt(x), RoundToInt(base - y));
      l.ClearObjUserData(h);
      // Stored back exactly while the user leaves the marker where it is.
      SetMarkerSource(l, h, {x, y});
    }
  }
  if (specimen.Curves()) {
    std::unique_ptr<TixyList> curves;
    // Curves are copied to integers and flipped for the screen, while each object also gets the
    // exact doubles attached.
    specimen.Curves()->CopyToInt(curves);
    const int b = RoundToInt(base);
    for (int k = 0; k < curves->Count(); ++k) {
      Tixy& c = *curves->Items(k);
      for (int p = 1; p <= c.n(); ++p) {
        const Ticoords q = c.GetXY(p);
        c.PutXY(p, {q.x, b - q.y});
      }
      const Txy& data = *specimen.Curves()->Items(k);
      std::vector<Tcoords> exact;
      exact.reserve(static_cast<std::size_t>(data.n()));
      for (int p = 1; p <= data.n(); ++p) exact.push_back(data.GetXY(p));
      SetPolylineSource(l, AddCurveObject(c), exact);
    }
  }
  // The window's own outline list holds copies tied to screen objects by handle, and PutSpecimen
  // finds them by that handle.
  OutlineList = std::make_unique<TOutlineList>();
  if (specimen.OutlineList())
    for (int k = 0; k < specimen.OutlineList()->Count(); ++k) {
      TOutline* o = specimen.OutlineList()->Items(k);
      AddOutlineObject(o);
      std::unique_ptr<TOutline> copy;
      o->CopyTo(copy);
      copy->SetHObj(o->hObj());
      OutlineList->Add(std::move(copy));
    }
  l.EndUpdate();
  if (TemplateMenu->isChecked()) {
    TemplateActive = true;
    TemplateFirstObj = -1;
    if (i > 1 && !ImageFileName.empty()) TemplatePanel->setText(" T0");
    // The template's landmarks on screen are this specimen's data from now on: what the
    // screen shows is what is stored when the user moves on.
    for (int k = 0; k < l.ObjectsCount(); ++k)
      if (l.ObjID(l.GetObjFromIndex(k)) == idMarker) SpecimenChanged = true;
  } else {
    TemplateActive = false;
  }
  SpecimenID = specimen.ID();
  SpecimenComment = specimen.comment();
  // Variables are trimmed before their words are counted into nVariables.
  SpecimenVariables = Trim(specimen.Variables());
  MeasureCounted = false;
  nVariables = CountWords(SpecimenVariables);
  ShowSpecimenInfo();
  SetMode(EditMode);
  UpdateObjects();
  ShowReviewState();
  return true;
}

bool TMorvexF::PutSpecimen(int Current) {
  // Out of range, nothing is stored and the change flag is cleared.
  if (!DataList || Current < 1 || Current > DataList->Count()) {
    SpecimenChanged = false;
    return false;
  }
  TSpecimen& specimen = *DataList->Items(Current - 1);
  // An edit on screen is the user's review of predicted landmarks.
  if (SpecimenChanged) FUnreviewed.erase(&specimen);
  // Without a picture in the view there is no image to save.
  if (ImageChanged && !lmkPMimage->IsEmpty() && QuerysaveimageMenu->isChecked() &&
      Dialogs().AskYesNo("Image changed,\nsave to a file?")) {
    // Declining to save the image carries on. A cancelled or failed save stops the store, so the
    // caller stays on this specimen.
    if (!SaveImageAs(ImageFileName)) return false;
  }
  // A 3-D specimen keeps the depth of its landmarks; the screen edits only x and y.
  std::unique_ptr<Txyz> old3d;
  if (specimen.nDims() == 3 && specimen.xyz()) specimen.xyz()->CopyTo(old3d);
  TVectorLayer& l = lmkPMimage->Layer();
  int markers = 0;
  // Landmarks are counted first so the coordinate array can be sized before it is filled.
  for (int k = 0; k < l.ObjectsCount(); ++k)
    if (ObjectKind(l.ObjID(l.GetObjFromIndex(k))).Stored == TStoredAs::Landmark) ++markers;
  nLM = markers;
  specimen.SetXY(nLM > 0 ? std::make_unique<Txy>(nLM) : nullptr);
  if (ImageFileName.empty())
    specimen.SetImageFn("");
  else
    specimen.SetImageFn(IncludeimagepathMenu->isChecked() ? ImageFileName
                                                          : ExtractFileName(ImageFileName));
  // The base for flipping y back is the current image height.
  specimen.SetBaseY(ImageHeight);
  specimen.SetCurves(nullptr);
  nCurves = 0;
  nLM = 0;
  if (specimen.OutlineList()) specimen.OutlineList()->Clear();
  const double base = specimen.baseY();
  const int ibase = RoundToInt(base);
  for (int k = 0; k < l.ObjectsCount(); ++k) {
    const int h = l.GetObjFromIndex(k);
    const TIEVObject& o = l.Obj(h);
    const TStoredAs stored = ObjectKind(o.ID).Stored;
    if (stored == TStoredAs::Landmark) {
      ++nLM;
      // A missing flag gives (-1, -1), and a marker never moved keeps its exact stored
      // coordinates. Otherwise its centre is converted back; Top 370, Height 20 and base 480 give
      // y 100.
      if (o.UserData)
        specimen.PutXY(std::uint32_t(nLM), {-1, -1});
      else if (const std::optional<Tcoords> exact = MarkerSourceData(o))
        specimen.PutXY(std::uint32_t(nLM), *exact);
      else
        specimen.PutXY(std::uint32_t(nLM),
                       {double(o.Left + o.Width / 2), base - (o.Top + o.Height / 2)});
    } else if (stored == TStoredAs::Curve && !o.Points.empty()) {
      ++nCurves;
      if (!specimen.Curves()) specimen.SetCurves(std::make_unique<TxyList>());
      auto c = std::make_unique<Txy>(int(o.Points.size()));
      const std::vector<std::optional<Tcoords>> exact = PolylineSourceData(o);
      for (std::size_t p = 0; p < o.Points.size(); ++p)
        c->PutXY(int(p) + 1,
                 exact[p] ? *exact[p] : Tcoords{double(o.Points[p].x), base - o.Points[p].y});
      specimen.Curves()->Add(std::move(c));
    } else if (stored == TStoredAs::OutlinePoints && !o.Points.empty()) {
      if (!specimen.OutlineList()) specimen.SetOutlineList(std::make_unique<TOutlineList>());
      const auto n = std::uint32_t(o.Points.size());
      auto xy = std::make_unique<TOutline>(n, 0, 0, OutlineXY, 0, 0);
      xy->SetN(n);
      for (std::uint32_t p = 1; p <= n; ++p) {
        xy->putPij(p, 1, o.Points[p - 1].x);
        xy->putPij(p, 2, ibase - o.Points[p - 1].y);
      }
      specimen.OutlineList()->Add(std::move(xy));
    } else if (stored == TStoredAs::OutlineList) {
      // Outline objects with no entry in OutlineList are skipped.
      if (!OutlineList) continue;
      for (int e = 0; e < OutlineList->Count(); ++e)
        if (OutlineList->Items(e)->hObj() == h) {
          if (!specimen.OutlineList()) specimen.SetOutlineList(std::make_unique<TOutlineList>());
          std::unique_ptr<TOutline> copy;
          // With its direction: a clockwise radii outline must not come back counter-clockwise.
          OutlineList->Items(e)->CopyTo(copy);
          specimen.OutlineList()->Add(std::move(copy));
          break;
        }
    }
  }
  // Depths are restored only when the number of landmarks on screen equals the old 3-D count.
  if (old3d && old3d->n() == nLM) {
    auto xyz = std::make_unique<Txyz>(nLM);
    for (int j = 1; j <= nLM; ++j) {
      const Tcoords p = specimen.GetXY(std::uint32_t(j));
      xyz->PutXYZ(j, {p.x, p.y, old3d->GetXYZ(j).z});
    }
    specimen.SetXYZ(std::move(xyz));
  }
  // Edits made in the info window are taken before the ID, comment and variables are written.
  StoreInfoEdits();
  specimen.SetID(SpecimenID);
  specimen.SetComment(SpecimenComment);
  specimen.SetVariables(SpecimenVariables);
  specimen.SetScale(Scale);
  specimen.MinMax();
  // Storing marks the data set as changed and the specimen as stored.
  DataChanged = true;
  SpecimenChanged = false;
  return true;
}

void TMorvexF::AppendNewSpecimen(TIEBitmap* scan) {
  FUnsavedFrame.clear();
  // The new specimen goes at the end and becomes current, so its number and nSpecimens both grow
  // by one.
  ++CurrentSpecimen;
  ++nSpecimens;
  MyRemoveAllObjects();
  OverObject = -1;
  FMeasureTool->Reset();
  DataList->Add(std::make_unique<TSpecimen>(0, 2));
  ActiveSpecimen = DataList->Items(DataList->Count() - 1);
  if (!RetainzoomMenu->isChecked()) ZoomFactor = 1;
  ZoomEdit->setText(QString::fromStdString(Format("%g", {ZoomFactor})));
  Scale = ZoomFactor;
  // A new specimen counts as changed at once, so moving on stores it even if nothing was placed.
  ImageChanged = DataChanged = SpecimenChanged = true;
  if (scan) {
    ForgetThresholdImage();
    lmkPMimage->IEBitmap() = std::move(*scan);
    lmkPMimage->ImageChanged();
    lmkPMimage->Proc().ClearAllUndo();
    lmkPMimage->Proc().ClearAllRedo();
    UpdateMenu();
    ImageWidth = lmkPMimage->IEBitmap().Width();
    ImageHeight = lmkPMimage->IEBitmap().Height();
  } else {
    ImageWidth = lmkPMimage->viewport()->width();
    ImageHeight = lmkPMimage->viewport()->height();
    lmkPMimage->SetBlankSize(ImageWidth, ImageHeight);
  }
  ActiveSpecimen->SetBaseY(ImageHeight);
  ImageFileName.clear();
  ImagePathName.clear();
  FileNamePanel->setText(
      QString::fromStdString(scan ? Format(" %3d: %s", {CurrentSpecimen, "* unsaved scan *"})
                                  : Format(" Specimen: %3d", {CurrentSpecimen})));
  if (!TemplateMenu->isChecked()) {
    nLM = nCurves = 0;
  }
}

void TMorvexF::RightSBClick() {
  if (FBusy) return;
  // PrevnLM is the count that LoadSpecimen compares the next specimen with.
  PrevnLM = nLM;
  // A store that fails or is cancelled keeps the user on the current specimen.
  if (SpecimenChanged && !PutSpecimen(CurrentSpecimen)) return;
  const int count = DataList ? DataList->Count() : 0;
  // SourceKind 1 only steps within the list. Other kinds step while specimens remain, then add
  // one, by scan (2), video frame (3) or as a blank.
  if (SourceKind == 1) {
    if (CurrentSpecimen < count) {
      PrevSpecimen = CurrentSpecimen;
      ++CurrentSpecimen;
      if (!LoadSpecimen(CurrentSpecimen)) {
        --CurrentSpecimen;
        return;
      }
      if (CurrentSpecimen == count) EnableNext(false);
      if (CurrentSpecimen > 1) EnablePrevious(true);
    }
  } else {
    if (!DataList) {
      DataList = std::make_unique<TdataList>();
      FUnreviewed.clear();
      EnableSaveCommands();
    }
    // A scan that fails or is cancelled leaves the data set as it was.
    TIEBitmap scan;
    // A scan happens only when a new specimen is needed, and before anything changes.
    const bool scanning = SourceKind == 2 && CurrentSpecimen >= count;
    if (scanning && !ScanImage(scan)) return;
    PrevSpecimen = CurrentSpecimen;
    if (CurrentSpecimen < count) {
      ++CurrentSpecimen;
      LoadSpecimen(CurrentSpecimen);
    } else if (SourceKind == 3) {
      CaptureVideoFrame();
    } else {
      AppendNewSpecimen(scanning ? &scan : nullptr);
    }
    if (CurrentSpecimen > 1) EnablePrevious(true);
  }
  UpdateObjects();
  AddToListing(Format("Specimen no. %d", {CurrentSpecimen}));
  SetMode(CurrentMode);
}

void TMorvexF::LeftSBClick() {
  if (FBusy) return;
  // Going back never warns about differing landmark counts.
  PrevnLM = 0;
  if (CurrentSpecimen > 1) {
    if (SpecimenChanged && !PutSpecimen(CurrentSpecimen)) {
      SetMode(CurrentMode);
      return;
    }
    // Template mode is switched off before going back, so the previous specimen is not loaded
    // under a template.
    TemplateMenu->setChecked(false);
    TemplatePanel->setText(" ");
    PrevSpecimen = CurrentSpecimen;
    --CurrentSpecimen;
    LoadSpecimen(CurrentSpecimen);
    EnableNext(true);
    if (CurrentSpecimen == 1) EnablePrevious(false);
    AddToListing(Format("Specimen no. %d", {CurrentSpecimen}));
  }
  SetMode(CurrentMode);
}

void TMorvexF::GotoMenuClick() {
  if (FBusy) return;
  if (SpecimenChanged && !PutSpecimen(CurrentSpecimen)) return;
  const int count = DataList ? DataList->Count() : 0;
  if (count == 0) return;
  const std::optional<int> n =
      Dialogs().InputNumber(Format("Go to specimen (1 to %d)", {count}),
                            "Go to specimen number:", CurrentSpecimen, 1, count);
  // A cancelled dialog reloads the current specimen, whose edits were already stored above.
  if (n) CurrentSpecimen = *n;
  LoadSpecimen(CurrentSpecimen);
  EnableNext(CurrentSpecimen != count);
  EnablePrevious(CurrentSpecimen >= 2);
}

void TMorvexF::DeletecurrentspecimenMenuClick() {
  // The last remaining specimen cannot be deleted.
  if (FBusy || !DataList || DataList->Count() <= 1) return;
  if (CurrentSpecimen < 1 || CurrentSpecimen > DataList->Count()) return;
  // A deletion cannot be undone: ask, and count it as a change of the data.
  const std::string id = DataList->Items(CurrentSpecimen - 1)->ID();
  if (!Dialogs().YesNo(TMsgKind::Confirmation, "Confirm",
                       "Delete specimen " + std::to_string(CurrentSpecimen) +
                           (id.empty() ? std::string() : " (" + id + ")") + " from the data?"))
    return;
  // The review mark is dropped before Delete, while the pointer still names a live specimen.
  FUnreviewed.erase(DataList->Items(CurrentSpecimen - 1));
  DataList->Delete(CurrentSpecimen - 1);
  nSpecimens = DataList->Count();
  nSpecPanel->setText(QString::fromStdString(Format(" n=%d", {nSpecimens})));
  // The scale list follows the specimens it belongs to.
  if (static_cast<std::size_t>(CurrentSpecimen) <= ScaleList.size())
    ScaleList.erase(ScaleList.begin() + (CurrentSpecimen - 1));
  // Deleting the last specimen moves to the new last one; otherwise the next specimen takes over
  // this number.
  if (CurrentSpecimen > DataList->Count()) --CurrentSpecimen;
  // The specimen on screen is gone; nothing of it is stored anywhere.
  SpecimenChanged = false;
  LoadSpecimen(CurrentSpecimen);
  EnablePrevious(CurrentSpecimen != 1);
  EnableNext(CurrentSpecimen < DataList->Count());
  GotoMenu->setEnabled(DataList->Count() > 1);
  DataChanged = true;
  MarkCaptionChanged("*");
}

void TMorvexF::nLMPanelClick() {
  AddToListing(nLMPanel->text().toStdString());
}

bool TMorvexF::SaveImageAs(std::string& name) {
  // The unthresholded image is put back first, so that is the image saved.
  RestoreThresholdImage();
  TFileDialogOptions o;
  o.Title = "Save image file";
  o.InitialDir = Directory;
  o.FileName = ExtractFileName(name);
  o.Filter = ImageSaveDialogFilter(false);
  const std::optional<std::string> chosen = Dialogs().SaveFile(o);
  if (!chosen) return false;
  const std::string ext = ExtractFileExt(*chosen);
  if (!CanWriteImageExtension(ext)) {
    Dialogs().ShowError("Unsupported output file type (" + ext + ")");
    return false;
  }
  std::string error;
  if (!SaveImageFile(*chosen, lmkPMimage->IEBitmap(), error)) {
    Dialogs().ShowError(error);
    return false;
  }
  // name changes only on success, and Directory follows the chosen folder.
  name = *chosen;
  Directory = ExtractFilePath(*chosen);
  return true;
}
