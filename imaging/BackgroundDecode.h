#pragma once
// One image decoded on a thread of its own, so that the window stays responsive while a large
// photo is read. The owner asks Done() from its own thread and then takes the result; nothing
// but the file and this object is touched by the worker.

#include <functional>
#include <string>
#include <thread>

#include "imaging/IEBitmap.h"
#include "imaging/ImageFiles.h"

class TBackgroundDecode {
 public:
  explicit TBackgroundDecode(std::string path);
  // Asks the decode to stop and waits for the worker.
  ~TBackgroundDecode();
  TBackgroundDecode(const TBackgroundDecode&) = delete;
  TBackgroundDecode& operator=(const TBackgroundDecode&) = delete;

  const std::string& Path() const { return FPath; }
  bool Done() const { return FDone.load(std::memory_order_acquire); }
  // 0..1000, or -1 while the decoder cannot tell.
  int Permille() const { return FControl.Permille.load(); }
  // The decode stops at its next check; Done() follows soon after.
  void Cancel() { FControl.Cancel = true; }
  bool Cancelled() const { return FControl.Cancel.load(); }

  // After Done(): whether the pixels came, the pixels (moved out once) and the error.
  bool Ok() const { return FOk; }
  TIEBitmap TakeBitmap() { return std::move(FBitmap); }
  const std::string& Error() const { return FError; }

  // For tests: runs on the worker before each decode starts, with the decode's cancel flag (a
  // test can hold the decode there until it is released or given up).
  static void SetBeforeDecodeHook(
      std::function<void(const std::string& path, const std::atomic<bool>& cancel)> hook);

 private:
  std::string FPath;
  TDecodeControl FControl;
  std::atomic<bool> FDone{false};
  bool FOk = false;
  TIEBitmap FBitmap;
  std::string FError;
  std::thread FWorker;  // last: starts once everything it uses exists
};
