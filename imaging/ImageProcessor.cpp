/*
 * Keeps the edits a TIEBitmap's pixels go through together with whole-image undo and redo steps
 * that share the bitmap's bands, so an edit costs only the bands it copies. Each operation calls
 * AutoSave before writing, writes rows through ForRows (two threads for large images), then calls
 * NotifyAll. NotifyAll trims the history to the byte budget, then Notify starts background packing
 * of the bands only the history still holds and reports the changed region. Packing runs in one
 * TPacking job at a time. Settle hands the packed forms to the steps and drops the raw copies.
 * Restore unpacks a step's bands and puts them back into the bitmap.
 */
#include "imaging/ImageProcessor.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Mirrors a 1-bit row by reading every bit from a copy of the row. Padding bits past w in the last
// byte come out zero, because the row is cleared before the bits are set.
void ReverseBits(std::uint8_t* row, int w) {
  std::vector<std::uint8_t> src(row, row + (w + 7) / 8);
  std::fill(row, row + (w + 7) / 8, 0);
  for (int x = 0; x < w; ++x) {
    const int sx = w - 1 - x;
    if (src[sx >> 3] & (0x80 >> (sx & 7))) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
  }
}

// Swaps pixels from both ends toward the middle. For odd w the middle pixel meets itself and is
// left alone. With w = 1, b equals a, so the loop does nothing.
template <std::size_t Bytes>
void ReverseFixed(std::uint8_t* row, int w) {
  for (std::uint8_t *a = row, *b = row + (w - 1) * Bytes; a < b; a += Bytes, b -= Bytes) {
    std::uint8_t t[Bytes];
    std::memcpy(t, a, Bytes);
    std::memcpy(a, b, Bytes);
    std::memcpy(b, t, Bytes);
  }
}

// Pixel sizes above 4 bytes take the general path with a heap buffer of one pixel.
void ReversePixels(std::uint8_t* row, int w, std::size_t bytes) {
  // Fixed sizes let the compiler move each pixel in one go instead of calling memcpy.
  switch (bytes) {
    case 1:
      return ReverseFixed<1>(row, w);
    case 2:
      return ReverseFixed<2>(row, w);
    case 3:
      return ReverseFixed<3>(row, w);
    case 4:
      return ReverseFixed<4>(row, w);
    default:
      break;
  }
  std::vector<std::uint8_t> tmp(bytes);
  for (int a = 0, b = w - 1; a < b; ++a, --b) {
    std::memcpy(tmp.data(), row + a * bytes, bytes);
    std::memcpy(row + a * bytes, row + b * bytes, bytes);
    std::memcpy(row + b * bytes, tmp.data(), bytes);
  }
}

// LuminanceOf by tables: 1000 times the luminance is an exact integer, so its rounding is
// the double's except at an exact half (marked 0x100), which is left to LuminanceOf itself.
struct TLuminanceTables {
  std::uint32_t R[256], G[256], B[256];
  // 255001 entries cover every sum: the largest is 255 * (299 + 587 + 114) = 255000.
  std::vector<std::uint16_t> Rounded = std::vector<std::uint16_t>(255001);
  TLuminanceTables() {
    for (unsigned i = 0; i < 256; ++i) R[i] = 299 * i, G[i] = 587 * i, B[i] = 114 * i;
    for (unsigned s = 0; s < Rounded.size(); ++s)
      Rounded[s] = s % 1000 == 500 ? 0x100 : std::uint16_t(s / 1000 + (s % 1000 > 500));
  }
};

// Built once, on first use, through a function-local static, which C++ initialises once even when
// first reached from two threads.
const TLuminanceTables& LuminanceTables() {
  static const TLuminanceTables t;
  return t;
}

// Example: (10, 20, 30) sums to 2990 + 11740 + 3420 = 18150, which gives 18. Only the 0x100 mark
// calls LuminanceOf.
inline std::uint8_t FastLuminance(const TLuminanceTables& t, const std::uint8_t* p) {
  const std::uint16_t v = t.Rounded[t.R[p[0]] + t.G[p[1]] + t.B[p[2]]];
  return v < 0x100 ? std::uint8_t(v) : LuminanceOf({p[0], p[1], p[2]});
}

