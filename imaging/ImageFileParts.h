#pragma once
// What the parts of the image files share inside imaging/ (not for other folders): the
// extension table, file bytes, and the readers and writers of the outside libraries.
// ImageFiles.cpp chooses between them; ImageCodecs.h holds the codecs we wrote ourselves.

#include <cstddef>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"

struct TDecodeControl;

class QImage;

namespace imagefiles {

// ---- The extension table (ImageFileTable.cpp).

enum class TCodec { None, Qt, OpenCV, Jpeg2000, CodeStream, LibRaw, Targa, Pxm, Pcx, Gif };

struct TExtInfo {
  TCodec Read = TCodec::None;
  TCodec Write = TCodec::None;
  const char* QtFormat = "";  // format name forced on Qt's reader and writer
};

// The entry of a lower-case extension without the dot, or nullptr.
const TExtInfo* InfoFor(const std::string& ext);
// Why a known extension is refused.
std::string RefusalFor(const std::string& ext, bool writing);
std::string Lower(std::string s);
// Lower case, without a leading dot.
std::string NormExt(const std::string& e);

// ---- File bytes (ImageFiles.cpp).

bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& bytes);
// At most n bytes from the start of the file.
bool ReadPrefix(const std::string& path, std::vector<unsigned char>& bytes, std::size_t n);
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes,
                std::string& error);

// ---- OpenCV (OpenCvImages.cpp): JPEG 2000, float TIFF, deep netpbm.

bool LoadWithOpenCV(const std::string& path, TIEBitmap& bmp, std::string& error);
bool EncodeWithOpenCV(const TIEBitmap& bmp, const char* ext, std::vector<unsigned char>& bytes,
                      std::string& error);
bool OpenCvWritesJpeg2000();

// ---- LibRaw (LibRawImages.cpp): camera raw files.

bool LoadWithLibRaw(const std::string& path, TIEBitmap& bmp, std::string& error);
bool LibRawSize(const std::string& path, int& w, int& h, std::string& error);

// ---- Qt (QtImages.cpp): the common types, and the GIF writer's palette.

void LiftAllocationLimit();
// JPEG decoded straight into the bitmap: 1 done, 0 failed (error set), -1 a colour model left
// to the general reader.
int LoadWithLibJpeg(const std::string& path, TIEBitmap& bmp, std::string& error,
                    TDecodeControl* control = nullptr);
bool LoadWithQt(const std::string& path, const char* format, TIEBitmap& bmp, std::string& error);
bool SaveWithQt(const std::string& path, const char* format, const QImage& img, std::string& error);
bool QtWritesFormat(const char* format);
bool WriteGif(const std::string& path, const TIEBitmap& bmp, std::string& error);

}  // namespace imagefiles
