// Large photos are decoded on a worker thread. The specimen's annotations show at once on a
// blank view of the image's size, the pixels follow when the decode ends, and stepping to
// another specimen gives the decode up. Only this thread touches the data list and the view.

#include <QCoreApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <thread>

#include "imaging/BackgroundDecode.h"
#include "imaging/ImageFiles.h"
#include "imaging/ImageView.h"
#include "model/Hooks.h"
#include "model/Text.h"
#include "platform/Dialogs.h"
#include "workspace/BusyScope.h"
#include "workspace/Morvexu2.h"

long long TMorvexF::BackgroundDecodePixels = 8'000'000;

namespace {

constexpr int kProgressDelayMs = 500;

// Large, and not refused for memory: that refusal needs no decode and is given at once.
bool IsLarge(const std::string& path, int& w, int& h) {
  std::string error;
  if (!ReadImageHeader(path, w, h, error) || w <= 0 || h <= 0) return false;
  const long long pixels = static_cast<long long>(w) * h;
  const unsigned long long available = AvailableMemoryBytes();
  return pixels >= TMorvexF::BackgroundDecodePixels &&
         (available == 0 || 4ull * static_cast<unsigned long long>(pixels) <= available);
}

}  // namespace

bool TMorvexF::ImageShown() const {
  return !lmkPMimage->IsEmpty() && !ImageLoading();
}

bool TMorvexF::StartBackgroundDecode(const std::string& path, int& w, int& h) {
  CancelBackgroundDecode();
  if (!IsLarge(path, w, h)) return false;
  // The picture shown before goes first: two large photos need not be held at once.
  lmkPMimage->SetBlankSize(w, h);
  FDecode = std::make_unique<TBackgroundDecode>(path);
  FDecodeWidth = w;
  FDecodeHeight = h;
  FDecodeClock.start();
  if (!FDecodeTimer) {
    FDecodeTimer = new QTimer(this);
    FDecodeTimer->setInterval(15);
    connect(FDecodeTimer, &QTimer::timeout, this, [this] { PollBackgroundDecode(); });
  }
  FDecodeTimer->start();
  return true;
}

void TMorvexF::CancelBackgroundDecode() {
  if (!FDecode) return;
  FDecode->Cancel();
  // It ends on its own thread; the timer frees it once it has, without waiting here.
  FRetiredDecodes.push_back(std::move(FDecode));
  LoadProgress->setVisible(false);
}

void TMorvexF::PollBackgroundDecode() {
  std::erase_if(FRetiredDecodes, [](const auto& d) { return d->Done(); });
  if (FDecode) {
    if (FDecode->Done()) {
      FinishBackgroundDecode();
    } else if (FDecodeClock.elapsed() >= kProgressDelayMs) {
      const int permille = FDecode->Permille();
      if (permille < 0) {
        LoadProgress->setRange(0, 0);  // the decoder cannot tell: a busy bar
      } else {
        LoadProgress->setRange(0, 1000);
        LoadProgress->setValue(permille);
      }
      LoadProgress->setVisible(true);
    }
  }
  if (!FDecode && FRetiredDecodes.empty()) FDecodeTimer->stop();
}

void TMorvexF::FinishBackgroundDecode() {
  std::unique_ptr<TBackgroundDecode> d = std::move(FDecode);
  LoadProgress->setVisible(false);
  if (!d->Ok()) {
    // The specimen stays on the blank view of the image's size, its annotations in place.
    const std::string& error = d->Error();
    const bool tooLarge = error.rfind("Image too large", 0) == 0;
    Dialogs().ShowError(tooLarge ? error
                                 : "Image file not found: " + d->Path() +
                                       (error.empty() ? "" : "\n" + error));
    return;
  }
  TIEBitmap b = d->TakeBitmap();
  if (b.Width() != FDecodeWidth || b.Height() != FDecodeHeight) {
    // The header told another size than the pixels came in: the annotations were placed for
    // that size, so the specimen is stored back and shown again on the real one.
    if (SpecimenChanged && !PutSpecimen(CurrentSpecimen)) return;
    lmkPMimage->IEBitmap() = std::move(b);
    lmkPMimage->ImageChanged();
    FJustDecoded = d->Path();
    LoadSpecimen(CurrentSpecimen);
    return;
  }
  lmkPMimage->IEBitmap() = std::move(b);
  lmkPMimage->ImageChanged();
  UpdateMenu();
}

bool TMorvexF::DecodeForOpen(const std::string& path, TIEBitmap& bmp, std::string& error) {
  int w = 0, h = 0;
  if (!IsLarge(path, w, h)) return LoadImageFile(path, bmp, error);
  TBackgroundDecode d(path);
  {
    // Input to the window waits; it repaints, and a progress box shows after half a second.
    TBusyScope busy(*this, "Loading " + ExtractFileName(path) + " ...",
                    [&d] { return std::max(0, d.Permille()); });
    while (!d.Done()) {
      CoreHooks().ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (!d.Ok()) {
    error = d.Error();
    return false;
  }
  bmp = d.TakeBitmap();
  return true;
}
