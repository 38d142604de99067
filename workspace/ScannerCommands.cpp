// New specimens from a scanner: choosing the source and scanning one image per new specimen.

#include <QAction>

#include "imaging/ImageView.h"
#include "imaging/Scanner.h"
#include "platform/Dialogs.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"
#include "workspace/ScannerWait.h"

namespace {

// How long the window waits for a scanner that does not answer.
constexpr qint64 kListWaitMs = 20000;   // the list of devices, in all
constexpr qint64 kStallWaitMs = 30000;  // a scan that sends nothing
constexpr qint64 kCancelWaitMs = 5000;  // a scan asked to stop

}  // namespace

bool TMorvexF::ScanImage(TIEBitmap& out) {
  if (FPendingScan) {
    out = std::move(*FPendingScan);
    FPendingScan.reset();
    return true;
  }
  if (FScanDevice.empty()) return false;
  const std::shared_ptr<TScanTask> task = StartScan(FScanDevice);
  std::string error;
  if (!WaitForScanTask(*task, this, "Scanning...", {0, kStallWaitMs, kCancelWaitMs}, error)) {
    if (!task->Cancelled() || error != "Scan cancelled") Dialogs().ShowError(error);
    return false;
  }
  out = task->Image();
  return true;
}

void TMorvexF::ScannerMenuClick() {
  if (FBusy) return;
  if (SpecimenChanged) PutSpecimen(CurrentSpecimen);
  if (DataChanged && Dialogs().AskYesNo("Data changed,\nsave to file?")) SaveMenuClick();

  // The source first: without one (none found, none answering, or Cancel) the item is off for
  // the rest of the run and the data set stays as it is.
  const std::shared_ptr<TScanTask> list = StartListScanDevices();
  std::string error;
  std::vector<TScanDevice> devices;
  if (WaitForScanTask(*list, this, "Looking for scanners...", {kListWaitMs, 0, kCancelWaitMs},
                      error))
    devices = list->Devices();
  else
    Dialogs().ShowError(error);
  if (error.empty() && devices.empty()) Dialogs().ShowError("No scanner was found.");
  std::optional<int> chosen;
  if (!devices.empty()) {
    std::vector<std::string> names;
    for (const TScanDevice& d : devices) names.push_back(d.Name + "  " + d.Description);
    chosen = Dialogs().ChooseItem("Select source", "Scanner:", names);
  }
  ScannerMenu->setEnabled(chosen.has_value());
  if (!chosen) return;
  FScanDevice = devices[static_cast<std::size_t>(*chosen)].Name;

  // The first image before anything changes, so that a failed scan leaves the data set alone.
  TIEBitmap first;
  if (!ScanImage(first)) return;
  FPendingScan = std::make_unique<TIEBitmap>(std::move(first));

  nLM = 0;
  OutlineList.reset();
  DataList = std::make_unique<TdataList>();
  EnableSaveCommands();
  nSpecimens = 0;
  ActiveSpecimen = nullptr;
  SourceKind = 2;
  EnablePrevious(false);
  EnableNext(true);
  DataChanged = SpecimenChanged = false;
  CurrentSpecimen = 0;
  RightSBClick();
}
