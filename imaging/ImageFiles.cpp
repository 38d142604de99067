// Image files by extension: the table picks a reader or writer, this file hands the file to
// it. Our own codecs work on bytes (ImageCodecs.h); the outside libraries read paths.
#include "imaging/ImageFiles.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "imaging/ImageCodecs.h"
#include "imaging/ImageFileParts.h"
#include "imaging/QtBitmap.h"

namespace imagefiles {

// A file that cannot be opened gives false. An empty file gives true with no bytes. The whole file
// is held in memory.
bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool ReadPrefix(const std::string& path, std::vector<unsigned char>& bytes, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Sized to n for the read, then cut to what was read: a 10-byte file asked for 18 bytes gives
  // 10, and the sniffer decides whether that is enough. A short read still answers true.
  bytes.resize(n);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes,
                std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "Cannot create image file: " + path;
    return false;
  }
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the stream is tested after close to catch write errors that
  // appear only on the flush.
  out.close();
  if (!out) {
    error = "Cannot write image file: " + path;
    return false;
  }
  return true;
}

}  // namespace imagefiles

using namespace imagefiles;

namespace {

// The bytes of an image file our own readers decode, or false with the program's message.
bool ReadImageBytes(const std::string& path, std::vector<unsigned char>& b, std::string& error) {
  if (ReadFileBytes(path, b)) return true;
  error = "Cannot open image file: " + path;
  return false;
}

// The message for a file our own readers cannot decode; answers false to be returned.
bool ImageReadFailed(const std::string& path, const char* why, std::string& error) {
  error = "Cannot read image file: " + path + "\n" + why;
  return false;
}

bool ReadPcx(const std::string& path, TIEBitmap& bmp, std::string& error) {
  std::vector<unsigned char> b;
  if (!ReadImageBytes(path, b, error)) return false;
  const char* why = "";
  // The || runs ImageReadFailed only when decoding fails, and it sets error and yields false. why
  // starts as "", so a decoder that gives no reason leaves the second line empty.
  return DecodePcx(b, bmp, why) || ImageReadFailed(path, why, error);
}

bool ReadTarga(const std::string& path, TIEBitmap& bmp, std::string& error) {
  std::vector<unsigned char> b;
  if (!ReadImageBytes(path, b, error)) return false;
  const char* why = "";
  return DecodeTarga(b, bmp, why) || ImageReadFailed(path, why, error);
}

bool WritePcx(const std::string& path, const TIEBitmap& bmp, std::string& error) {
  std::vector<unsigned char> out;
  // The && skips writing when encoding fails, leaving the encoder's error.
  return EncodePcx(bmp, out, error) && WriteBytes(path, out, error);
}

bool WriteTarga(const std::string& path, const TIEBitmap& bmp, std::string& error) {
  std::vector<unsigned char> out;
  return EncodeTarga(bmp, out, error) && WriteBytes(path, out, error);
}

// The header sniffers on the first bytes of the file at path.
bool TiffHasFloatSamples(const std::string& path) {
  std::vector<unsigned char> b;
  // This sniffer gets the whole file, not a prefix like the ones below.
  return ReadFileBytes(path, b) && ::TiffHasFloatSamples(b);
}

bool NetpbmIsDeep(const std::string& path) {
  std::vector<unsigned char> b;
  return ReadPrefix(path, b, kNetpbmHeadBytes) && ::NetpbmIsDeep(b);
}

bool Jpeg2000Size(const std::string& path, int& w, int& h) {
  std::vector<unsigned char> b;
  return ReadPrefix(path, b, kJpeg2000HeadBytes) && ::Jpeg2000Size(b, w, h);
}

bool TargaSize(const std::string& path, int& w, int& h) {
  std::vector<unsigned char> b;
  return ReadPrefix(path, b, kTargaHeadBytes) && ::TargaSize(b, w, h);
}

// Refuses an unknown or unreadable extension, then a missing file, before any decoder runs. Raw,
// JPEG 2000, Targa and PCX go straight to their reader. The rest are tried in order: OpenCV for
// deep grey netpbm and float TIFF, libjpeg for JPEG, Qt, and last OpenCV again. A libjpeg answer
// of 0 or -1 falls through to Qt, whose error then replaces libjpeg's.
bool LoadImageFileUnguarded(const std::string& path, TIEBitmap& bmp, std::string& error,
                            TDecodeControl* control) {
  const std::string ext = ImageExtensionOf(path);
  const TExtInfo* info = InfoFor(ext);
  if (!info || info->Read == TCodec::None) {
    error = "Cannot read image file: " + path + "\n" + RefusalFor(ext, false);
    return false;
  }
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    error = "Cannot open image file: " + path;
    return false;
  }
  switch (info->Read) {
    case TCodec::LibRaw:
      return LoadWithLibRaw(path, bmp, error);
    case TCodec::Jpeg2000:
      return LoadWithOpenCV(path, bmp, error);
    case TCodec::Targa:
      return ReadTarga(path, bmp, error);
    case TCodec::Pcx:
      return ReadPcx(path, bmp, error);
    default:
      break;
  }
  // Only pgm and pxm are sniffed for deep samples; ppm goes to Qt.
  if ((ext == "pgm" || ext == "pxm") && NetpbmIsDeep(path)) return LoadWithOpenCV(path, bmp, error);
  if ((ext == "tif" || ext == "tiff") && TiffHasFloatSamples(path))
    return LoadWithOpenCV(path, bmp, error);
  // What libjpeg does not take (CMYK, or another image named .jpg) goes to the general reader.
  if (std::strcmp(info->QtFormat, "jpeg") == 0 && LoadWithLibJpeg(path, bmp, error, control) == 1)
    return true;
  if (LoadWithQt(path, info->QtFormat, bmp, error)) return true;
  // Some variants (16-bit PGM, odd TIFF layouts) are handled by OpenCV.
  std::string cvError;
  // OpenCV's own message is discarded, so a failure here reports Qt's error.
  if (LoadWithOpenCV(path, bmp, cvError)) return true;
  return false;
}

