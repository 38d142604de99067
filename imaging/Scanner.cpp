/*
 * Runs SANE device listing and scanning on detached worker threads and reports through a shared
 * TScanTask. The start functions create the task and hand it to a thread. TScanWork, a friend of
 * the task, makes the SANE calls while holding one process-wide lock and stores results under the
 * task's mutex. Its Finish sets the done flag last. A scan reads up to three frames, counting
 * bytes for progress and checking for cancellation between reads, then turns the raw frames into a
 * bitmap. The task's getters copy under the mutex so the caller can poll from its own thread.
 */
#include "imaging/Scanner.h"

#include <sane/sane.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

// Each getter copies under FLock because the worker thread writes these fields.
bool TScanTask::Ok() const {
  std::lock_guard g(FLock);
  return FOk;
}
std::string TScanTask::Error() const {
  std::lock_guard g(FLock);
  return FError;
}
std::vector<TScanDevice> TScanTask::Devices() const {
  std::lock_guard g(FLock);
  return FDevices;
}
TIEBitmap TScanTask::Image() const {
  std::lock_guard g(FLock);
  return FImage;
}

namespace {

// SANE is used by one call at a time; a call that hangs keeps later ones waiting, and their
// callers give up after their own bounded wait.
std::mutex& SaneLock() {
  // As a function-local static, the mutex is created on first use whichever worker thread gets
  // there first.
  static std::mutex m;
  return m;
}

// Only List and Scan call this, both while holding SaneLock, which keeps the plain static flag
// consistent. A failed sane_init leaves the flag false, so the next task tries again.
bool SaneReady(std::string& error) {
  static bool ready = false;
  if (ready) return true;
  SANE_Int version = 0;
  const SANE_Status s = sane_init(&version, nullptr);
  if (s != SANE_STATUS_GOOD) {
    error = std::string("The scanner library could not start: ") + sane_strstatus(s);
    return false;
  }
  ready = true;
  return true;
}

// SANE device fields may be null; they become empty text.
std::string Text(SANE_String_Const s) {
  return s ? s : "";
}

// One frame as SANE delivers it.
struct TFrame {
  // P is filled by sane_get_parameters when the frame starts. Bytes holds the raw lines appended
  // in the order they arrived.
  SANE_Parameters P{};
  std::vector<unsigned char> Bytes;
};

}  // namespace

struct TScanWork {
  // The results are stored under the lock before FDone is set, so a poller that sees Done() reads
  // the final Ok and Error.
  static void Finish(TScanTask& t, bool ok, const std::string& error) {
    {
      std::lock_guard g(t.FLock);
      t.FOk = ok;
      t.FError = error;
    }
    t.FDone.store(true);
  }

  static void List(const std::shared_ptr<TScanTask>& t) {
    std::lock_guard sane(SaneLock());
    std::string error;
    if (!SaneReady(error)) return Finish(*t, false, error);
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    const SANE_Status s = sane_get_devices(&list, SANE_FALSE);
    if (s != SANE_STATUS_GOOD)
      return Finish(*t, false, std::string("Cannot list the scanners: ") + sane_strstatus(s));
    {
      std::lock_guard g(t->FLock);
      // Each description reads "vendor model (type)". A missing part is left empty but keeps its
      // separator.
      for (int i = 0; list && list[i]; ++i)
        t->FDevices.push_back({Text(list[i]->name), Text(list[i]->vendor) + " " +
                                                        Text(list[i]->model) + " (" +
                                                        Text(list[i]->type) + ")"});
    }
    Finish(*t, true, "");
  }

