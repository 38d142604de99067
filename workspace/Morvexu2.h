#pragma once
// The main window. One class; its handlers are defined in the folders of their features
// (workspace/ for files, navigation, saving, start-up and shutdown; digitize/ for the modes,
// the mouse and the object layer).

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "digitize/Tool.h"
#include "imaging/IEBitmap.h"
#include "platform/Application.h"
#include "workspace/Lmkglob.h"

class QAction;
class QActionGroup;
class QImage;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class TBackgroundDecode;
class QMenu;
class QToolBar;
class QToolButton;
class TImageView;
class TImageProfileF;
class TProfileTool;
class TlmkLstF;
class TOutline;
class TLandmarkTool;
class TMeasureTool;
class TPaintTool;
class TImageToolsF;
struct TEnhanceResult;
struct TTransformFrame;
enum class TFlipDirection;
enum class TTransformKind;
class TCurveTool;
class TOutlineTool;
class TMeasurePage;
struct TReadReport;
struct TLayerStyle;
class Tixy;
struct TPredictionResult;

class TMorvexF : public QMainWindow, private TToolContext {
  Q_OBJECT
 public:
  explicit TMorvexF(QWidget* parent = nullptr);
  ~TMorvexF() override;

  // Start-up and shutdown.
  void FormCreate();
  bool FormCloseQuery();
  void FormClose();

  // Menu and button handlers.
  void eXit1Click();
  void Contents1Click();
  void About1Click();
  void WebSiteClick();
  void ViewlistingMenuClick();
  void DecimalMenuPeriodClick();
  void DecimalMenuCommaClick();
  void WindowsStylesClick();
  void TemplateMenuClick();
  void ClockwiseOutlinesMenuClick();

  // ---- interaction modes ----
  void SetMode(Tmode m) override;
  // The tool that does the mouse work of mode m, or none.
  TTool* ToolFor(Tmode m) const;
  TLandmarkTool& LandmarkTool() { return *FLandmarkTool; }
  TMeasureTool& MeasureTool() { return *FMeasureTool; }
  // What the context menu open last acts on.
  const TMenuTarget& MenuTarget() const { return FMenuTarget; }
  void DigitizeLMmodeSBClick();
  void DigitizeLMmodeMenuClick();
  void EditModeSBClick();
  void EditModeMenuClick();
  void DrawCVmodeSBClick();
  void DrawCVmodeMenuClick();
  void OutlineSBClick();
  void OutlineModeMenuClick();
  void PaintModeSBClick();
  void PaintmodeMenuClick();
  void MeasureModeSBClick();
  void MeasuremodeMenuClick();
  void AngleModeSBClick();
  void AnglemodeMenuClick();
  void horizontalProfileModeMenuClick();
  void verticalProfileModeMenuClick();
  // The profile window, created when there is none.
  TImageProfileF& ProfileWindow();
  // Samples the profile at a bitmap point, reopening the window if the user closed it.
  void ProfileAt(int x, int y);

  // ---- object layer ----
  int AddLMobject(int xBMP, int yBMP);
  int AddCurveObject(const Tixy& curve);
  int AddOutlineObject(TOutline* Outline);
  void UpdateObjects() override;
  void RemoveNonLandmarks();
  void MyRemoveAllObjects();
  void lmkPMimageSelectObject();
  void lmkPMimageObjectOver(int hobj);
  void lmkPMimageObjectMoveResize(int hobj, int Grip, int OffsetX, int OffsetY);
  void lmkPMimageObjectClick(int hobj);
  void lmkPMimageObjectDblClick(int hobj);
  // Asks for a new label of a length or angle (a double click in Edit mode).
  void RenameMeasurement(int hobj);
  void DeleteobjectMenuClick();
  void LabelLMSBClick();
  void LabellandmarksMenuClick();
  void DeleteoutlineMenuClick();
  void DeleteoutlinepointMenuClick();