unsigned long long gMemoryOverride = 0;

// Rounds up to whole megabytes: 1 byte gives "1", and 1048577 bytes give "2".
std::string Megabytes(unsigned long long bytes) {
  return std::to_string((bytes + (1ull << 20) - 1) >> 20);
}

// Refuses an image the memory cannot hold, before any decoder starts on it.
bool FitsInMemory(const std::string& path, std::string& error) {
  int w = 0, h = 0;
  std::string headerError;
  if (!ReadImageHeader(path, w, h, headerError)) return true;  // the decoder says what is wrong
  const unsigned long long need =
      4ull * static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h);
  const unsigned long long available = AvailableMemoryBytes();
  if (available == 0 || need <= available) return true;
  error = "Image too large to load: " + path + "\n" + std::to_string(w) + " x " +
          std::to_string(h) + " pixels need " + Megabytes(need) + " MB, more than the " +
          Megabytes(available) + " MB of memory available";
  return false;
}

}  // namespace

// Parses /proc/meminfo lines such as "MemAvailable: 123456 kB". Each pass reads a key and a
// number, then skips the rest of the line. Where the file is missing or has no such line, the
// answer is 0, meaning unknown.
unsigned long long AvailableMemoryBytes() {
  if (gMemoryOverride != 0) return gMemoryOverride;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  unsigned long long kb = 0;
  while (meminfo >> key >> kb) {
    if (key == "MemAvailable:") return kb * 1024;
    meminfo.ignore(256, '\n');
  }
  return 0;
}

void SetAvailableMemoryOverride(unsigned long long bytes) {
  gMemoryOverride = bytes;
}

namespace {
// Atomic because loads may run on other threads.
std::atomic<unsigned long> gDecodes{0};
}

unsigned long ImageDecodeCount() {
  return gDecodes.load();
}

bool LoadImageFile(const std::string& path, TIEBitmap& bmp, std::string& error) {
  return LoadImageFile(path, bmp, error, nullptr);
}

bool LoadImageFile(const std::string& path, TIEBitmap& bmp, std::string& error,
                   TDecodeControl* control) {
  // Counted before the memory check, so a refused file still counts as a started decode.
  ++gDecodes;
  try {
    if (!FitsInMemory(path, error)) return false;
    // Without a control, the decode writes into bmp directly. With one, it decodes into a separate
    // bitmap, which replaces bmp only when no cancel came before or during the decode.
    if (!control) return LoadImageFileUnguarded(path, bmp, error, nullptr);
    if (control->Cancel) return false;
    TIEBitmap got;
    if (!LoadImageFileUnguarded(path, got, error, control) || control->Cancel) return false;
    bmp = std::move(got);
    return true;
  } catch (const std::bad_alloc&) {
    error = "Not enough memory to load image file: " + path;
  } catch (const std::exception& e) {
    error = "Cannot read image file: " + path + "\n" + e.what();
  }
  return false;
}