// op weights over against under, with rounding to nearest. Example: over 255, under 0, op 128
// gives (32640 + 127) / 255 = 128. op 255 gives over exactly.
std::uint8_t Blend(std::uint8_t over, std::uint8_t under, int op) {
  return static_cast<std::uint8_t>((over * op + under * (255 - op) + 127) / 255);
}

// A float sample as an 8-bit level, truncated; NaN counts as black and the infinities as the
// ends, since converting them to an integer directly is undefined.
int FloatLevel(float v) {
  // Example: 0.5 gives 127.5, which truncates to 127.
  const double s = double(v) * 255.0;
  if (!(s > 0)) return 0;
  if (s >= 255.0) return 255;
  return static_cast<int>(s);
}

// White (bit set) where the pixel's sum of samples reaches limit: one simple pass over the
// row into bytes of 0 or 1, then eight pixels to a byte by one multiply.
template <int Step>
void PackThreshold(const std::uint8_t* in, std::uint8_t* o, int w, int limit) {
  thread_local std::vector<std::uint8_t> mask;
  // Rounded up to whole bytes with zeros, so pixels past w leave the padding bits of the last
  // output byte clear.
  mask.assign(static_cast<std::size_t>(w + 7) / 8 * 8, 0);
  for (int x = 0; x < w; ++x) {
    const std::uint8_t* p = in + Step * x;
    // For RGB, limit is three times the threshold, so the sum of the channels is compared with no
    // division.
    const int sum = Step == 3 ? p[0] + p[1] + p[2] : p[0];
    mask[static_cast<std::size_t>(x)] = sum >= limit;
  }
  for (std::size_t b = 0; b < mask.size() / 8; ++b) {
    // Bytes of 0 or 1, the leftmost pixel in the top bit: the multiply gathers the lowest bit
    // of each byte into the top byte without carries.
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= std::uint64_t(mask[8 * b + std::size_t(k)]) << (8 * (7 - k));
    // Example: if only the leftmost pixel is white, v is 1 << 56. Its top byte takes bit 0 times
    // 0x80, so the output byte is 0x80.
    o[b] = std::uint8_t((v * 0x0102040810204080ull) >> 56);
  }
}

// Runs f(y0, y1) over the image's rows, on two threads for a large image. The split lies on a
// band boundary, so that no band is made private by both threads at once.
template <class F>
void ForRows(const TIEBitmap& b, F f) {
  const int h = b.Height();
  // Example: h = 1000 with 64-row bands gives 500 / 64 * 64 = 448. When half the height is under
  // one band, split is 0 and the work stays on one thread.
  const int split = h / 2 / b.BandRows() * b.BandRows();
  // Images under 2^20 pixels and single-core machines run f on the calling thread.
  if (static_cast<std::size_t>(b.Width()) * static_cast<std::size_t>(h) < (std::size_t(1) << 20) ||
      split == 0 || std::thread::hardware_concurrency() < 2) {
    f(0, h);
    return;
  }
  // The lambda holds f by reference. get() joins the worker before f goes out of scope, and it
  // rethrows the worker's exception.
  auto other = std::async(std::launch::async, [&f, split, h] { f(split, h); });
  f(0, split);
  other.get();
}

}  // namespace

// One packing run on the worker. Bands holds the bands being packed until the main thread
// settles the run, so none of them can be written (or freed) meanwhile: the bitmap copies a
// band before writing whenever anything else holds it.
struct TImageProcessor::TPacking {
  // A band queued for packing: Raw keeps the buffer alive, and the stride and pixel size are what
  // PackBand needs.
  struct TBand {
    std::shared_ptr<std::vector<std::uint8_t>> Raw;
    std::size_t RowStride = 0;
    int PixelBytes = 1;
  };
  std::vector<TBand> Bands;
  // Out[i] is the packed form of Bands[i]. It stays null when packing that band threw.
  std::vector<std::shared_ptr<const TPackedBand>> Out;
  std::future<void> Done;  // last: destroyed first, which waits for the worker
};

namespace {

// Identity of the image's current bands. The history compares band pointers against this set to
// tell a band it shares with the image from one it alone holds.
std::unordered_set<const void*> BandsOf(const TIEBitmap& b) {
  std::unordered_set<const void*> s;
  for (const auto& band : b.Snapshot().Bands) s.insert(band.get());
  return s;
}

}  // namespace

// Defaulted here, where TPacking is complete, so the unique_ptr can destroy it. That destruction
// waits for a running worker.
TImageProcessor::~TImageProcessor() = default;

