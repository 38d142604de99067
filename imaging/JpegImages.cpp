// JPEG files decoded with libjpeg straight into the bitmap's rows: one decode, no full-size
// picture of another format in between (a 100-megapixel photo would need 400 MB more).

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>

// After <cstdio> and <cstddef>, which it needs and does not include.
#include <jpeglib.h>

#include "imaging/ImageFileParts.h"
#include "imaging/ImageFiles.h"

namespace {

struct TJpegError {
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr c) {
  auto* e = reinterpret_cast<TJpegError*>(c->err);
  c->err->format_message(c, e->Message);
  std::longjmp(e->Jump, 1);
}

void OnJpegMessage(j_common_ptr) {}  // warnings (a short file) keep what was decoded

// Only C objects live in this frame, so the jump back from the library skips no destructor.
// Answers 1 when decoded, 0 on an error (message in err), -1 for a kind left to others.
int Decode(std::FILE* file, TIEBitmap& bmp, TJpegError& err, TDecodeControl* control) {
  jpeg_decompress_struct cinfo;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = OnJpegError;
  err.Mgr.output_message = OnJpegMessage;
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  TIEPixelFormat format;
  if (cinfo.num_components == 1) {
    cinfo.out_color_space = JCS_GRAYSCALE;
    format = TIEPixelFormat::ie8g;
  } else if (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB) {
    cinfo.out_color_space = JCS_RGB;
    format = TIEPixelFormat::ie24RGB;
  } else {
    jpeg_destroy_decompress(&cinfo);
    return -1;  // CMYK and YCCK: converted by the general reader
  }
  jpeg_start_decompress(&cinfo);
  bmp.Allocate(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), format);
  const JDIMENSION h = cinfo.output_height;
  while (cinfo.output_scanline < h) {
    JSAMPROW row = bmp.WritableScanLine(static_cast<int>(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (control && cinfo.output_scanline % 64 == 0) {
      control->Permille = static_cast<int>(1000ull * cinfo.output_scanline / h);
      if (control->Cancel) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(err.Message, sizeof err.Message, "%s", "Cancelled");
        return 0;
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 1;
}

}  // namespace

namespace imagefiles {

int LoadWithLibJpeg(const std::string& path, TIEBitmap& bmp, std::string& error,
                    TDecodeControl* control) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) {
    error = "Cannot open image file: " + path;
    return 0;
  }
  TJpegError err{};
  TIEBitmap decoded;
  const int r = Decode(file.get(), decoded, err, control);
  if (r == 1) bmp = std::move(decoded);
  if (r == 0) error = "Cannot read image file: " + path + "\n" + err.Message;
  return r;
}

}  // namespace imagefiles
