#pragma once
// The image codecs we wrote ourselves, working on bytes in memory: PaintBrush and Targa read
// and written, GIF's LZW stream written, and the header sniffers that pick a reader or give
// an image's size without decoding it. Standard library only. Every decoder here reads
// untrusted bytes and has a fuzz target in tests/fuzz.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"

using TBytes = std::vector<unsigned char>;

// Decoders: on failure bmp is unchanged and why holds a short reason (no file name).
bool DecodePcx(const TBytes& b, TIEBitmap& bmp, const char*& why);
// Types 1, 2, 3 and their run-length forms 9, 10, 11; 8, 15/16, 24 or 32 bits.
bool DecodeTarga(const TBytes& b, TIEBitmap& bmp, const char*& why);

// Encoders: false with error when the image does not fit the format.
bool EncodePcx(const TIEBitmap& bmp, TBytes& out, std::string& error);
bool EncodeTarga(const TIEBitmap& bmp, TBytes& out, std::string& error);
// A GIF file of w x h palette indices (px, w * h of them, at least one) with the 256-entry
// palette pal.
void EncodeGif(int w, int h, const std::vector<TIERGB>& pal, const std::vector<std::uint8_t>& px,
               TBytes& out);

// Header sniffers, on the first bytes of a file: as many as the constant beside each names
// (fewer when the file is shorter), or the whole file.
constexpr std::size_t kPcxHeadBytes = 128;
bool PcxSize(const TBytes& b, int& w, int& h);
constexpr std::size_t kTargaHeadBytes = 18;
bool TargaSize(const TBytes& b, int& w, int& h);
// The image header box of a JP2 file, or the SIZ marker of a bare code stream.
constexpr std::size_t kJpeg2000HeadBytes = 4096;
bool Jpeg2000Size(const TBytes& b, int& w, int& h);
// The frame header of a JPEG file, found by walking its markers; false when the prefix ends
// before it.
constexpr std::size_t kJpegHeadBytes = 256 * 1024;
bool JpegSize(const TBytes& b, int& w, int& h);
// Netpbm grey files with more than 8 bits per sample.
constexpr std::size_t kNetpbmHeadBytes = 512;
bool NetpbmIsDeep(const TBytes& b);
// Whether the first image of a TIFF file has float samples (the whole file).
bool TiffHasFloatSamples(const TBytes& b);
// A JP2 file carries its code stream in the contiguous code stream box (the whole file).
bool ExtractCodeStream(const TBytes& jp2, TBytes& cs);