  static bool ReadFrame(TScanTask& t, SANE_Handle h, TFrame& f, std::string& error) {
    // A scan cancelled before it began is not started at all.
    if (t.Cancelled()) {
      error = "Scan cancelled";
      return false;
    }
    SANE_Status s = sane_start(h);
    if (s == SANE_STATUS_GOOD) s = sane_get_parameters(h, &f.P);
    if (s != SANE_STATUS_GOOD) {
      error = std::string("The scanner could not start: ") + sane_strstatus(s);
      return false;
    }
    // A device that does not know its line count reports none, so Expected stays 0 for unknown
    // progress. For multi-frame scans the expectations of each frame add up.
    if (f.P.lines > 0)
      t.FExpected.fetch_add(static_cast<long long>(f.P.bytes_per_line) * f.P.lines);
    std::vector<unsigned char> buf(32768);
    bool cancelSent = false;
    for (;;) {
      // Asked once; the device then ends the frame with a cancelled status.
      if (t.Cancelled() && !cancelSent) {
        sane_cancel(h);
        cancelSent = true;
      }
      SANE_Int len = 0;
      s = sane_read(h, buf.data(), static_cast<SANE_Int>(buf.size()), &len);
      if (s == SANE_STATUS_EOF) break;
      // Checking Cancelled as well ends the loop at once, even if the device keeps returning data
      // after sane_cancel.
      if (s == SANE_STATUS_CANCELLED || t.Cancelled()) {
        error = "Scan cancelled";
        return false;
      }
      if (s != SANE_STATUS_GOOD) {
        error = std::string("The scan failed: ") + sane_strstatus(s);
        return false;
      }
      f.Bytes.insert(f.Bytes.end(), buf.begin(), buf.begin() + len);
      // len can be 0 with a good status. Nothing is appended then and the loop reads again.
      t.FReceived.fetch_add(len);
    }
    return true;
  }