TImageProcessor::TImageProcessor(TIEBitmap& bitmap) : FBitmap(bitmap) {
  // A quarter of physical memory. When sysconf reports nothing usable, 2 GiB is used instead.
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  FHistoryBudget =
      pages > 0 && size > 0 ? std::size_t(pages) * std::size_t(size) / 4 : std::size_t(2) << 30;
}

void TImageProcessor::SetHistoryBudget(std::size_t bytes) {
  FHistoryBudget = bytes;
  KeepWithinBudget();
}

// Packs first, then drops the oldest entries, taking from the longer stack (undo on a tie). The
// loop ends when the budget holds or each stack is down to at most one entry, which may leave the
// budget exceeded.
void TImageProcessor::KeepWithinBudget() {
  if (HeldBytes() <= FHistoryBudget) return;
  HistoryBytes();  // packs what is left, which may already be enough
  while (HeldBytes() > FHistoryBudget && (FUndo.size() > 1 || FRedo.size() > 1)) {
    if (FUndo.size() >= FRedo.size())
      FUndo.pop_back();
    else
      FRedo.pop_back();
  }
}

void TImageProcessor::Notify(const TIERect& r) {
  // Packing starts on every change, because a change is what turns shared bands into bands only
  // the history holds.
  StartPacking();
  if (FOnChange) FOnChange(r);
}

void TImageProcessor::AutoSave(const char* caption) {
  if (FAutoUndo) SaveUndoCaptioned(caption);
}

// The undo step is saved before the first pixel is written, so it holds the image as it was.
void TImageProcessor::ConvertToGray() {
  if (FBitmap.IsEmpty()) return;
  AutoSave("Convert to gray");
  const int w = FBitmap.Width();
  switch (FBitmap.PixelFormat()) {
    case TIEPixelFormat::ie24RGB: {
      const TLuminanceTables& t = LuminanceTables();
      // Rows are written in place. WritableScanLine gives each band its own copy first when a step
      // still shares it, which leaves the step's image intact.
      ForRows(FBitmap, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          std::uint8_t* row = FBitmap.WritableScanLine(y);
          for (int x = 0; x < w; ++x) {
            const std::uint8_t g = FastLuminance(t, row + 3 * x);
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = g;
          }
        }
      });
      break;
    }
    case TIEPixelFormat::ie8p:
      // A paletted image becomes grey by changing its 256 palette entries only. The indices stay
      // as they are.
      for (int i = 0; i < 256; ++i) {
        const std::uint8_t g = LuminanceOf(FBitmap.Palette()[i]);
        FBitmap.SetPaletteEntry(i, {g, g, g});
      }
      break;
    default:
      // Formats other than ie24RGB and ie8p pass through unchanged, but they still get an undo
      // step and a whole-image notification.
      break;  // already grey
  }
  NotifyAll();
}

void TImageProcessor::Negative() {
  if (FBitmap.IsEmpty()) return;
  AutoSave("Negative");
  const int w = FBitmap.Width();
  const TIEPixelFormat pf = FBitmap.PixelFormat();
  if (pf == TIEPixelFormat::ie8p) {
    // Paletted images are inverted through the palette, as in ConvertToGray.
    for (int i = 0; i < 256; ++i) {
      const TIERGB c = FBitmap.Palette()[i];
      FBitmap.SetPaletteEntry(
          i, {std::uint8_t(255 - c.r), std::uint8_t(255 - c.g), std::uint8_t(255 - c.b)});
    }
  } else {
    ForRows(FBitmap, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = FBitmap.WritableScanLine(y);
        switch (pf) {
          case TIEPixelFormat::ie1g:
            // Whole bytes are inverted, including the padding bits past w.
            for (int i = 0; i < (w + 7) / 8; ++i) row[i] = std::uint8_t(~row[i]);
            break;
          case TIEPixelFormat::ie8g:
            for (int x = 0; x < w; ++x) row[x] = std::uint8_t(255 - row[x]);
            break;
          case TIEPixelFormat::ie24RGB:
            for (int x = 0; x < 3 * w; ++x) row[x] = std::uint8_t(255 - row[x]);
            break;
          case TIEPixelFormat::ie16g:
            for (int x = 0; x < w; ++x) {
              std::uint16_t v;
              std::memcpy(&v, row + 2 * x, 2);
              v = std::uint16_t(65535 - v);
              std::memcpy(row + 2 * x, &v, 2);
            }
            break;
          case TIEPixelFormat::ie32f:
            for (int x = 0; x < w; ++x) {
              float v;
              std::memcpy(&v, row + 4 * x, 4);
              // Float samples are mirrored around 1, so a value of 1.0 becomes 0.0, and values
              // outside 0 to 1 stay outside.
              v = 1.0f - v;
              std::memcpy(row + 4 * x, &v, 4);
            }
            break;
          default:
            break;
        }
      }
    });
  }
  NotifyAll();
}

