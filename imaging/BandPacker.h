#pragma once
// Lossless packing of an image band for the undo history: each row is turned into the
// differences between neighbouring pixels (small numbers for a photograph) and the result is
// compressed with Zstandard at its fastest level. Unpacking gives back every byte exactly.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TPackedBand {
  std::vector<std::uint8_t> Bytes;
  std::size_t RawSize = 0;
  std::size_t RowStride = 0;
  int PixelBytes = 1;       // distance of the differences: one pixel
  bool Compressed = false;  // false: Bytes are the raw band (it would not shrink)
};

// rowStride divides raw.size(); pixelBytes is at least 1.
TPackedBand PackBand(const std::vector<std::uint8_t>& raw, std::size_t rowStride, int pixelBytes);
// Raises std::runtime_error when the bytes are damaged.
std::vector<std::uint8_t> UnpackBand(const TPackedBand& p);