// Refuses the same cases as LoadImageFileUnguarded, then asks the cheapest source. LibRaw answers
// alone. JPEG 2000, PCX and Targa use their sniffers and stop there if those fail. JPEG tries its
// frame marker. Everything else, and a JPEG whose marker was not found, asks Qt. width and height
// are set only on success.
bool ReadImageHeader(const std::string& path, int& width, int& height, std::string& error) {
  const std::string ext = ImageExtensionOf(path);
  const TExtInfo* info = InfoFor(ext);
  if (!info || info->Read == TCodec::None) {
    error = "Cannot read image file: " + path + "\n" + RefusalFor(ext, false);
    return false;
  }
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    error = "Cannot open image file: " + path;
    return false;
  }
  int w = 0, h = 0;
  bool ok = false;
  if (info->Read == TCodec::LibRaw) return LibRawSize(path, width, height, error);
  if (info->Read == TCodec::Jpeg2000) {
    ok = Jpeg2000Size(path, w, h);
  } else if (info->Read == TCodec::Pcx) {
    std::vector<unsigned char> b;
    ok = ReadPrefix(path, b, kPcxHeadBytes) && PcxSize(b, w, h);
  } else if (info->Read == TCodec::Targa) {
    ok = TargaSize(path, w, h);
  }
  // JPEG from its frame marker: quick, and whole even where the data after it is damaged.
  if (!ok && std::strcmp(info->QtFormat, "jpeg") == 0) {
    // Most frames lie within the first 16 KB; large metadata segments may push one further.
    std::vector<unsigned char> b;
    ok = ReadPrefix(path, b, 16 * 1024) && ::JpegSize(b, w, h);
    // A prefix of exactly 16 KB means the file may go on, so the search is repeated on up to 256
    // KB. A shorter file has already been read whole.
    if (!ok && b.size() == 16 * 1024)
      ok = ReadPrefix(path, b, kJpegHeadBytes) && ::JpegSize(b, w, h);
  }
  if (!ok && info->Read != TCodec::Jpeg2000 && info->Read != TCodec::Pcx &&
      info->Read != TCodec::Targa) {
    LiftAllocationLimit();
    QImageReader reader(QString::fromStdString(path), info->QtFormat);
    reader.setAutoTransform(false);
    QSize s = reader.size();
    // When the named format gives no size, a reader without a format lets Qt pick one from the
    // file's contents.
    if (!s.isValid()) {
      QImageReader any(QString::fromStdString(path));
      s = any.size();
    }
    // Only a positive width and height count as found.
    ok = s.isValid() && s.width() > 0 && s.height() > 0;
    w = s.width();
    h = s.height();
  }
  if (!ok) {
    error = "Cannot read the header of image file: " + path;
    return false;
  }
  width = w;
  height = h;
  return true;
}

namespace {

// The type follows the extension of `target`; the bytes go to `path`.
bool SaveImageFileUnguarded(const std::string& target, const std::string& path,
                            const TIEBitmap& bmp, std::string& error) {
  // The extension comes from target because path is the temporary file, whose name ends in a
  // random suffix. For target "/d/a.png", path is like "/d/.a.png.Ab12Cd", whose extension would
  // read "ab12cd".
  const std::string ext = ImageExtensionOf(target);
  if (!CanWriteImageExtension(ext)) {
    error = "Unsupported output file type (." + ext + "): " + RefusalFor(ext, true);
    return false;
  }
  if (bmp.IsEmpty()) {
    error = "No image to save";
    return false;
  }
  // CanWriteImageExtension answers true only for an entry of the table, so InfoFor is not null
  // here.
  const TExtInfo& info = *InfoFor(ext);
  const TIEPixelFormat pf = bmp.PixelFormat();
  switch (info.Write) {
    case TCodec::Targa:
      return WriteTarga(path, bmp, error);
    case TCodec::Gif:
      return WriteGif(path, bmp, error);
    case TCodec::Pcx: {
      // A copy, since bmp is const: 16-bit and float grey are brought to 8-bit grey before the PCX
      // encoder sees them.
      TIEBitmap b = bmp;
      if (b.PixelFormat() == TIEPixelFormat::ie16g || b.PixelFormat() == TIEPixelFormat::ie32f)
        b.ConvertTo(TIEPixelFormat::ie8g);
      return WritePcx(path, b, error);
    }
    case TCodec::Jpeg2000: {
      std::vector<unsigned char> bytes;
      return EncodeWithOpenCV(bmp, ".jp2", bytes, error) && WriteBytes(path, bytes, error);
    }
    case TCodec::CodeStream: {
      std::vector<unsigned char> bytes, cs;
      // A code stream file is made by encoding a JP2 file and taking the code stream out of it.
      if (!EncodeWithOpenCV(bmp, ".jp2", bytes, error)) return false;
      if (!ExtractCodeStream(bytes, cs)) {
        error = "Cannot write image file: " + path + "\nno code stream in the JPEG 2000 encoding";
        return false;
      }
      return WriteBytes(path, cs, error);
    }
    case TCodec::Pxm: {
      // The netpbm type follows the pixels for .pxm; the named type otherwise.
      std::string kind = ext;
      // For .pxm the type follows the pixels: one-bit grey gives pbm, 8-bit, 16-bit and float grey
      // give pgm, and anything else gives ppm.
      if (ext == "pxm")
        kind = pf == TIEPixelFormat::ie1g ? "pbm"
               : (pf == TIEPixelFormat::ie8g || pf == TIEPixelFormat::ie16g ||
                  pf == TIEPixelFormat::ie32f)
                   ? "pgm"
                   : "ppm";
      // Deep grey PGM goes through OpenCV as 16-bit samples, with float converted first. Qt is
      // given only the 8-bit and one-bit kinds below.
      if (kind == "pgm" && (pf == TIEPixelFormat::ie16g || pf == TIEPixelFormat::ie32f)) {
        TIEBitmap b16 = bmp;
        b16.ConvertTo(TIEPixelFormat::ie16g);
        std::vector<unsigned char> bytes;
        return EncodeWithOpenCV(b16, ".pgm", bytes, error) && WriteBytes(path, bytes, error);
      }
      QImage img = BitmapToQImage(bmp);
      if (kind == "pbm") img = img.convertToFormat(QImage::Format_Mono);
      if (kind == "pgm") img = img.convertToFormat(QImage::Format_Grayscale8);
      if (kind == "ppm") img = img.convertToFormat(QImage::Format_RGB888);
      return SaveWithQt(path, kind.c_str(), img, error);
    }
    case TCodec::Qt: {
      // Float TIFF goes to OpenCV. Every other type the Qt codec writes goes through a QImage.
      if ((ext == "tif" || ext == "tiff") && pf == TIEPixelFormat::ie32f) {
        std::vector<unsigned char> bytes;
        return EncodeWithOpenCV(bmp, ".tiff", bytes, error) && WriteBytes(path, bytes, error);
      }
      QImage img = BitmapToQImage(bmp);
      // 16-bit grey is reduced to 8-bit for JPEG, and WBMP is always written from a one-bit image.
      if (std::strcmp(info.QtFormat, "jpeg") == 0 && img.format() == QImage::Format_Grayscale16)
        img = img.convertToFormat(QImage::Format_Grayscale8);
      if (std::strcmp(info.QtFormat, "wbmp") == 0) img = img.convertToFormat(QImage::Format_Mono);
      return SaveWithQt(path, info.QtFormat, img, error);
    }
    default:
      break;
  }
  // Reached only by a Write codec that has no case above.
  error = "Unsupported output file type (." + ext + ")";
  return false;
}

}  // namespace

