#pragma once
// Image files by extension: reading (in the file's own pixel format where the bitmap has
// it), reading only the size from the header, writing, and what can be written.
// Readers: Qt's image plugins, OpenCV imgcodecs (JPEG 2000, float TIFF), LibRaw (camera raw).
// No Qt type appears here, so the command-line tools can use it.

#include <atomic>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"

// Loads path into bmp. On failure bmp is left unchanged and error says why. An image whose
// decoded pixels (4 bytes each, from the header's size) would not fit the memory available
// is refused before decoding.
bool LoadImageFile(const std::string& path, TIEBitmap& bmp, std::string& error);

// For a decode on another thread: how far it has come, and a flag that stops it. Decoders
// that cannot report leave Permille at -1 and are stopped only when they have finished.
struct TDecodeControl {
  std::atomic<int> Permille{-1};
  std::atomic<bool> Cancel{false};
};
// As above; a cancelled decode answers false with bmp unchanged.
bool LoadImageFile(const std::string& path, TIEBitmap& bmp, std::string& error,
                   TDecodeControl* control);
// How many decodes LoadImageFile has started in this process (tests check that a file is
// decoded once).
unsigned long ImageDecodeCount();

// The memory available for a new image in bytes (the system's available memory); 0 when it
// cannot be told. For tests: SetAvailableMemoryOverride(n) answers n instead (0: the system's).
unsigned long long AvailableMemoryBytes();
void SetAvailableMemoryOverride(unsigned long long bytes);

// Width and height from the file's header, without decoding the pixels.
bool ReadImageHeader(const std::string& path, int& width, int& height, std::string& error);

// Writes bmp in the type the extension names. JPEG is written at quality 80.
bool SaveImageFile(const std::string& path, const TIEBitmap& bmp, std::string& error);

// Extension with or without the dot, any case ("jpg", ".TIF").
bool CanReadImageExtension(const std::string& ext);
bool CanWriteImageExtension(const std::string& ext);

// JPEG quality used by SaveImageFile (1..100); 80 unless changed.
int JpegQuality();
void SetJpegQuality(int quality);

// One entry of the open and save dialogs' filters.
struct TImageFamily {
  std::string Name;                     // "JPEG Bitmap"
  std::vector<std::string> Extensions;  // lower case, no dot
  bool CanRead = false;
  bool CanWrite = false;
  std::string Refusal;  // why it is refused, when it can neither be read nor written
};

const std::vector<TImageFamily>& ImageFamilies();

// "JPEG Bitmap (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|..." for the families that can be read
// (forOpen) or written, with "All graphics" first.
std::string ImageFileFilter(bool forOpen);

// The save dialog's filter: "All graphics" and every family of image output in the program's
// order, with the two metafile families for the screen. A type chosen from it that we cannot
// write is refused when saving, with the program's message.
std::string ImageSaveDialogFilter(bool withMetafiles);

// Lower-case extension without the dot ("" when there is none).
std::string ImageExtensionOf(const std::string& path);