void TImageProcessor::Flip(TFlipDirection d) {
  if (FBitmap.IsEmpty()) return;
  AutoSave(d == TFlipDirection::fdHorizontal ? "Flip horizontal" : "Flip vertical");
  const int w = FBitmap.Width(), h = FBitmap.Height();
  if (d == TFlipDirection::fdHorizontal) {
    // Only 1-bit rows need bit work. The other formats reverse whole pixels of bpp / 8 bytes.
    const int bpp = BitsPerPixel(FBitmap.PixelFormat());
    ForRows(FBitmap, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = FBitmap.WritableScanLine(y);
        if (bpp == 1)
          ReverseBits(row, w);
        else
          ReversePixels(row, w, static_cast<std::size_t>(bpp / 8));
      }
    });
  } else {
    // Vertical flips swap whole rows, stride included, on one thread. The middle row of an odd
    // height stays put.
    std::vector<std::uint8_t> tmp(FBitmap.RowStride());
    for (int a = 0, b = h - 1; a < b; ++a, --b) {
      std::uint8_t* ra = FBitmap.WritableScanLine(a);
      std::uint8_t* rb = FBitmap.WritableScanLine(b);
      std::memcpy(tmp.data(), ra, tmp.size());
      std::memcpy(ra, rb, tmp.size());
      std::memcpy(rb, tmp.data(), tmp.size());
    }
  }
  NotifyAll();
}

bool TImageProcessor::Crop(const TIERect& r0) {
  // Clipped to the image. Example: {-5, 10, 50, 20} on a 40-pixel-wide image becomes {0, 10, 40,
  // 20}.
  const TIERect r{std::max(0, r0.Left), std::max(0, r0.Top), std::min(FBitmap.Width(), r0.Right),
                  std::min(FBitmap.Height(), r0.Bottom)};
  // No undo step is saved and nothing is notified when the clipped rectangle is empty.
  if (r.IsEmpty()) return false;
  AutoSave("Crop");
  FBitmap = FBitmap.Copy(r);
  NotifyAll();
  return true;
}

void TImageProcessor::ConvertToBWThreshold(int threshold) {
  if (FBitmap.IsEmpty()) return;
  AutoSave("Threshold");
  const int w = FBitmap.Width(), h = FBitmap.Height();
  const TIEPixelFormat pf = FBitmap.PixelFormat();
  // The result goes to a new 1-bit bitmap and replaces FBitmap only after every row is done. A set
  // bit is white.
  TIEBitmap out(w, h, TIEPixelFormat::ie1g);
  ForRows(FBitmap, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* in = FBitmap.ScanLine(y);
      std::uint8_t* o = out.WritableScanLine(y);
      if (pf == TIEPixelFormat::ie24RGB || pf == TIEPixelFormat::ie8g) {
        // The common formats eight pixels to a byte, without the per-pixel format switch.
        if (pf == TIEPixelFormat::ie24RGB)
          PackThreshold<3>(in, o, w, 3 * threshold);
        else
          PackThreshold<1>(in, o, w, threshold);
        continue;
      }
      for (int x = 0; x < w; ++x) {
        bool black = false;
        switch (pf) {
          case TIEPixelFormat::ie1g:
            black = !(in[x >> 3] & (0x80 >> (x & 7)));
            break;
          case TIEPixelFormat::ie8p: {
            const TIERGB c = FBitmap.Palette()[in[x]];
            black = c.r + c.g + c.b < 3 * threshold;
            break;
          }
          case TIEPixelFormat::ie8g:
            black = in[x] < threshold;
            break;
          case TIEPixelFormat::ie16g: {
            std::uint16_t v;
            std::memcpy(&v, in + 2 * x, 2);
            // Example: with threshold 128, a value of 0x7FFF has high byte 127 and is black.
            black = (v >> 8) < threshold;  // the 8-bit grey the view shows for it
            break;
          }
          case TIEPixelFormat::ie24RGB:
            // Compares the channel sum with 3 * threshold rather than averaging, as PackThreshold
            // does.
            black = in[3 * x] + in[3 * x + 1] + in[3 * x + 2] < 3 * threshold;
            break;
          case TIEPixelFormat::ie32f: {
            float v;
            std::memcpy(&v, in + 4 * x, 4);
            black = FloatLevel(v) < threshold;
            break;
          }
          default:
            break;
        }
        if (!black) o[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
      }
    }
  });
  FBitmap = std::move(out);
  NotifyAll();
}

