// The extension table: which reader and writer each image extension gets, why the others are
// refused, and the families the open and save dialogs offer.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "imaging/ImageFileParts.h"
#include "imaging/ImageFiles.h"

namespace imagefiles {

namespace {

// Built once, on the first call, and kept for the program's life, so pointers into it stay valid.
// Keys are lower case without the dot, so lookups must be normalised first. A Write of None marks
// an extension that can only be read, as with the camera raw types.
const std::map<std::string, TExtInfo>& ExtTable() {
  static const std::map<std::string, TExtInfo> table = {
      {"tif", {TCodec::Qt, TCodec::Qt, "tiff"}},
      {"tiff", {TCodec::Qt, TCodec::Qt, "tiff"}},
      {"gif", {TCodec::Qt, TCodec::Gif, "gif"}},
      {"jpg", {TCodec::Qt, TCodec::Qt, "jpeg"}},
      {"jpeg", {TCodec::Qt, TCodec::Qt, "jpeg"}},
      {"jpe", {TCodec::Qt, TCodec::Qt, "jpeg"}},
      {"bmp", {TCodec::Qt, TCodec::Qt, "bmp"}},
      {"dib", {TCodec::Qt, TCodec::Qt, "bmp"}},
      {"rle", {TCodec::Qt, TCodec::Qt, "bmp"}},
      {"png", {TCodec::Qt, TCodec::Qt, "png"}},
      {"pcx", {TCodec::Pcx, TCodec::Pcx, ""}},
      {"tga", {TCodec::Targa, TCodec::Targa, "tga"}},
      {"targa", {TCodec::Targa, TCodec::Targa, "tga"}},
      {"vda", {TCodec::Targa, TCodec::Targa, "tga"}},
      {"icb", {TCodec::Targa, TCodec::Targa, "tga"}},
      {"vst", {TCodec::Targa, TCodec::Targa, "tga"}},
      {"pix", {TCodec::Targa, TCodec::Targa, "tga"}},
      {"ppm", {TCodec::Qt, TCodec::Pxm, ""}},
      {"pgm", {TCodec::Qt, TCodec::Pxm, ""}},
      {"pbm", {TCodec::Qt, TCodec::Pxm, ""}},
      {"pxm", {TCodec::Qt, TCodec::Pxm, ""}},
      {"wbmp", {TCodec::Qt, TCodec::Qt, "wbmp"}},
      {"webp", {TCodec::Qt, TCodec::Qt, "webp"}},
      {"jp2", {TCodec::Jpeg2000, TCodec::Jpeg2000, ""}},
      {"j2k", {TCodec::Jpeg2000, TCodec::CodeStream, ""}},
      {"jpc", {TCodec::Jpeg2000, TCodec::CodeStream, ""}},
      {"j2c", {TCodec::Jpeg2000, TCodec::CodeStream, ""}},
      {"dng", {TCodec::LibRaw, TCodec::None, ""}},
      {"cr2", {TCodec::LibRaw, TCodec::None, ""}},
      {"crw", {TCodec::LibRaw, TCodec::None, ""}},
      {"dcr", {TCodec::LibRaw, TCodec::None, ""}},
      {"mrw", {TCodec::LibRaw, TCodec::None, ""}},
      {"nef", {TCodec::LibRaw, TCodec::None, ""}},
  };
  return table;
}

}  // namespace

// Extensions with a reason of their own are tested first, and none of them is in the table. Camera
// raw extensions get their own reason only when writing, because they do have a reader. Anything
// else, such as "xyz" or "", gets the general reason.
std::string RefusalFor(const std::string& ext, bool writing) {
  if (ext == "wmf" || ext == "emf") return "Windows metafiles are not supported";
  if (ext == "fax" || ext == "g3n" || ext == "g3f") return "raw fax (G3) files are not supported";
  if (ext == "avi" || ext == "mov") return "video files are not images";
  if (writing) {
    // Repeats the table's LibRaw entries, so a new raw extension must be added both there and here
    // to get this message.
    static const std::array<const char*, 6> raw = {"dng", "cr2", "crw", "dcr", "mrw", "nef"};
    if (std::find(raw.begin(), raw.end(), ext) != raw.end())
      return "camera raw files can be read but not written";
  }
  return "file type not supported";
}

// An exact match on the key: "JPG" or ".jpg" finds nothing, so callers pass what NormExt or
// ImageExtensionOf gives.
const TExtInfo* InfoFor(const std::string& ext) {
  const auto& t = ExtTable();
  const auto it = t.find(ext);
  return it == t.end() ? nullptr : &it->second;
}

std::string Lower(std::string s) {
  // The cast keeps bytes above 127, which are negative as char, within the range tolower accepts.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string NormExt(const std::string& e) {
  // Only one leading dot is dropped: ".TIF" gives "tif", but "..tif" gives ".tif".
  return Lower(!e.empty() && e[0] == '.' ? e.substr(1) : e);
}

}  // namespace imagefiles

using namespace imagefiles;

// Takes the text after the last dot, unless that dot lies in a directory name. "/a/Photo.JPG"
// gives "jpg". "/a/v1.2/readme" gives "" because the dot comes before the last slash. "a." gives
// "".
std::string ImageExtensionOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return Lower(path.substr(dot + 1));
}

bool CanReadImageExtension(const std::string& ext) {
  const TExtInfo* i = InfoFor(NormExt(ext));
  if (!i || i->Read == TCodec::None) return false;
  // JPEG 2000 counts as readable only where the OpenCV build also writes it.
  if (i->Read == TCodec::Jpeg2000) return OpenCvWritesJpeg2000();  // same codec library
  return true;
}