  // ---- curves (digitize/CurveCommands.cpp) ----
  TCurveTool& CurveTool() { return *FCurveTool; }
  void DeletecurvepointMenuClick();
  void DeletecurveMenuClick();
  void ResamplecurveMenuClick();
  void CurveAreaMenuClick();
  void CurvelengthMenuClick();
  void SavecurveareaMenuClick();
  void SavecurvelengthMenuClick();
  double CurveArea(int SelObj);
  double CurveLength(int SelObj);
  // Drops repeated neighbouring points of curve hobj; points read from the data file are kept.
  void RemoveDuplicateCurvePoints(int hobj);
  double LastCurveArea = 0;
  double LastCurveLength = 0;
  int ResampleCount = 0;

  // ---- outlines (outline/OutlineMenu.cpp) ----
  TOutlineTool& OutlineTool() { return *FOutlineTool; }
  // Traces from a press at bitmap point (xMouse, yMouse) into the trial outline.
  void contour(int xMouse, int yMouse);
  void DiscardTrialOutline();
  void DiscardTrialOutlineMenuClick();
  // Draws the traced points as an outline object of ID OutlineType; -1 without trial points.
  int ConvertTrialOutlineToActual(int OutlineType);
  void SaveasChainMenuClick();
  void SaveasXYmenuClick();
  void SaveasradiiMenuClick();
  void SaveasradiiXYMenuClick();
  void EnclosedareaMenuClick();
  void PerimeterMenuClick();
  void ViewthresholdMenuClick();
  void RefreshDisplayMenuClick();
  // ---- scale, lengths and angles; the specimen information ----
  void AddtolistingMenuClick();
  void AddalltolistingMenuClick();
  void AddasvariableMenuClick();
  void RefreshdisplayMnuClick();
  void Specimeninfo1Click();
  // Alt+S: the Measure page.
  void OpenMeasurePage();
  void lmkPMimageNewObject(int hobj);
  // The measurement a page command acts on: the one under the pointer, else the one drawn last.
  int MeasureTarget() const;
  void AddMeasureToListing(int hobj);
  // Offers the measurement as a variable in the add-variable dialog (at `at` when given).
  void AddMeasureAsVariable(int hobj, std::optional<QPoint> at);
  // The Measure page registers itself; it is reached through this while it exists.
  void SetMeasurePage(TMeasurePage* page);
  TMeasurePage* MeasurePage() const;