void TImageProcessor::PaintPenMarker(int x, int y, int width, TIEColor color, int opacity) {
  // Never saves an undo step. Widths below 1 draw nothing.
  if (FBitmap.IsEmpty() || width < 1) return;
  bool all = false;
  if (FBitmap.PixelFormat() != TIEPixelFormat::ie24RGB) {
    // After a conversion the whole image is notified, even when the mark falls outside it.
    FBitmap.ConvertTo(TIEPixelFormat::ie24RGB);
    all = true;
  }
  opacity = std::clamp(opacity, 0, 255);
  const double r = width / 2.0;
  // Example: width 5 gives r = 2.5 and a 5 x 5 box. Offset (2, 1) is painted because 5 <= 6.25,
  // and offset (2, 2) is not because 8 > 6.25.
  const int reach = static_cast<int>(std::floor(r));
  const int y0 = std::max(0, y - reach), y1 = std::min(FBitmap.Height() - 1, y + reach);
  const int x0 = std::max(0, x - reach), x1 = std::min(FBitmap.Width() - 1, x + reach);
  if (y0 > y1 || x0 > x1) {
    if (all) NotifyAll();
    return;
  }
  const std::uint8_t cr = IERed(color), cg = IEGreen(color), cb = IEBlue(color);
  for (int py = y0; py <= y1; ++py) {
    std::uint8_t* row = FBitmap.WritableScanLine(py);
    for (int px = x0; px <= x1; ++px) {
      const double dx = px - x, dy = py - y;
      if (dx * dx + dy * dy > r * r) continue;
      std::uint8_t* p = row + 3 * px;
      p[0] = Blend(cr, p[0], opacity);
      p[1] = Blend(cg, p[1], opacity);
      p[2] = Blend(cb, p[2], opacity);
    }
  }
  if (all)
    NotifyAll();
  else
    Notify({x0, y0, x1 + 1, y1 + 1});
}

void TImageProcessor::SetUndoLimit(int n) {
  // Trimming removes from the back, so the oldest entries go first. A limit of 0 empties both
  // stacks.
  FUndoLimit = std::max(0, n);
  while (static_cast<int>(FUndo.size()) > FUndoLimit) FUndo.pop_back();
  while (static_cast<int>(FRedo.size()) > FUndoLimit) FRedo.pop_back();
}

std::string TImageProcessor::UndoCaptions(int i) const {
  return i >= 0 && i < UndoCount() ? FUndo[static_cast<std::size_t>(i)].Caption : std::string();
}

std::string TImageProcessor::RedoCaptions(int i) const {
  return i >= 0 && i < RedoCount() ? FRedo[static_cast<std::size_t>(i)].Caption : std::string();
}

void TImageProcessor::Push(std::deque<TStep>& stack, const std::string& caption) {
  // With a limit of 0 nothing is saved.
  if (FUndoLimit == 0) return;
  TIEBitmap::TSnapshot snap = FBitmap.Snapshot();
  std::vector<std::shared_ptr<const TPackedBand>> packed(snap.Bands.size());
  // After Undo or Redo, the image's bands already have packed forms in FCarried. The new step
  // takes them by band pointer instead of packing them again.
  if (!FCarried.empty()) {
    std::unordered_map<const void*, std::shared_ptr<const TPackedBand>> carried;
    for (const auto& [raw, p] : FCarried) carried.emplace(raw.get(), p);
    for (std::size_t i = 0; i < packed.size(); ++i) {
      const auto c = carried.find(snap.Bands[i].get());
      if (c != carried.end()) packed[i] = c->second;
    }
  }
  stack.push_front({caption, std::move(snap), std::move(packed)});
  while (static_cast<int>(stack.size()) > FUndoLimit) stack.pop_back();  // the oldest goes
  KeepWithinBudget();
}