  // Width and bytes per line come from the first frame. Height comes from the bytes actually
  // received: 3,500 bytes at 1,000 per line give 3 rows, and the partial fourth line is dropped.
  static bool ToBitmap(const std::vector<TFrame>& frames, TIEBitmap& bmp, std::string& error) {
    const SANE_Parameters& p = frames.front().P;
    const int w = p.pixels_per_line;
    const int bpl = p.bytes_per_line;
    if (w <= 0 || bpl <= 0) {
      error = "The scanner sent no image";
      return false;
    }
    const int h = static_cast<int>(frames.front().Bytes.size() / static_cast<std::size_t>(bpl));
    if (h <= 0) {
      error = "The scanner sent no image";
      return false;
    }
    // 16-bit samples are read in host byte order and reduced to their high byte, so every colour
    // path yields 8-bit values.
    auto sample = [&](const TFrame& f, int y, int x, int channel, int channels) -> int {
      const unsigned char* row = f.Bytes.data() + static_cast<std::size_t>(y) * bpl;
      if (f.P.depth == 16) {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * (x * channels + channel), 2);
        return v >> 8;
      }
      return row[x * channels + channel];
    };
    if (p.format == SANE_FRAME_GRAY) {
      if (p.depth == 1) {
        bmp.Allocate(w, h, TIEPixelFormat::ie1g);
        for (int y = 0; y < h; ++y) {
          // SANE's set bit is black; ours is white.
          const unsigned char* src =
              frames.front().Bytes.data() + static_cast<std::size_t>(y) * bpl;
          std::uint8_t* dst = bmp.WritableScanLine(y);
          // Only whole bytes are inverted. For w = 10 that is 2 bytes, including the 6 padding
          // bits of the second byte.
          for (int x = 0; x < (w + 7) / 8; ++x) dst[x] = static_cast<std::uint8_t>(~src[x]);
        }
      } else if (p.depth == 16) {
        bmp.Allocate(w, h, TIEPixelFormat::ie16g);
        for (int y = 0; y < h; ++y)
          std::memcpy(bmp.WritableScanLine(y),
                      frames.front().Bytes.data() + static_cast<std::size_t>(y) * bpl,
                      2 * static_cast<std::size_t>(w));
      } else {
        bmp.Allocate(w, h, TIEPixelFormat::ie8g);
        for (int y = 0; y < h; ++y)
          std::memcpy(bmp.WritableScanLine(y),
                      frames.front().Bytes.data() + static_cast<std::size_t>(y) * bpl,
                      static_cast<std::size_t>(w));
      }
      return true;
    }
    bmp.Allocate(w, h, TIEPixelFormat::ie24RGB);
    // Interleaved colour arrives as R, G, B per pixel, in the same order as the bitmap's bytes.
    if (p.format == SANE_FRAME_RGB && p.depth >= 8) {
      for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = bmp.WritableScanLine(y);
        for (int x = 0; x < w; ++x)
          for (int c = 0; c < 3; ++c)
            dst[3 * x + c] = static_cast<std::uint8_t>(sample(frames.front(), y, x, c, 3));
      }
      return true;
    }
    // Three passes, one frame per colour.
    for (const TFrame& f : frames) {
      // The frame's format selects the colour plane. Any format other than red or green goes to
      // blue, which is where a 1-bit RGB frame lands before the depth check refuses it.
      const int c = f.P.format == SANE_FRAME_RED ? 0 : f.P.format == SANE_FRAME_GREEN ? 1 : 2;
      // Every frame must hold at least the h rows measured on the first frame, so sample never
      // reads past the end of f.Bytes.
      if (f.P.depth < 8 || f.Bytes.size() < static_cast<std::size_t>(bpl) * h) {
        error = "The scanner sent an image of a kind we cannot read";
        return false;
      }
      for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = bmp.WritableScanLine(y);
        for (int x = 0; x < w; ++x)
          dst[3 * x + c] = static_cast<std::uint8_t>(sample(f, y, x, 0, 1));
      }
    }
    return true;
  }

  // Holds SaneLock for the whole scan, so a listing or second scan waits until this one ends or
  // its device gives up.
  static void Scan(const std::shared_ptr<TScanTask>& t, const std::string& device) {
    std::lock_guard sane(SaneLock());
    std::string error;
    if (!SaneReady(error)) return Finish(*t, false, error);
    SANE_Handle h = nullptr;
    const SANE_Status s = sane_open(device.c_str(), &h);
    if (s != SANE_STATUS_GOOD)
      return Finish(*t, false, "Cannot open the scanner " + device + ": " + sane_strstatus(s));
    std::vector<TFrame> frames;
    bool ok = true;
    do {
      frames.emplace_back();
      ok = ReadFrame(*t, h, frames.back(), error);
    } while (ok && !frames.back().P.last_frame && frames.size() < 3);
    // The device's operation is ended and the handle closed on success, failure and cancellation
    // alike, before any conversion.
    sane_cancel(h);
    sane_close(h);
    TIEBitmap bmp;
    if (ok) {
      // A huge scan can fail to allocate the bitmap. The exception becomes the task's error
      // instead of ending the worker thread.
      try {
        ok = ToBitmap(frames, bmp, error);
      } catch (const std::exception& e) {
        ok = false;
        error = std::string("The scanned image is too large: ") + e.what();
      }
    }
    if (ok) {
      std::lock_guard g(t->FLock);
      t->FImage = std::move(bmp);
    }
    Finish(*t, ok, error);
  }
};

namespace {

// The thread's lambda holds its own copy of the shared pointer, so the task stays alive while the
// worker runs even if the caller drops it.
std::shared_ptr<TScanTask> Run(std::function<void(const std::shared_ptr<TScanTask>&)> work) {
  auto task = std::make_shared<TScanTask>();
  // Detached: a device that never answers must not hold up the program's end.
  std::thread([task, work = std::move(work)] { work(task); }).detach();
  return task;
}

}  // namespace

std::shared_ptr<TScanTask> StartListScanDevices() {
  return Run([](const std::shared_ptr<TScanTask>& t) { TScanWork::List(t); });
}

std::shared_ptr<TScanTask> StartScan(const std::string& deviceName) {
  return Run([deviceName](const std::shared_ptr<TScanTask>& t) { TScanWork::Scan(t, deviceName); });
}
