#pragma once
// Scanner acquisition over SANE. Every SANE call runs on a worker thread, one call at a time,
// so that a device that does not answer never freezes the window: the caller polls the task,
// shows progress, may cancel it and gives up after a bounded wait.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"

struct TScanDevice {
  std::string Name;         // what SANE opens ("test:0")
  std::string Description;  // vendor, model and type, for the user
};

class TScanTask {
 public:
  bool Done() const { return FDone.load(); }
  // Asks the scan to stop; the task ends soon after with the error "Scan cancelled".
  void Cancel() { FCancel.store(true); }
  bool Cancelled() const { return FCancel.load(); }
  // Bytes received so far and expected (0 when unknown).
  long long Received() const { return FReceived.load(); }
  long long Expected() const { return FExpected.load(); }

  // Valid once Done().
  bool Ok() const;
  std::string Error() const;
  std::vector<TScanDevice> Devices() const;
  TIEBitmap Image() const;

 private:
  friend struct TScanWork;
  std::atomic<bool> FDone{false}, FCancel{false};
  std::atomic<long long> FReceived{0}, FExpected{0};
  mutable std::mutex FLock;
  bool FOk = false;
  std::string FError;
  std::vector<TScanDevice> FDevices;
  TIEBitmap FImage;
};

// The devices SANE finds.
std::shared_ptr<TScanTask> StartListScanDevices();
// One image from the device, in its own pixel format (1-bit, 8 or 16-bit grey, colour).
std::shared_ptr<TScanTask> StartScan(const std::string& deviceName);