void TImageProcessor::SaveUndoCaptioned(const std::string& caption) {
  Push(FUndo, caption);
}
void TImageProcessor::SaveRedoCaptioned(const std::string& caption) {
  Push(FRedo, caption);
}

// A null band in a step means it is held packed only, so its Packed entry must be set.
void TImageProcessor::Restore(TStep& step) {
  std::vector<std::size_t> packed;
  for (std::size_t i = 0; i < step.Image.Bands.size(); ++i)
    if (!step.Image.Bands[i]) packed.push_back(i);
  // Both cores unpack: this is what the user waits for after pressing Undo.
  auto unpack = [&step, &packed](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const std::size_t i = packed[k];
      step.Image.Bands[i] =
          std::make_shared<std::vector<std::uint8_t>>(UnpackBand(*step.Packed[i]));
    }
  };
  const std::size_t half = packed.size() / 2;
  // Unpacking is split across two threads only when at least two bands need it.
  if (half > 0 && std::thread::hardware_concurrency() > 1) {
    auto other = std::async(std::launch::async, unpack, half, packed.size());
    unpack(0, half);
    other.get();
  } else {
    unpack(0, packed.size());
  }
  // The step keeps the unpacked bands too: shared with the image they cost nothing, and once
  // the image changes again they are dropped without packing them a second time.
  FBitmap.Restore(step.Image);
  FCarried.clear();
  // Only bands that have a packed form are carried. The rest need packing after the next change
  // anyway.
  for (std::size_t i = 0; i < step.Image.Bands.size(); ++i)
    if (step.Packed[i]) FCarried.emplace_back(step.Image.Bands[i], step.Packed[i]);
}

bool TImageProcessor::Undo() {
  if (FUndo.empty()) return false;
  // The entry stays on the stack. Clearing it is left to ClearUndo.
  Restore(FUndo.front());
  NotifyAll();
  return true;
}

bool TImageProcessor::Redo() {
  if (FRedo.empty()) return false;
  Restore(FRedo.front());
  NotifyAll();
  return true;
}

void TImageProcessor::ClearUndo() {
  // Removes the newest entry, the one Undo just restored.
  if (!FUndo.empty()) FUndo.pop_front();
}

void TImageProcessor::ClearRedo() {
  if (!FRedo.empty()) FRedo.pop_front();
}

void TImageProcessor::ClearAllUndo() {
  FUndo.clear();
}
void TImageProcessor::ClearAllRedo() {
  FRedo.clear();
}

std::size_t TImageProcessor::HistoryBytes() const {
  // The first Settle commits a finished job. StartPacking queues what is left, and the second
  // Settle waits for that job.
  Settle();
  StartPacking();
  Settle();
  return HeldBytes();
}

std::size_t TImageProcessor::HeldBytes() const {
  // The image's bands are seeded as already seen, so bands the history shares with the image cost
  // nothing.
  std::unordered_set<const void*> seen = BandsOf(FBitmap);
  const std::unordered_set<const void*> live = seen;
  std::size_t n = 0;
  for (const auto* stack : {&FUndo, &FRedo})
    for (const auto& step : *stack)
      for (std::size_t i = 0; i < step.Image.Bands.size(); ++i) {
        const auto& raw = step.Image.Bands[i];
        const auto& packed = step.Packed[i];
        // A raw band counts at full size while it has no packed form, or while packed but not yet
        // dropped because it is not the image's. A band the image holds counts only its packed
        // form.
        if (raw && (!packed || !live.count(raw.get()))) {
          if (seen.insert(raw.get()).second) n += raw->size();
        } else if (packed && seen.insert(packed.get()).second) {
          n += packed->Bytes.size();
        }
      }
  // Packed forms carried for the image also count, and each distinct buffer counts once.
  for (const auto& c : FCarried)
    if (seen.insert(c.second.get()).second) n += c.second->Bytes.size();
  return n;
}

std::size_t TImageProcessor::UnpackedHistoryBytes() const {
  std::unordered_set<const void*> seen = BandsOf(FBitmap);
  std::size_t n = 0;
  for (const auto* stack : {&FUndo, &FRedo})
    for (const auto& step : *stack)
      for (std::size_t i = 0; i < step.Image.Bands.size(); ++i) {
        const auto& raw = step.Image.Bands[i];
        // Bands shared with the image are excluded through the seeded set.
        if (raw && !step.Packed[i] && seen.insert(raw.get()).second) n += raw->size();
      }
  return n;
}

