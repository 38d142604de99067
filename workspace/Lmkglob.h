#pragma once
// The workspace: the program-wide state of the open data set and of the main window, the
// display and outline settings, the window variables, and the settings-file helpers that act
// on the program's settings file.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Lmkcomm.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "workspace/State.h"

class TMorvexF;
class TlmkLstF;
class TlmkAboutF;
class TAboutF;
class TAvailableStylesF;

// The four groups of workspace state (workspace/State.h).
extern TDataSetState DataSet;
extern TScreenState OnScreen;
extern TDisplaySettings DisplaySettings;
extern TOutlineSettings OutlineSettings;

// The design's names for the state, as references into the groups.
inline auto& DataList = DataSet.DataList;
inline auto& nSpecimens = DataSet.nSpecimens;
inline auto& CurrentSpecimen = DataSet.CurrentSpecimen;
inline auto& PrevSpecimen = DataSet.PrevSpecimen;
inline auto& DataChanged = DataSet.DataChanged;
inline auto& DataFileName = DataSet.DataFileName;
inline auto& FullFileName = DataSet.FullFileName;
inline auto& SaveFileName = DataSet.SaveFileName;
inline auto& Directory = DataSet.Directory;
inline auto& CaptionPrefix = DataSet.CaptionPrefix;
inline auto& ScaleList = DataSet.ScaleList;
inline auto& SourceKind = DataSet.SourceKind;
inline auto& TemplateActive = DataSet.TemplateActive;

inline auto& ActiveSpecimen = OnScreen.ActiveSpecimen;
inline auto& nLM = OnScreen.nLM;
inline auto& nCurves = OnScreen.nCurves;
inline auto& PrevnLM = OnScreen.PrevnLM;
inline auto& SpecimenChanged = OnScreen.SpecimenChanged;
inline auto& ImageChanged = OnScreen.ImageChanged;
inline auto& ImageFileName = OnScreen.ImageFileName;
inline auto& ImagePathName = OnScreen.ImagePathName;
inline auto& ImageWidth = OnScreen.ImageWidth;
inline auto& ImageHeight = OnScreen.ImageHeight;
inline auto& Scale = OnScreen.Scale;
inline auto& ZoomFactor = OnScreen.ZoomFactor;
inline auto& SpecimenID = OnScreen.SpecimenID;
inline auto& SpecimenComment = OnScreen.SpecimenComment;
inline auto& SpecimenVariables = OnScreen.SpecimenVariables;
inline auto& nVariables = OnScreen.nVariables;
inline auto& OutlineList = OnScreen.OutlineList;
inline auto& TrialOutline = OnScreen.TrialOutline;
inline auto& CurrentMode = OnScreen.CurrentMode;
inline auto& OverObject = OnScreen.OverObject;
inline auto& TemplateFirstObj = OnScreen.TemplateFirstObj;
inline auto& MeasureCounted = OnScreen.MeasureCounted;
inline auto& ThresholdShown = OnScreen.ThresholdShown;
inline auto& ThresholdGrid = OnScreen.ThresholdGrid;
inline auto& GridWidth = OnScreen.GridWidth;
inline auto& GridHeight = OnScreen.GridHeight;

inline auto& LMsize = DisplaySettings.LMsize;
inline auto& LMcolor = DisplaySettings.LMcolor;
inline auto& LMfill = DisplaySettings.LMfill;
inline auto& LabelColor = DisplaySettings.LabelColor;
inline auto& LabelSize = DisplaySettings.LabelSize;
inline auto& LabelBold = DisplaySettings.LabelBold;
inline auto& WindowPixels = DisplaySettings.WindowPixels;
inline auto& CurveColor = DisplaySettings.CurveColor;
inline auto& MeasureColor = DisplaySettings.MeasureColor;
inline auto& ObjectLabelSize = DisplaySettings.ObjectLabelSize;
inline auto& LabelLines = DisplaySettings.LabelLines;
inline auto& CursorIndex = DisplaySettings.CursorIndex;
inline auto& ToolPage = DisplaySettings.ToolPage;
inline auto& Units = DisplaySettings.Units;
inline auto& PaintPenColor = DisplaySettings.PaintPenColor;
inline auto& PaintPenWidth = DisplaySettings.PaintPenWidth;

inline auto& Threshold = OutlineSettings.Threshold;
inline auto& Dark = OutlineSettings.Dark;
inline auto& OutlineColor = OutlineSettings.OutlineColor;
inline auto& OutlineSize = OutlineSettings.OutlineSize;
inline auto& TrialOutlineColor = OutlineSettings.TrialOutlineColor;
inline auto& Clockwise = OutlineSettings.Clockwise;

// ---- settings file ----
extern std::unique_ptr<TIniFile> IniFile;
extern std::string IniFileName;
// The program's arguments, the program itself first.
extern std::vector<std::string> ProgramArguments;
// How windows reach the settings file.
TIniRef ProgramIni();

// ---- windows ----
extern TMorvexF* MorvexF;
extern TlmkLstF* lmkLstF;
extern QPointer<TlmkAboutF> lmkAboutF;
extern QPointer<TAboutF> AboutF;
extern QPointer<TAvailableStylesF> AvailableStylesF;
// Windows that later features bring; created on demand, cleared when destroyed.
extern QPointer<QWidget> lmkInfoF, ImageToolsF, multiF, ResampleCurveF, FileExistsF, AddVariableF,
    GetDimsF, ImageProfileF;

// Every variable back to its initial value (a new run of the program; tests use it).
void ResetWorkspace();

// ---- settings helpers on IniFile; without a settings file they give the default ----
int ReadIniInt(const std::string& section, const std::string& key, int def);
void WriteIniInt(const std::string& section, const std::string& key, int value);
bool ReadIniBool(const std::string& section, const std::string& key, bool def);
void WriteIniBoolText(const std::string& section, const std::string& key, bool value);

// ---- settings-file location ----
// The executable's folder when the first argument is "-E" in any case, else the shared data
// folder followed by "lmk".
std::string SettingsFolder(const std::vector<std::string>& args, const std::string& exeDir,
                           const std::string& sharedDir);
// The per-machine shared data folder of this system.
std::string SharedDataFolder();
// folder + "Morvex2.ini", trimmed, doubled separators collapsed.
std::string MakeIniFileName(const std::string& folder);

// Points the core's hooks at the dialogs service, the event loop and the listing's cursor stack.
void InstallApplicationHooks();