// The extension is checked before the temporary file is made, so a refused type leaves nothing
// behind.
bool SaveImageFile(const std::string& path, const TIEBitmap& bmp, std::string& error) {
  const std::string ext = ImageExtensionOf(path);
  if (!CanWriteImageExtension(ext)) {
    error = "Unsupported output file type (." + ext + "): " + RefusalFor(ext, true);
    return false;
  }
  // Written beside the target and renamed over it only when complete, so that a failed save
  // leaves no partial file and the previous file of that name whole.
  QFileInfo fi(QString::fromStdString(path));
  QString temp;
  {
    // The temporary file is named ".<name>.XXXXXX" in the target's directory, so the rename stays
    // within one directory. Auto removal is off and the object is closed at the end of this block,
    // so the file stays on disk, closed, for the writer to open by path.
    QTemporaryFile t(fi.absolutePath() + "/." + fi.fileName() + ".XXXXXX");
    t.setAutoRemove(false);
    if (!t.open()) {
      error = "Cannot create image file: " + path + "\n" + t.errorString().toStdString();
      return false;
    }
    temp = t.fileName();
  }
  const std::string tempPath = temp.toStdString();
  bool ok = false;
  try {
    ok = SaveImageFileUnguarded(path, tempPath, bmp, error);
  } catch (const std::bad_alloc&) {
    error = "Not enough memory to save image file: " + path;
  } catch (const std::exception& e) {
    error = "Cannot write image file: " + path + "\n" + e.what();
  }
  std::error_code ec;
  if (ok) {
    // Keep the permissions a new file would get rather than the temporary file's 0600.
    const mode_t mask = umask(0);
    umask(mask);
    std::filesystem::permissions(tempPath, static_cast<std::filesystem::perms>(0666 & ~mask), ec);
    std::filesystem::rename(tempPath, path, ec);
    if (ec) {
      error = "Cannot write image file: " + path + "\n" + ec.message();
      ok = false;
    }
  }
  if (!ok) {
    // Any failure removes the temporary file, and every mention of its name in error is replaced
    // by the target's, so the message names the file that was asked for.
    std::filesystem::remove(tempPath, ec);
    for (auto at = error.find(tempPath); at != std::string::npos; at = error.find(tempPath))
      error.replace(at, tempPath.size(), path);
  }
  return ok;
}
