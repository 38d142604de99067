// Fuzzes our Targa reader and its header sniffer. Whatever decodes must encode, and the
// encoding must decode to the same pixels.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TBytes b(data, data + size);
  int w = 0, h = 0;
  const bool sized =
      TargaSize(TBytes(b.begin(), b.begin() + std::min(size, kTargaHeadBytes)), w, h);
  TIEBitmap bmp;
  const char* why = "";
  if (!DecodeTarga(b, bmp, why)) return 0;
  if (!sized || bmp.Width() != w || bmp.Height() != h) std::abort();
  TBytes again;
  std::string error;
  if (!EncodeTarga(bmp, again, error)) std::abort();  // a decoded size always fits
  TIEBitmap back;
  if (!DecodeTarga(again, back, why)) std::abort();
  if (back.Width() != bmp.Width() || back.Height() != bmp.Height()) std::abort();
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if (!(back.PixelRGB(x, y) == bmp.PixelRGB(x, y))) std::abort();
  return 0;
}
