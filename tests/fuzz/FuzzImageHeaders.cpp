// Fuzzes the header sniffers that choose a reader or give an image's size: JPEG 2000 sizes and
// code stream boxes, JPEG frame sizes, deep netpbm headers, TIFF sample formats.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "imaging/ImageCodecs.h"

namespace {

TBytes Prefix(const TBytes& b, std::size_t n) {
  return TBytes(b.begin(), b.begin() + std::ptrdiff_t(std::min(n, b.size())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TBytes b(data, data + size);
  int w = 0, h = 0;
  if (Jpeg2000Size(Prefix(b, kJpeg2000HeadBytes), w, h) && (w <= 0 || h <= 0)) std::abort();
  if (JpegSize(Prefix(b, kJpegHeadBytes), w, h) && (w <= 0 || h <= 0)) std::abort();
  (void)NetpbmIsDeep(Prefix(b, kNetpbmHeadBytes));
  (void)TiffHasFloatSamples(b);
  TBytes cs;
  if (ExtractCodeStream(b, cs) && cs.size() > b.size()) std::abort();
  return 0;
}