bool CanWriteImageExtension(const std::string& ext) {
  const TExtInfo* i = InfoFor(NormExt(ext));
  if (!i || i->Write == TCodec::None) return false;
  // Writers from outside libraries are asked at run time. Targa, Pcx, Pxm and Gif pass without
  // such a check.
  if (i->Write == TCodec::Jpeg2000 || i->Write == TCodec::CodeStream) return OpenCvWritesJpeg2000();
  if (i->Write == TCodec::Qt) return QtWritesFormat(i->QtFormat);
  return true;
}

const std::vector<TImageFamily>& ImageFamilies() {
  // The lambda runs on the first call only, so each family's CanRead, CanWrite and Refusal reflect
  // Qt and OpenCV as they were then.
  static const std::vector<TImageFamily> families = [] {
    std::vector<TImageFamily> f = {
        {"TIFF Bitmap", {"tif", "tiff", "fax", "g3n", "g3f"}, false, false, ""},
        {"CompuServe Bitmap", {"gif"}, false, false, ""},
        {"JPEG Bitmap", {"jpg", "jpeg", "jpe"}, false, false, ""},
        {"PaintBrush", {"pcx"}, false, false, ""},
        {"Windows Bitmap", {"bmp", "dib", "rle"}, false, false, ""},
        {"Portable Network Graphics", {"png"}, false, false, ""},
        {"Windows Metafile", {"wmf"}, false, false, ""},
        {"Enhanced Windows Metafile", {"emf"}, false, false, ""},
        {"Targa Bitmap", {"tga", "targa", "vda", "icb", "vst", "pix"}, false, false, ""},
        {"Portable Pixmap, GrayMap, BitMap", {"pxm", "ppm", "pgm", "pbm"}, false, false, ""},
        {"Wireless Bitmap", {"wbmp"}, false, false, ""},
        {"JPEG2000", {"jp2"}, false, false, ""},
        {"JPEG2000 Code Stream", {"j2k", "jpc", "j2c"}, false, false, ""},
        {"Raw camera formats", {"dng", "cr2", "crw", "dcr", "mrw", "nef"}, false, false, ""},
    };
    for (auto& fam : f) {
      for (const auto& e : fam.Extensions) {
        // A family counts as readable or writable when any one of its extensions is. The TIFF
        // family lists fax extensions that are refused, yet tif still makes it readable.
        fam.CanRead = fam.CanRead || CanReadImageExtension(e);
        fam.CanWrite = fam.CanWrite || CanWriteImageExtension(e);
      }
      // The reason comes from the first extension, taken as a refusal to read: the Windows
      // Metafile family gets "Windows metafiles are not supported".
      if (!fam.CanRead && !fam.CanWrite) fam.Refusal = RefusalFor(fam.Extensions.front(), false);
    }
    return f;
  }();
  return families;
}

// Each extension is tested again here, so a family shows only its usable ones: for opening, the
// TIFF family gives "*.tif;*.tiff". A family left with none is dropped from both its entry and
// "All graphics". The result reads "All graphics|*.tif;*.tiff;...|TIFF Bitmap
// (*.tif;*.tiff)|*.tif;*.tiff|...".
std::string ImageFileFilter(bool forOpen) {
  std::string all, entries;
  for (const auto& fam : ImageFamilies()) {
    std::string pats;
    for (const auto& e : fam.Extensions) {
      if (forOpen ? !CanReadImageExtension(e) : !CanWriteImageExtension(e)) continue;
      if (!pats.empty()) pats += ";";
      pats += "*." + e;
    }
    if (pats.empty()) continue;
    if (!all.empty()) all += ";";
    all += pats;
    entries += "|" + fam.Name + " (" + pats + ")|" + pats;
  }
  return "All graphics|" + all + entries;
}

// Unlike ImageFileFilter, no extension is tested. Raw, video and metafile types appear even though
// SaveImageFile refuses them, in an order of this list's own. The metafile families are appended
// only when asked for.
std::string ImageSaveDialogFilter(bool withMetafiles) {
  struct TEntry {
    const char* Name;
    std::vector<std::string> Exts;
  };
  std::vector<TEntry> families = {
      {"TIFF Bitmap", {"tif", "tiff", "fax", "g3n", "g3f"}},
      {"GIF", {"gif"}},
      {"JPEG Bitmap", {"jpg", "jpeg", "jpe"}},
      {"PaintBrush", {"pcx"}},
      {"Windows Bitmap", {"bmp", "dib", "rle"}},
      {"Portable Network Graphics", {"png"}},
      {"Raw camera formats", {"dng", "cr2", "crw", "dcr", "mrw", "nef"}},
      {"Targa Bitmap", {"tga", "targa", "vda", "icb", "vst", "pix"}},
      {"Portable Pixmap, GrayMap, BitMap", {"pxm", "ppm", "pgm", "pbm"}},
      {"Wireless Bitmap", {"wbmp"}},
      {"JPEG2000", {"jp2"}},
      {"JPEG2000 Code Stream", {"j2k", "jpc", "j2c"}},
      {"Video for Windows", {"avi"}},
  };
  if (withMetafiles) {
    families.push_back({"Windows Metafile", {"wmf"}});
    families.push_back({"Enhanced Windows Metafile", {"emf"}});
  }
  std::string all, entries;
  for (const auto& f : families) {
    std::string pats;
    // Joins the patterns with ";": {"gif"} gives "*.gif", and {"jpg", "jpeg"} gives
    // "*.jpg;*.jpeg".
    for (const auto& e : f.Exts) pats += (pats.empty() ? "*." : ";*.") + e;
    all += (all.empty() ? "" : ";") + pats;
    entries += "|" + std::string(f.Name) + " (" + pats + ")|" + pats;
  }
  return "All graphics|" + all + entries;
}
