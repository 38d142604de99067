// The LibRaw bridge: camera raw files, decoded to 8-bit colour, and their sizes.
#include <libraw/libraw.h>

#include <cstring>
#include <memory>

#include "imaging/ImageFileParts.h"

namespace imagefiles {

// Each LibRaw step runs only if the one before it succeeded, so rc holds the first failure code;
// bmp is left unchanged on every failure.
bool LoadWithLibRaw(const std::string& path, TIEBitmap& bmp, std::string& error) {
  auto raw = std::make_unique<LibRaw>();
  int rc = raw->open_file(path.c_str());
  if (rc == LIBRAW_SUCCESS) rc = raw->unpack();
  if (rc == LIBRAW_SUCCESS) rc = raw->dcraw_process();
  if (rc != LIBRAW_SUCCESS) {
    error = "Cannot read camera raw file: " + path + "\n" + libraw_strerror(rc);
    return false;
  }
  libraw_processed_image_t* img = raw->dcraw_make_mem_image(&rc);
  if (!img) {
    error = "Cannot read camera raw file: " + path + "\n" + libraw_strerror(rc);
    return false;
  }
  // From here on, the decoded memory image is released on every return, including the layout
  // rejection below.
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> hold(
      img, [](libraw_processed_image_t* p) { LibRaw::dcraw_clear_mem(p); });
  // Only 8-bit bitmaps with 3 or 1 channels map onto ie24RGB or ie8g; for example, 16-bit output
  // is refused.
  if (img->type != LIBRAW_IMAGE_BITMAP || img->bits != 8 ||
      (img->colors != 3 && img->colors != 1)) {
    error = "Cannot read camera raw file: " + path + "\nunexpected decoded layout";
    return false;
  }
  TIEBitmap out(img->width, img->height,
                img->colors == 3 ? TIEPixelFormat::ie24RGB : TIEPixelFormat::ie8g);
  // Source rows are read tightly packed: a 4000-pixel colour row is 4000 × 3 = 12000 bytes, found
  // at offset 12000·y.
  const std::size_t rowBytes = std::size_t(img->width) * img->colors;
  for (int y = 0; y < img->height; ++y)
    std::memcpy(out.WritableScanLine(y), img->data + rowBytes * y, rowBytes);
  bmp = std::move(out);
  return true;
}

// Only opens the file and reads its sizes, without unpacking or processing.
bool LibRawSize(const std::string& path, int& w, int& h, std::string& error) {
  auto raw = std::make_unique<LibRaw>();
  const int rc = raw->open_file(path.c_str());
  if (rc != LIBRAW_SUCCESS) {
    error = "Cannot read camera raw file: " + path + "\n" + libraw_strerror(rc);
    return false;
  }
  int iw = raw->imgdata.sizes.width, ih = raw->imgdata.sizes.height;
  // When flip bit 4 is set, width and height are swapped, so a 6000×4000 frame reports 4000×6000.
  if (raw->imgdata.sizes.flip & 4) std::swap(iw, ih);
  w = iw;
  h = ih;
  return true;
}

}  // namespace imagefiles
