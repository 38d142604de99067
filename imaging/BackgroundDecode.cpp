/*
 * Runs the decode of one file on a worker thread started in the constructor, while the owner polls
 * Done(). The worker copies the shared test hook under its lock, calls it with the cancel flag,
 * decodes into this object's fields and then publishes Done with a release store. The destructor
 * cancels the decode and joins the worker.
 */
#include "imaging/BackgroundDecode.h"

#include <mutex>
#include <utility>

namespace {

std::mutex gHookLock;
std::function<void(const std::string&, const std::atomic<bool>&)> gBeforeDecode;

}  // namespace

void TBackgroundDecode::SetBeforeDecodeHook(
    std::function<void(const std::string&, const std::atomic<bool>&)> hook) {
  const std::lock_guard<std::mutex> lock(gHookLock);
  gBeforeDecode = std::move(hook);
}

TBackgroundDecode::TBackgroundDecode(std::string path)
    : FPath(std::move(path)), FWorker([this] {
        std::function<void(const std::string&, const std::atomic<bool>&)> hook;
        {
          const std::lock_guard<std::mutex> lock(gHookLock);
          // The copy is taken under the lock, so a hook replaced meanwhile cannot change while
          // this one runs.
          hook = gBeforeDecode;
        }
        if (hook) hook(FPath, FControl.Cancel);
        FOk = LoadImageFile(FPath, FBitmap, FError, &FControl);
        FDone.store(true, std::memory_order_release);
      }) {}

TBackgroundDecode::~TBackgroundDecode() {
  Cancel();
  if (FWorker.joinable()) FWorker.join();
}