  // ---- landmarks and the mouse ----
  void lmkPMimageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int xScreen,
                           int yScreen);
  void lmkPMimageMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int xScreen,
                           int yScreen);
  void lmkPMimageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int xScreen,
                         int yScreen);
  void MissingLMSBClick();
  void InsertlandmarkMenuClick();
  void DeletelandmarkMenuClick();
  void MarkLMmissingMnuClick();
  void RestoremissingLMMnuClick();
  // Answers true when the key was handled (and so consumed).
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
  // The pointer readout of the status bar for a view position.
  std::string PointerReadout(int xScreen, int yScreen) const;

  // ---- opening files and moving between specimens ----
  void OpenfileMenuClick();
  // False when the file could not be read; the data set that was open is then kept.
  bool OpenDataFile(const std::string& FileName, bool AskToSave);
  bool LoadSpecimen(int i);
  bool PutSpecimen(int Current);
  void RightSBClick();
  // Video input: the file kinds Open takes as videos, and the multimedia window closing.
  static bool IsVideoFile(const std::string& name);
  static std::string VideoFileFilter();
  // Opens a video into the multimedia window (as Open does); false when it cannot be read.
  bool OpenVideo(const std::string& path);
  void MultiFClosed();
  void LeftSBClick();
  void GotoMenuClick();
  void DeletecurrentspecimenMenuClick();
  void nLMPanelClick();
  void UpdateMenu();
  void UndoMenuClick();
  void RedoMenuClick();
  // Undo (true) or redo of one image step with the annotations it moved.
  void StepImageHistory(bool undo);
  void ZoomFitSBClick();
  // Asks for a name and saves the image on screen; name receives the chosen name.
  bool SaveImageAs(std::string& name);
  // True while a file is being read or written; commands that would re-enter wait.
  bool Busy() const { return FBusy; }
  // The view shows the pixels of the image it was asked for (none is still being decoded).
  bool ImageShown() const;
  // The image of the specimen on screen is still being decoded on a worker thread.
  bool ImageLoading() const { return FDecode != nullptr; }
  // Images of at least this many pixels (by their header) are decoded off the UI thread;
  // smaller ones at once.
  static long long BackgroundDecodePixels;

  // ---- the image: saving, copying, printing, scanning ----
  void SaveimageMenuClick();
  void SaveScreenAs(TImageView& view);
  void SaveScreenAsMenuClick();
  void CopyimageMenuClick();
  void CopyScreenMenuClick();
  void PrintimageMenuClick();
  void PrintScreenMenuClick();
  void ScannerMenuClick();
  // The scanner chosen in the source choice, by its SANE name ("" before any choice).
  const std::string& ScanSource() const { return FScanDevice; }
  void SetScanSource(const std::string& device) { FScanDevice = device; }
  // New data sets from images and landmark prediction (workspace/PredictCommands.cpp).
  void NewFromImagesMenuClick();
  void NewFromFolderMenuClick();
  // One specimen per image of the chosen files and folders, in natural order.
  void NewDataSetFromImages(const std::vector<std::string>& chosen);
  void PredictLandmarksMenuClick();
  void AcceptPredictionMenuClick();
  // Writes found predictions (computed on a copy of the list) into the specimens that still
  // hold the same image and no landmarks (all of them with overwrite); marks them.
  int ApplyPredictedLandmarks(const std::vector<TPredictionResult>& results, const TdataList& copy,
                              bool overwrite);
  bool Unreviewed(const TSpecimen* s) const { return FUnreviewed.count(s) != 0; }
  void ShowReviewState();
  void SaveReviewMarks(const std::string& path);
  void LoadReviewMarks(const std::string& path);
  void RelativizeNewImageNames(const std::string& target);

  // ---- saving, appending, clearing ----
  void SaveMenuClick();
  void SaveSBClick();
  void SaveDataAsMenuClick();
  void AppendfileMenuClick();
  void ClearfileMenuClick();
  void SavejustoutlinesMenuClick();

  // ---- the outline threshold's two-tone preview (outline/ThresholdView.cpp) ----
  // Shows the image in two tones at threshold, made from the unconverted image each time.
  void ViewThresholdImage(int threshold);
  // Brings back the unconverted image; false when no preview was shown. Every command that
  // writes, copies, prints, traces or edits the image calls it first.
  bool RestoreThresholdImage();

  // ---- image edits that carry the annotations along, undo, zoom (workspace/ImageEdits.cpp,
  // workspace/Zoom.cpp) and the image tools window (workspace/ImageToolsWindow.cpp) ----
  // kind: "vertical", "horizontal" or "crop" over the view's bitmap and selection. The check
  // asks (OK/Cancel) where an object cannot follow or would leave the image.
  bool CheckAdjustAnnotations(const std::string& kind);
  void AdjustAnnotations(const std::string& kind);
  void FlipImage(TFlipDirection d);
  void ConvertImageToGray();
  void NegativeImage();
  // Crops to the view's selection; false when there was none or the user cancelled.
  bool CropImageToSelection();
  // Applies an accepted enhancement as one undo step, moving the annotations when the pixels
  // moved; false when the user cancelled the question or there is no image.
  bool ApplyEnhanceResult(const TEnhanceResult& r);
  void ZoomInSBClick();
  void ZoomOutSBClick();
  void ZoomEditExit();
  void FitToWindowMnuClick();
  void MousewheelzoomsMenuClick();
  void lmkPMimageZoomIn(double& NewZoom);
  void lmkPMimageZoomOut(double& NewZoom);
  void FormResize();
  void ImageToolsSBClick();
  void ImageToolsMenuClick();
  // Opens the image tools window (creating it when needed) on page.
  void OpenImageTools(int page);
  TImageToolsF* ImageTools() const;
  TPaintTool& PaintTool() { return *FPaintTool; }

  // The image view with its object layer.
  TImageView* lmkPMimage = nullptr;

  // File menu.
  QAction* OpenfileMenu = nullptr;
  QAction* ScannerMenu = nullptr;
  QAction* AppendfileMenu = nullptr;
  QAction* NewFromImagesMenu = nullptr;
  QAction* NewFromFolderMenu = nullptr;
  QAction* PredictLandmarksMenu = nullptr;
  QAction* AcceptPredictionMenu = nullptr;
  QAction* ClearfileMenu = nullptr;
  QAction* SavejustoutlinesMenu = nullptr;
  QAction* eXit1 = nullptr;
  QAction* SaveMenu = nullptr;
  QAction* SaveAsMenu = nullptr;
  QAction* SaveimageMenu = nullptr;
  QAction* SaveScreenAsMenu = nullptr;
  QAction* PrintimageMenu = nullptr;
  QAction* PrintScreenMenu = nullptr;
  // Edit menu.
  QAction* UndoMenu = nullptr;
  QAction* RedoMenu = nullptr;
  QAction* CopyimageMenu = nullptr;
  QAction* CopyScreenMenu = nullptr;
  // Specimen menu.
  QAction* NextMenu = nullptr;
  QAction* PreviousMenu = nullptr;
  QAction* GotoMenu = nullptr;
  QAction* DeletecurrentspecimenMenu = nullptr;
  // Modes menu.
  QAction* DigitizeLMModeMenu = nullptr;
  QAction* EditModeMenu = nullptr;
  QAction* DrawCVModeMenu = nullptr;
  QAction* OutlineModeMenu = nullptr;
  QAction* PaintmodeMenu = nullptr;
  QAction* MeasuremodeMenu = nullptr;
  QAction* AnglemodeMenu = nullptr;
  QAction* horizontalProfileModeMenu = nullptr;
  QAction* verticalProfileModeMenu = nullptr;
  QAction* ClosecurveMenu = nullptr;
  // Edit context menu of the view.
  QMenu* EditPopupMenu = nullptr;
  QAction* DeletelandmarkMenu = nullptr;
  QAction* InsertlandmarkMenu = nullptr;
  QAction* MarkLMmissingMnu = nullptr;
  QAction* RestoremissingLMMnu = nullptr;
  QAction* N15 = nullptr;
  QAction* DeletecurvepointMenu = nullptr;
  QAction* DeletecurveMenu = nullptr;
  QAction* ResamplecurveMenu = nullptr;
  QAction* CurveAreaMenu = nullptr;
  QAction* SavecurveareaMenu = nullptr;
  QAction* CurvelengthMenu = nullptr;
  QAction* SavecurvelengthMenu = nullptr;
  QAction* N14 = nullptr;
  QAction* DeleteoutlinepointMenu = nullptr;
  QAction* DeleteoutlineMenu = nullptr;
  QAction* EditmodeMenu2 = nullptr;
  QAction* DigitizemodeMenu = nullptr;
  QAction* CancelMenu = nullptr;
  // Measurement context menu.
  QMenu* MeasurePopupMenu = nullptr;
  QAction* DeleteobjectMenu = nullptr;
  // Outline context menu.
  QMenu* OutlinePopupMenu = nullptr;
  QAction* SaveasXYmenu = nullptr;
  QAction* SaveasChainMenu = nullptr;
  QAction* SaveasradiiXYMenu = nullptr;
  QAction* SaveasradiiMenu = nullptr;
  QAction* DiscardTrialOutlineMenu = nullptr;
  QAction* EnclosedareaMenu = nullptr;
  QAction* PerimeterMenu = nullptr;
  QAction* ViewthresholdMenu = nullptr;
  QAction* RefreshDisplayMenu = nullptr;
  QAction* OutlineEditmodeMenu = nullptr;
  // "Refresh display" of the Options menu.
  QAction* RefreshDisplayOptionsMenu = nullptr;
  QAction* AddtolistingMenu = nullptr;
  QAction* AddalltolistingMenu = nullptr;
  QAction* AddasvariableMenu = nullptr;
  QAction* RefreshdisplayMnu = nullptr;
  QAction* Specimeninfo1 = nullptr;
  // View menu.
  QAction* ViewlistingMenu = nullptr;
  // Options menu.
  QAction* LabellandmarksMenu = nullptr;
  QAction* TemplateMenu = nullptr;
  QAction* FitToWindowMnu = nullptr;
  QAction* ZoominMenu = nullptr;
  QAction* ZoomoutMenu = nullptr;
  QAction* MousewheelzoomsMenu = nullptr;
  QAction* BeeponLMmnu = nullptr;
  QAction* ToggleEditLMmodesMenu = nullptr;
  QAction* OutlinelengthinstepsMenu = nullptr;
  QAction* ClockwiseOutlinesMenu = nullptr;
  QAction* ConfirmmissingCB = nullptr;
  QAction* ImageToolsMenu = nullptr;
  QAction* IncludeimagepathMenu = nullptr;
  QAction* QuerysaveimageMenu = nullptr;
  QAction* WarnlandmarksnotsameMenu = nullptr;
  QAction* RetainzoomMenu = nullptr;
  QAction* DecimalMenuPeriod = nullptr;
  QAction* DecimalMenuComma = nullptr;
  QAction* WindowsStylesMenu = nullptr;
  // Help menu.
  QAction* Contents1 = nullptr;
  QAction* About1 = nullptr;
  QAction* WebSiteMenu = nullptr;

  // Tool bar.
  QToolBar* ToolPanel = nullptr;
  QToolButton* CloseSB = nullptr;
  QToolButton* SaveSB = nullptr;
  QToolButton* LabelLMSB = nullptr;
  QToolButton* OpenSB = nullptr;
  QToolButton* LeftSB = nullptr;
  QToolButton* RightSB = nullptr;
  QToolButton* DigitizeLMmodeSB = nullptr;
  QToolButton* EditModeSB = nullptr;
  QToolButton* DrawCVmodeSB = nullptr;
  QToolButton* OutlineSB = nullptr;
  QToolButton* PaintModeSB = nullptr;
  QToolButton* MeasureModeSB = nullptr;
  QToolButton* AngleModeSB = nullptr;
  QToolButton* MissingLMSB = nullptr;
  QToolButton* ZoomFitSB = nullptr;
  QToolButton* ZoomInSB = nullptr;
  QToolButton* ZoomOutSB = nullptr;
  QToolButton* ImageToolsSB = nullptr;
  QLineEdit* ZoomEdit = nullptr;

  // Status bar, left to right.
  QLabel* xyPanel = nullptr;
  QLabel* FileNamePanel = nullptr;
  QLabel* nSpecPanel = nullptr;
  QLabel* nLMPanel = nullptr;
  QLabel* MissingPanel = nullptr;        // the numbers of the missing landmarks, when there are any
  QProgressBar* LoadProgress = nullptr;  // a large image being decoded, after half a second
  QLabel* TemplatePanel = nullptr;
  QLabel* ScalePanel = nullptr;
  QLabel* ReviewPanel = nullptr;

  // The central widget: the image view.
  QWidget* ImageArea = nullptr;

  // The web site the Help menu opens.
  static constexpr const char* WebSite = "https://morvex2.example.org/";

 signals:
  // The window has closed and written its settings; the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  class TBusyScope;
  // A slot that runs handler h with its errors shown instead of thrown through Qt.
  template <class... A>
  auto Guarded(void (TMorvexF::*h)(A...)) {
    return [this, h](A... a) { CallGuarded([&] { (this->*h)(a...); }); };
  }
  void BuildMenus();
  void BuildModeControls();
  void BuildPopupMenus();
  void BuildImageView();
  void SetModeButtons(QToolButton* down);
  void RestoreModeChecks();
  void BuildOutlineMenus();
  void OpenOutlineMenu();
  // Asks before a trace that did not close is stored as an outline.
  bool AcceptOpenTrialOutline();
  // The trial outline's saved entry joins OutlineList; the commands' common end.
  void KeepSavedOutline(std::unique_ptr<TOutline> entry, int hobj);
  void SaveRadii(bool xy);
  TLayerStyle CurrentLayerStyle() const;
  void SetProfileOff();
  void SetStatus(const std::string& text) override;
  void AddToListing(const std::string& line) override;
  void MarkCaptionChanged(const char* marker);
  void EnableNext(bool on);
  void EnablePrevious(bool on);
  void EnableSaveCommands();
  bool HasSpecimen() const { return ActiveSpecimen != nullptr; }
  void OpenEditMenu(const TMenuTarget& target);
  // The tools' view of the window.
  TImageView& View() override { return *lmkPMimage; }
  TScreenState& OnScreen() override { return ::OnScreen; }
  TDataSetState& Data() override { return DataSet; }
  TDisplaySettings& Display() override { return DisplaySettings; }
  TOutlineSettings& Outlines() override { return OutlineSettings; }
  bool Option(TToolOption o) const override;
  void Popup(TPopupKind kind, const TMenuTarget& target) override;
  void PopupAtCursor(QMenu* menu);
  int FirstSelected() const;
  void StoreBackBeforeSave();
  void StoreBackAndOfferSave();
  std::optional<std::string> ChooseInputFile(const std::string& title);
  void ShowZoomFactor();
  void ShowLandmarkCount(int n) override;
  void ShowMissingLandmarks();
  bool ChooseSaveTarget(const std::string& title, const std::string& filter,
                        const std::string& defaultExt, std::string& chosen);
  bool AskFileExists(const std::string& path, bool& append);
  void FinishSave();
  bool ReadDataFile(const std::string& path, TdataList& into);
  bool ReadDataFileOnce(const std::string& path, TdataList& into, TReadReport& report);
  void ShowReadWarnings(const TReadReport& report, const std::string& path);
  bool ConfirmSaveOverPartlyRead(const std::string& path);
  void AfterOpenReadWalk(bool& constrained, bool& anyOutlines);
  void ShowBlankSpecimen(TSpecimen& specimen);
  void ClearScreen();
  // A new empty specimen at the end; with the image scanned for it when there is one.
  void AppendNewSpecimen(TIEBitmap* scan = nullptr);
  // A new image from the chosen scanner, with progress; false (after saying why) when it failed.
  bool ScanImage(TIEBitmap& out);
  bool OpenVideoFile();
  void NewVideoSpecimen(const QImage& frame, int visible);
  void CaptureVideoFrame();
  std::string ResolveImagePath(const std::string& stored) const;
  void BuildToolBar();
  void BuildStatusBar();
  void ReadSettings();
  void WriteSettings();
  void ReadDecimalChar();
  void ReadStyle();
  int SafeIniInt(const std::string& section, const std::string& key, int def);
  void PrintBitmap(const TIEBitmap& bmp, const std::string& title);

  std::unique_ptr<TlmkLstF> FListing;
  QActionGroup* FDecimalGroup = nullptr;
  bool FClosed = false;
  bool FBusy = false;
  bool FCloseWhenIdle = false;  // a close asked for while busy runs when the work ends
  // The file the list was only partly read from, and what the user was told about it; a save
  // over that file asks first.
  std::string FPartlyRead, FPartlyReadText;
  bool FLastReadPartial = false;
  std::string FUnsavedFrame;         // the status text of a captured frame on screen, until it goes
  QToolButton* FModeDown = nullptr;  // the mode button SetMode last set down
  std::unique_ptr<TLandmarkTool> FLandmarkTool;
  std::unique_ptr<TMeasureTool> FMeasureTool;
  std::unique_ptr<TCurveTool> FCurveTool;
  std::unique_ptr<TOutlineTool> FOutlineTool;
  TMenuTarget FMenuTarget;
  std::string FImageSaveName;               // the Save image command's own name
  std::string FScanDevice;                  // the scanner chosen, by its SANE name
  std::unique_ptr<TIEBitmap> FPendingScan;  // the first scan, taken before the data set changed
  std::unique_ptr<TProfileTool> FProfileTool;
  // Specimens holding predicted landmarks nobody reviewed (compared, never dereferenced).
  std::set<const TSpecimen*> FUnreviewed;
  bool FImageNamesAbsolute = false;  // a new data set from images, not yet saved
  class TPredictDialogF* FPredictDialog = nullptr;
  // The image file Open put into the view, until the specimen that shows it is loaded.
  std::string FJustDecoded;
  // The decode of the specimen's image under way, decodes given up that are still finishing
  // (each owns its thread), and the timer that watches them.
  std::unique_ptr<TBackgroundDecode> FDecode;
  std::vector<std::unique_ptr<TBackgroundDecode>> FRetiredDecodes;
  QTimer* FDecodeTimer = nullptr;
  QElapsedTimer FDecodeClock;
  int FDecodeWidth = 0, FDecodeHeight = 0;
  // Starts decoding the image at path when it is large, leaving the view blank at the size
  // its header gives (w, h); false when it is to be decoded at once.
  bool StartBackgroundDecode(const std::string& path, int& w, int& h);
  void CancelBackgroundDecode();
  void PollBackgroundDecode();
  void FinishBackgroundDecode();
  // Decodes path for Open: a large image on a worker while the window repaints and shows
  // progress.
  bool DecodeForOpen(const std::string& path, TIEBitmap& bmp, std::string& error);
  // The image under the threshold preview, while one is shown.
  std::optional<TIEBitmap::TSnapshot> FUnthresholded;
  // A new image replaced the one under the preview.
  void ForgetThresholdImage();

  // The annotations an undo step restores beside its pixels (nullptr: a pixel-only step),
  // kept in step with the processor's two stacks, newest first.
  struct TAnnotationState;
  std::deque<std::shared_ptr<const TAnnotationState>> FUndoNotes, FRedoNotes;
  std::shared_ptr<TAnnotationState> CaptureAnnotations() const;
  // Puts back what the step recorded; what was added or moved since follows the pixels back.
  void RestoreAnnotations(const TAnnotationState& s);
  // The note of the opposite stack for a note being used now (before it is used).
  std::shared_ptr<TAnnotationState> OppositeNote(const TAnnotationState& s) const;
  void SaveImageStep(const std::string& caption,
                     std::shared_ptr<const TAnnotationState> note = nullptr);
  void SyncUndoNotes();
  bool CheckAdjust(TTransformKind kind, const TTransformFrame& frame);
  // Moves the objects (only those in only, when given) with the image.
  void AdjustBy(TTransformKind kind, const TTransformFrame& frame,
                const std::set<int>* only = nullptr);
  TTransformFrame ViewFrame() const;
  // The end of every image edit: flags, Edit mode, the Undo and Redo items.
  void FinishImageEdit();
  // The window's own zoom keys (Ctrl+Plus, Ctrl+Minus, Ctrl+0); true when key was one.
  bool ZoomKey(int key, Qt::KeyboardModifiers mods);
  std::unique_ptr<TPaintTool> FPaintTool;
  // Scale and measurement (outline/MeasureCommands.cpp).
  void BuildMeasureMenu();
  // The information window while it is open, else nullptr.
  class TlmkInfoF* OpenInfoWindow() const;
  // What the information window adds to storing and showing a specimen.
  void StoreInfoEdits();
  void ShowSpecimenInfo();
  QPointer<TMeasurePage> FMeasurePage;
  QPoint FMeasureMenuPos;  // where the measurement menu opened
};
