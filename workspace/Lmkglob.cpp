/*
 * Defines the workspace globals the header declares: the four state groups, the settings file with
 * its name, the program arguments and the window pointers. The settings helpers pass through to
 * the TIniFile overloads only while a settings file is open. Otherwise reads give the caller's
 * default and writes do nothing, so code can run before any file is chosen. SettingsFolder and
 * MakeIniFileName build the settings-file path, and InstallApplicationHooks points the core's
 * hooks at the event loop and the listing window.
 */
#include "workspace/Lmkglob.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "model/Hooks.h"
#include "model/Text.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "windows/Aboutu.h"
#include "windows/Lmkabout.h"
#include "windows/Lmklst.h"
#include "windows/WindowsStylesDialog.h"

TDataSetState DataSet;
TScreenState OnScreen;
TDisplaySettings DisplaySettings;
TOutlineSettings OutlineSettings;

// Empty until something opens a settings file; ResetWorkspace releases it.
std::unique_ptr<TIniFile> IniFile;
std::string IniFileName;
std::vector<std::string> ProgramArguments;

TMorvexF* MorvexF = nullptr;
TlmkLstF* lmkLstF = nullptr;
// QPointer becomes null by itself when its window is destroyed, unlike the raw MorvexF and lmkLstF
// pointers above.
QPointer<TlmkAboutF> lmkAboutF;
QPointer<TAboutF> AboutF;
QPointer<TAvailableStylesF> AvailableStylesF;
QPointer<QWidget> lmkInfoF, ImageToolsF, multiF, ResampleCurveF, FileExistsF, AddVariableF,
    GetDimsF, ImageProfileF;

// Holds the addresses of the two globals, not copies, so a holder sees a file opened or renamed
// later.
TIniRef ProgramIni() {
  return TIniRef{&IniFile, &IniFileName};
}

// Leaves the window pointers and ProgramArguments as they are.
void ResetWorkspace() {
  DataSet = TDataSetState{};
  OnScreen = TScreenState{};
  DisplaySettings = TDisplaySettings{};
  OutlineSettings = TOutlineSettings{};
  IniFile.reset();
  IniFileName.clear();
}

int ReadIniInt(const std::string& section, const std::string& key, int def) {
  return IniFile ? ReadIniInt(*IniFile, section, key, def) : def;
}

void WriteIniInt(const std::string& section, const std::string& key, int value) {
  if (IniFile) WriteIniInt(*IniFile, section, key, value);
}

bool ReadIniBool(const std::string& section, const std::string& key, bool def) {
  return IniFile ? ReadIniBool(*IniFile, section, key, def) : def;
}

void WriteIniBoolText(const std::string& section, const std::string& key, bool value) {
  if (IniFile) WriteIniBoolText(*IniFile, section, key, value);
}

std::string SettingsFolder(const std::vector<std::string>& args, const std::string& exeDir,
                           const std::string& sharedDir) {
  // Only the first argument counts. (Systems older than the shared folder do not run Qt 6.)
  if (args.size() > 1 && UpperCase(args[1]) == "-E") return exeDir;
  // For example, a sharedDir of "/home/u/.local/share" gives "/home/u/.local/share/lmk".
  return sharedDir + "/lmk";
}

std::string SharedDataFolder() {
  // On this platform the writable data folder; the machine-wide ones are not writable.
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

std::string MakeIniFileName(const std::string& folder) {
  std::string s = Trim(Trim(folder) + "/" + "Morvex2" + ".ini");
  std::string out;
  for (char c : s) {
    const bool sep = c == '/' || c == '\\';
    // Keeps only the first character of a run of separators, whichever kind it is.
    if (sep && !out.empty() && (out.back() == '/' || out.back() == '\\')) continue;
    out += c;
  }
  return out;
}

void InstallApplicationHooks() {
  InstallCoreDialogHooks();
  // Lets the window repaint and answer input while long core work runs.
  CoreHooks().ProcessMessages = [] { QCoreApplication::processEvents(); };
  CoreHooks().CursorPush = [] {
    // The hooks may fire before the listing window exists or after it is gone.
    if (lmkLstF) lmkLstF->CursorPush();
  };
  CoreHooks().CursorPop = [] {
    if (lmkLstF) lmkLstF->CursorPop();
  };
}
