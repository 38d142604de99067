/*
 * Packs an undo band by replacing each byte after a row's first pixel with its difference from the
 * byte one pixel earlier, then compressing with a per-thread Zstandard context; unpacking reverses
 * both steps. A band that cannot be split into rows, fails to compress or would not shrink is
 * stored raw with Compressed false.
 */
#include "imaging/BandPacker.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Level 1: the step is packed while the user looks at the result, so speed counts more than
// the last few percent.
constexpr int kLevel = 1;

// One context per thread, reused: making one per band would cost more than packing it.
struct TContexts {
  ZSTD_CCtx* C = ZSTD_createCCtx();
  ZSTD_DCtx* D = ZSTD_createDCtx();
  std::vector<std::uint8_t> Scratch;
  ~TContexts() {
    ZSTD_freeCCtx(C);
    ZSTD_freeDCtx(D);
  }
};

TContexts& Contexts() {
  thread_local TContexts c;
  // The thread_local contexts are made once per thread; a null context means creation failed,
  // which is reported as out of memory.
  if (!c.C || !c.D) throw std::bad_alloc();
  return c;
}

}  // namespace

TPackedBand PackBand(const std::vector<std::uint8_t>& raw, std::size_t rowStride, int pixelBytes) {
  TPackedBand p;
  p.RawSize = raw.size();
  p.RowStride = rowStride;
  p.PixelBytes = std::max(1, pixelBytes);
  const std::size_t d = static_cast<std::size_t>(p.PixelBytes);
  if (rowStride == 0 || raw.size() % rowStride != 0 || raw.empty()) {
    p.Bytes = raw;
    return p;
  }
  TContexts& ctx = Contexts();
  std::vector<std::uint8_t>& delta = ctx.Scratch;
  // The scratch buffer belongs to the thread's contexts and is reused across calls, so it keeps
  // its largest size.
  delta.resize(raw.size());
  for (std::size_t row = 0; row < raw.size(); row += rowStride) {
    const std::uint8_t* in = raw.data() + row;
    std::uint8_t* o = delta.data() + row;
    // The first pixel of a row has nothing before it and is copied unchanged; with pixelBytes 3,
    // the bytes 10,20,30,13,25,31 become 10,20,30,3,5,1.
    const std::size_t head = std::min(d, rowStride);
    std::memcpy(o, in, head);
    for (std::size_t i = head; i < rowStride; ++i)
      o[i] = static_cast<std::uint8_t>(in[i] - in[i - d]);
  }
  p.Bytes.resize(ZSTD_compressBound(delta.size()));
  const std::size_t n =
      ZSTD_compressCCtx(ctx.C, p.Bytes.data(), p.Bytes.size(), delta.data(), delta.size(), kLevel);
  if (ZSTD_isError(n) || n >= raw.size()) {
    p.Bytes = raw;  // noise: kept as it is
    return p;
  }
  p.Bytes.resize(n);
  p.Bytes.shrink_to_fit();
  p.Compressed = true;
  return p;
}

std::vector<std::uint8_t> UnpackBand(const TPackedBand& p) {
  if (!p.Compressed) {
    if (p.Bytes.size() != p.RawSize) throw std::runtime_error("A stored undo step is damaged.");
    return p.Bytes;
  }
  std::vector<std::uint8_t> raw(p.RawSize);
  const std::size_t n =
      ZSTD_decompressDCtx(Contexts().D, raw.data(), raw.size(), p.Bytes.data(), p.Bytes.size());
  if (ZSTD_isError(n) || n != p.RawSize || p.RowStride == 0 || p.RawSize % p.RowStride != 0)
    throw std::runtime_error("A stored undo step is damaged.");
  const std::size_t d = static_cast<std::size_t>(std::max(1, p.PixelBytes));
  for (std::size_t row = 0; row < raw.size(); row += p.RowStride) {
    std::uint8_t* r = raw.data() + row;
    // Bytes are restored left to right, so r[i-d] is already rebuilt when it is added, and the
    // wraparound of uint8 undoes the wrapped subtraction.
    for (std::size_t i = d; i < p.RowStride; ++i) r[i] = static_cast<std::uint8_t>(r[i] + r[i - d]);
  }
  return raw;
}