void TImageProcessor::StartPacking() const {
  // About one whole image may wait unpacked for the worker.
  const std::size_t slack = std::max(std::size_t(80) << 20, FBitmap.ByteSize());
  if (FPacking) {
    // While the worker is busy, this returns at once unless the backlog beyond the running job
    // exceeds the slack. Past that point it waits through Settle.
    if (FPacking->Done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      // The running job's bands count as unpacked until settled; only the rest is the backlog.
      std::size_t queued = 0;
      for (const auto& b : FPacking->Bands) queued += b.Raw->size();
      if (UnpackedHistoryBytes() <= queued + slack) return;
    }
    Settle();
  }
  const std::unordered_set<const void*> live = BandsOf(FBitmap);
  // Carried packed forms are kept only for bands the image still holds.
  std::erase_if(FCarried, [&live](const auto& c) { return !live.count(c.first.get()); });
  // A band packed for one step serves every step that holds the same band.
  std::unordered_map<const void*, std::shared_ptr<const TPackedBand>> known;
  // Maps each band to a packed form already made for it in any step.
  for (const auto* stack : {&FUndo, &FRedo})
    for (const auto& step : *stack)
      for (std::size_t i = 0; i < step.Image.Bands.size(); ++i)
        if (step.Image.Bands[i] && step.Packed[i])
          known.emplace(step.Image.Bands[i].get(), step.Packed[i]);
  auto job = std::make_unique<TPacking>();
  std::unordered_set<const void*> queued;
  for (auto* stack : {&FUndo, &FRedo})
    for (auto& step : *stack)
      for (std::size_t i = 0; i < step.Image.Bands.size(); ++i) {
        auto& raw = step.Image.Bands[i];
        // Bands the image still holds are never packed or dropped, because the next edit copies
        // them anyway.
        if (!raw || live.count(raw.get())) continue;
        if (!step.Packed[i]) {
          const auto k = known.find(raw.get());
          if (k != known.end()) step.Packed[i] = k->second;
        }
        // A band with a packed form loses its raw copy here. Otherwise it is queued once, however
        // many steps share it.
        if (step.Packed[i])
          raw.reset();
        else if (queued.insert(raw.get()).second)
          job->Bands.push_back(
              {raw, step.Image.RowStride, std::max(1, BitsPerPixel(step.Image.PixelFormat) / 8)});
      }
  // Nothing to pack: no job is made, and FPacking stays null.
  if (job->Bands.empty()) return;
  job->Out.resize(job->Bands.size());
  TPacking* j = job.get();
  // The worker reaches the job through a raw pointer. This is sound because the job owns the
  // future, and destroying the job waits for the worker.
  job->Done = std::async(std::launch::async, [j] {
    for (std::size_t i = 0; i < j->Bands.size(); ++i) {
      try {
        const auto& b = j->Bands[i];
        j->Out[i] =
            std::make_shared<const TPackedBand>(PackBand(*b.Raw, b.RowStride, b.PixelBytes));
      } catch (const std::exception&) {
        // Out of memory: the band simply stays unpacked.
      }
    }
  });
  FPacking = std::move(job);
}

// Must run on the thread that owns the stacks: the worker only fills Out, and the steps are
// changed here.
void TImageProcessor::Settle() const {
  if (!FPacking) return;
  FPacking->Done.wait();
  std::unordered_map<const void*, std::shared_ptr<const TPackedBand>> done;
  for (std::size_t i = 0; i < FPacking->Bands.size(); ++i)
    if (FPacking->Out[i]) done.emplace(FPacking->Bands[i].Raw.get(), FPacking->Out[i]);
  const std::unordered_set<const void*> live = BandsOf(FBitmap);
  for (auto* stack : {&FUndo, &FRedo})
    for (auto& step : *stack)
      for (std::size_t i = 0; i < step.Image.Bands.size(); ++i) {
        auto& raw = step.Image.Bands[i];
        if (!raw) continue;
        if (!step.Packed[i]) {
          const auto d = done.find(raw.get());
          if (d != done.end()) step.Packed[i] = d->second;
        }
        // A raw band is dropped only once packed and no longer the image's own.
        if (step.Packed[i] && !live.count(raw.get())) raw.reset();
      }
  FPacking.reset();
}
