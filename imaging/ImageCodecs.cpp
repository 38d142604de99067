/*
 * Reads and writes raw image file bytes: header probes report a size (JPEG, JPEG 2000, PaintBrush,
 * Targa) or a trait (TIFF float samples, Netpbm grey deeper than 8 bits), two decoders turn
 * PaintBrush and Targa files into a TIEBitmap, and three encoders write PaintBrush, Targa and GIF.
 * Each decoder builds into a local bitmap and moves it into bmp only on success, so on failure bmp
 * is untouched and why points at a fixed reason string. The GIF path runs EncodeGif, then
 * GifCompress for the LZW codes, then TGifBits to pack those codes into length-prefixed
 * sub-blocks.
 */
#include "imaging/ImageCodecs.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Reads four bytes as a big-endian value; the caller must make sure p has four readable bytes.
std::uint32_t BE32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// Packs variable-width codes least significant bit first, as GIF's LZW stream wants, and cuts the
// bytes into sub-blocks of at most 255 bytes, each preceded by its length.
class TGifBits {
 public:
  explicit TGifBits(std::vector<unsigned char>& out) : FOut(out) {}
  // The code lands above the FBits bits still pending. At most 7 bits remain after the loop and
  // codes are at most 12 bits wide, so FAcc never needs more than 19 bits.
  void Put(unsigned code, int width) {
    FAcc |= std::uint32_t(code) << FBits;
    FBits += width;
    while (FBits >= 8) {
      Byte(std::uint8_t(FAcc & 255));
      FAcc >>= 8;
      FBits -= 8;
    }
  }
  // Must be called once, after the last code: it pads the final partial byte with zero bits,
  // writes the last short block and the zero-length block that ends the data.
  void Finish() {
    if (FBits > 0) Byte(std::uint8_t(FAcc & 255));
    Flush();
    FOut.push_back(0);  // block terminator
  }

 private:
  void Byte(std::uint8_t b) {
    FBlock.push_back(b);
    if (FBlock.size() == 255) Flush();
  }
  // Does nothing on an empty block, so the terminator is never preceded by a zero-length block.
  void Flush() {
    if (FBlock.empty()) return;
    FOut.push_back(std::uint8_t(FBlock.size()));
    FOut.insert(FOut.end(), FBlock.begin(), FBlock.end());
    FBlock.clear();
  }
  std::vector<unsigned char>& FOut;
  std::vector<unsigned char> FBlock;
  // Bits accumulated but not yet written, and their count.
  std::uint32_t FAcc = 0;
  int FBits = 0;
};

// LZW-compresses palette indices with an 8-bit root alphabet (clear code 256, end code 257). px
// must not be empty, because px[0] is read unconditionally.
void GifCompress(const std::vector<std::uint8_t>& px, std::vector<unsigned char>& out) {
  constexpr unsigned kClear = 256, kEnd = 257;
  // The dictionary as a flat table: entry cur * 256 + c holds the code for the string of code cur
  // followed by byte c, or -1. It has 4096 x 256 entries, so it covers every 12-bit code.
  std::vector<std::int16_t> next(4096 * 256, -1);  // code x byte -> code
  TGifBits bits(out);
  int width = 9;
  unsigned maxCode = kEnd;
  bits.Put(kClear, width);
  unsigned cur = px[0];
  for (std::size_t i = 1; i < px.size(); ++i) {
    const unsigned c = px[i];
    const std::int16_t n = next[cur * 256 + c];
    // The current string plus c is already known, so the match grows without emitting anything.
    if (n >= 0) {
      cur = unsigned(n);
      continue;
    }
    // No match: emit the longest known string and give cur + c the next free code.
    bits.Put(cur, width);
    next[cur * 256 + c] = std::int16_t(++maxCode);
    // The width follows the highest code assigned. For example, once code 512 is assigned, 512 >=
    // 1 << 9 and every later code is written with 10 bits.
    if (maxCode >= (1u << width)) ++width;
    // The 12-bit code space is full: a clear code at the current width, 12 bits, tells the decoder
    // to restart, and the encoder resets its table and width to match.
    if (maxCode == 4095) {
      bits.Put(kClear, width);
      std::fill(next.begin(), next.end(), std::int16_t(-1));
      width = 9;
      maxCode = kEnd;
    }
    cur = c;
  }
  // The pending string is flushed before the end code, so the input is never empty of a final
  // code.
  bits.Put(cur, width);
  bits.Put(kEnd, width);
  bits.Finish();
}

}  // namespace

// ---- TIFF: only the sample format of the first image decides between Qt and OpenCV.

bool TiffHasFloatSamples(const TBytes& b) {
  if (b.size() < 8) return false;
  // Any first byte other than 'I' is read as big-endian; a wrong 'M' is caught by the 42 check.
  const bool le = b[0] == 'I';
  // Reads past the end give 0 rather than failing, so a truncated directory just ends the search
  // without a match.
  auto u16 = [&](std::size_t o) -> unsigned {
    if (o + 2 > b.size()) return 0;
    return le ? b[o] | (b[o + 1] << 8) : (b[o] << 8) | b[o + 1];
  };
  auto u32 = [&](std::size_t o) -> std::uint32_t {
    if (o + 4 > b.size()) return 0;
    return le ? std::uint32_t(b[o]) | (std::uint32_t(b[o + 1]) << 8) |
                    (std::uint32_t(b[o + 2]) << 16) | (std::uint32_t(b[o + 3]) << 24)
              : BE32(&b[o]);
  };
  if (u16(2) != 42) return false;
  // Only the first image file directory is examined. An offset beyond the file gives an entry
  // count of 0.
  const std::size_t ifd = u32(4);
  const unsigned n = u16(ifd);
  for (unsigned i = 0; i < n; ++i) {
    const std::size_t e = ifd + 2 + 12 * std::size_t(i);
    // A SHORT value with a count of 1 sits in the first two bytes of the 12-byte entry's value
    // field, at +8, in either byte order. Only the first SampleFormat entry decides.
    if (u16(e) == 339) return u16(e + 8) == 3;  // SampleFormat: 3 = IEEE float
  }
  return false;
}

// ---- JPEG 2000 headers: the image header box of a JP2 file, the SIZ marker of a code stream.

bool Jpeg2000Size(const TBytes& b, int& w, int& h) {
  if (b.size() < 16) return false;
  // A bare code stream begins with SOC (FF 4F) and then SIZ (FF 51). After the SIZ length and
  // capabilities, the image extent is at 8 and 12 and the image offset at 16 and 20.
  if (b[0] == 0xFF && b[1] == 0x4F && b[2] == 0xFF && b[3] == 0x51 && b.size() >= 24) {
    const std::uint32_t xs = BE32(&b[8]), ys = BE32(&b[12]), xo = BE32(&b[16]), yo = BE32(&b[20]);
    // The image area is the extent minus the offset, e.g. Xsiz 1100 with XOsiz 100 gives a width
    // of 1000.
    w = int(xs - xo);
    h = int(ys - yo);
    return w > 0 && h > 0;
  }
  // A JP2 file is searched byte by byte for the image header box type; its height comes before its
  // width.
  for (std::size_t i = 0; i + 16 <= b.size(); ++i) {
    if (std::memcmp(&b[i], "ihdr", 4) == 0) {
      h = int(BE32(&b[i + 4]));
      w = int(BE32(&b[i + 8]));
      return w > 0 && h > 0;
    }
  }
  return false;
}

// ---- JPEG: the SOFn marker, after the application and table segments before it.

bool JpegSize(const TBytes& b, int& w, int& h) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    // Every segment must start on a marker byte; anything else is treated as not JPEG.
    if (b[i] != 0xFF) return false;
    const unsigned char m = b[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a segment
      i += 2;
      continue;
    }
    if (m == 0xD9 || m == 0xDA) return false;  // the end, or the scan, before any frame
    // The segment length counts its own two bytes but not the marker, so the next marker is at i +
    // 2 + len.
    const std::size_t len = std::size_t(b[i + 2]) << 8 | b[i + 3];
    if (len < 2) return false;
    // The SOF0..SOF15 range, minus DHT (C4), JPG (C8) and DAC (CC), which share the range but are
    // not frame headers.
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      // The frame header is FF Cn, then the length, then precision at +4, height at +5..6 and
      // width at +7..8. A height of 0 is refused.
      if (len < 7 || i + 9 > b.size()) return false;
      h = int(b[i + 5]) << 8 | b[i + 6];
      w = int(b[i + 7]) << 8 | b[i + 8];
      return w > 0 && h > 0;
    }
    i += 2 + len;
  }
  return false;
}

bool ExtractCodeStream(const std::vector<unsigned char>& jp2, std::vector<unsigned char>& cs) {
  std::size_t i = 0;
  while (i + 8 <= jp2.size()) {
    // Each box starts with a 4-byte length and a 4-byte type. A length of 1 means a 64-bit length
    // follows the type.
    std::uint64_t len = BE32(&jp2[i]);
    std::size_t head = 8;
    // If 1 is given but no 8 more bytes exist, len stays 1 with an 8-byte header and is refused as
    // shorter than its header below.
    if (len == 1 && i + 16 <= jp2.size()) {
      len = (std::uint64_t(BE32(&jp2[i + 8])) << 32) | BE32(&jp2[i + 12]);
      head = 16;
    }
    // A length of 0 means the box runs to the end of the file.
    if (len == 0) len = jp2.size() - i;
    // Compared as a remainder: i + len can wrap for a 64-bit box length.
    if (len > jp2.size() - i) return false;
    // A box shorter than its own header (a 64-bit length cut short, or below 16) is damage.
    if (len < head) return false;
    // The first top-level code stream box wins. The payload after its header (8 or 16 bytes) is
    // the code stream; superboxes are stepped over, not entered.
    if (std::memcmp(&jp2[i + 4], "jp2c", 4) == 0) {
      cs.assign(jp2.begin() + std::ptrdiff_t(i + head), jp2.begin() + std::ptrdiff_t(i + len));
      return true;
    }
    i += len;
  }
  return false;
}

// ---- PaintBrush, read and written by us: run-length rows, 1-bit, 4-plane EGA, 8-bit
// with a 256-colour palette at the end, or 24-bit as three planes.

bool PcxSize(const std::vector<unsigned char>& b, int& w, int& h) {
  // Byte 0 must be the maker byte 0x0A and byte 2 must be 1, the run-length encoding.
  if (b.size() < 128 || b[0] != 0x0A || b[2] != 1) return false;
  const int x0 = b[4] | (b[5] << 8), y0 = b[6] | (b[7] << 8), x1 = b[8] | (b[9] << 8),
            y1 = b[10] | (b[11] << 8);
  // The window bounds are inclusive, so Xmin 0 and Xmax 639 give a width of 640.
  w = x1 - x0 + 1;
  h = y1 - y0 + 1;
  return w > 0 && h > 0;
}

bool DecodePcx(const TBytes& b, TIEBitmap& bmp, const char*& why) {
  const auto bad = [&](const char* reason) {
    why = reason;
    return false;
  };
  int w = 0, h = 0;
  if (!PcxSize(b, w, h)) return bad("not a PaintBrush file");
  // Bits per pixel per plane, the plane count, and the bytes of each plane line, all as the header
  // gives them.
  const int bits = b[3], planes = b[65], bpl = b[66] | (b[67] << 8);
  // An EGA file keeps bit pl of each pixel's index in plane pl. A fourth 8-bit plane in an RGB
  // file is read but not used.
  const bool mono = bits == 1 && planes == 1, ega = bits == 1 && planes >= 2 && planes <= 4;
  const bool pal8 = bits == 8 && planes == 1, rgb = bits == 8 && (planes == 3 || planes == 4);
  if (!mono && !ega && !pal8 && !rgb) return bad("unsupported PaintBrush pixel layout");
  // Every plane line must hold a full row of pixels, or the row copies below would read past it.
  if (bpl * 8 < w * bits) return bad("damaged PaintBrush header");
  const std::size_t lineBytes = std::size_t(bpl) * planes;
  // Each encoded byte gives at most 63 decoded ones.
  if (lineBytes * h > (b.size() - 128) * 63) return bad("the pixel data is cut short");
  std::vector<unsigned char> data(lineBytes * h);
  std::size_t pos = 128, out = 0;
  while (out < data.size()) {
    if (pos >= b.size()) return bad("the pixel data is cut short");
    unsigned char c = b[pos++];
    std::size_t count = 1;
    // A byte with both top bits set is a count in its low six bits, and the next byte is the
    // value. A count of 0 consumes the value and writes nothing.
    if ((c & 0xC0) == 0xC0) {
      count = c & 0x3F;
      if (pos >= b.size()) return bad("the pixel data is cut short");
      c = b[pos++];
    }
    // Runs may cross line ends, as the data is decoded as one stream, but a run past the image end
    // is cut off.
    count = std::min(count, data.size() - out);
    std::fill_n(data.begin() + std::ptrdiff_t(out), count, c);
    out += count;
  }
  std::vector<TIERGB> pal(256);
  // The header's 16-entry palette is copied first; for EGA it is the palette used, with entries
  // 16..255 left black.
  for (int i = 0; i < 16; ++i) pal[i] = {b[16 + 3 * i], b[17 + 3 * i], b[18 + 3 * i]};
  if (pal8) {
    // The 256-colour palette is the 768 bytes after a 0x0C marker, counted from the end of the
    // file. Without the marker, indices are taken as grey levels.
    if (b.size() >= 769 && b[b.size() - 769] == 0x0C)
      for (int i = 0; i < 256; ++i)
        pal[i] = {b[b.size() - 768 + 3 * i], b[b.size() - 767 + 3 * i], b[b.size() - 766 + 3 * i]};
    else
      for (int i = 0; i < 256; ++i) pal[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  }
  // An 8-bit palette that is exactly the grey ramp becomes ie8g instead of ie8p. EGA is never
  // tested and always stays ie8p.
  bool greyRamp = pal8;
  for (int i = 0; greyRamp && i < 256; ++i)
    greyRamp = pal[i] == TIERGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  const TIEPixelFormat pf = mono       ? TIEPixelFormat::ie1g
                            : rgb      ? TIEPixelFormat::ie24RGB
                            : greyRamp ? TIEPixelFormat::ie8g
                                       : TIEPixelFormat::ie8p;
  TIEBitmap img(w, h, pf);
  if (pf == TIEPixelFormat::ie8p) img.SetPalette(pal);
  for (int y = 0; y < h; ++y) {
    const unsigned char* line = &data[lineBytes * y];
    std::uint8_t* row = img.WritableScanLine(y);
    if (mono) {
      // Monochrome rows are copied bit for bit: a set bit is white in ie1g, as entry 1 is in the
      // files the encoder writes.
      std::memcpy(row, line, std::size_t((w + 7) / 8));
    } else if (ega) {
      for (int x = 0; x < w; ++x) {
        int v = 0;
        for (int pl = 0; pl < planes; ++pl)
          v |= ((line[pl * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << pl;
        row[x] = std::uint8_t(v);
      }
    } else if (pal8) {
      std::memcpy(row, line, std::size_t(w));
    } else {
      for (int x = 0; x < w; ++x)
        row[3 * x] = line[x], row[3 * x + 1] = line[bpl + x], row[3 * x + 2] = line[2 * bpl + x];
    }
  }
  bmp = std::move(img);
  return true;
}

namespace {

// Runs are at most 63 bytes and never pass n, so one call encodes one plane group of a row.
void PcxEncodeLine(const unsigned char* p, std::size_t n, std::vector<unsigned char>& out) {
  for (std::size_t i = 0; i < n;) {
    std::size_t run = 1;
    while (i + run < n && run < 63 && p[i + run] == p[i]) ++run;
    // A single byte with both top bits set must be written as a run of 1. For example, 0xC5 alone
    // becomes C1 C5; otherwise the decoder would read it as a count.
    if (run > 1 || (p[i] & 0xC0) == 0xC0) out.push_back(std::uint8_t(0xC0 | run));
    out.push_back(p[i]);
    i += run;
  }
}

}  // namespace

bool EncodePcx(const TIEBitmap& bmp, TBytes& out, std::string& error) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w > 65535 || h > 65535) {
    error = "Image too large for a PaintBrush file";
    return false;
  }
  const TIEPixelFormat pf = bmp.PixelFormat();
  const bool mono = pf == TIEPixelFormat::ie1g;
  const bool pal8 = pf == TIEPixelFormat::ie8p || pf == TIEPixelFormat::ie8g;
  // ie8g is written as a palette image with a grey ramp. ie16g, ie32f and ie24RGB go through
  // PixelRGB as three 8-bit planes.
  const int bits = mono ? 1 : 8, planes = mono || pal8 ? 1 : 3;
  // For example, an 8-bit width of 5 gives 6 bytes, and a 1-bit width of 17 needs 3 bytes and is
  // stored in 4.
  const int bpl = ((mono ? (w + 7) / 8 : w) + 1) / 2 * 2;  // even, as the format wants
  out.assign(128, 0);
  // Version 5, run-length encoded, then bits per plane. Xmin and Ymin stay 0, so the stored maxima
  // are w - 1 and h - 1.
  out[0] = 0x0A, out[1] = 5, out[2] = 1, out[3] = std::uint8_t(bits);
  out[8] = std::uint8_t((w - 1) & 255), out[9] = std::uint8_t((w - 1) >> 8);
  out[10] = std::uint8_t((h - 1) & 255), out[11] = std::uint8_t((h - 1) >> 8);
  // 72 dpi in the low bytes of the horizontal and vertical resolution fields.
  out[12] = 72, out[14] = 72;
  if (mono) out[16 + 3] = out[16 + 4] = out[16 + 5] = 255;  // entry 1 white
  out[65] = std::uint8_t(planes);
  out[66] = std::uint8_t(bpl & 255), out[67] = std::uint8_t(bpl >> 8);
  // Palette info 1, colour or black and white.
  out[68] = 1;
  std::vector<unsigned char> line(std::size_t(bpl) * planes);
  for (int y = 0; y < h; ++y) {
    // Zeroing keeps the padding bytes after each plane's pixels at 0.
    std::fill(line.begin(), line.end(), 0);
    const std::uint8_t* row = bmp.ScanLine(y);
    if (mono) {
      std::memcpy(line.data(), row, std::size_t((w + 7) / 8));
    } else if (pal8) {
      std::memcpy(line.data(), row, std::size_t(w));
    } else {
      for (int x = 0; x < w; ++x) {
        const TIERGB c = bmp.PixelRGB(x, y);
        line[x] = c.r, line[bpl + x] = c.g, line[2 * bpl + x] = c.b;
      }
    }
    PcxEncodeLine(line.data(), line.size(), out);
  }
  if (pal8) {
    // The 0x0C marker and 768 bytes that DecodePcx looks for at the end of the file.
    out.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
      const TIERGB c = pf == TIEPixelFormat::ie8p
                           ? bmp.Palette()[i]
                           : TIERGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
      out.insert(out.end(), {c.r, c.g, c.b});
    }
  }
  return true;
}

// ---- GIF, written by us: one image of at most 256 colours, LZW-compressed.

void EncodeGif(int w, int h, const std::vector<TIERGB>& pal, const std::vector<std::uint8_t>& px,
               TBytes& out) {
  // The logical screen is w by h, and the one image covers it from 0,0.
  out = {'G', 'I', 'F', '8', '9', 'a'};
  const auto u16 = [&out](int v) {
    out.insert(out.end(), {std::uint8_t(v & 255), std::uint8_t(v >> 8)});
  };
  u16(w);
  u16(h);
  // Flag 0xF7 announces a global table of 2^(7+1) = 256 entries, so pal must hold exactly 256
  // colours. Background index and aspect are 0.
  out.insert(out.end(), {0xF7, 0, 0});  // global table of 256 entries
  for (const TIERGB& c : pal) out.insert(out.end(), {c.r, c.g, c.b});
  out.push_back(',');
  u16(0);
  u16(0);
  u16(w);
  u16(h);
  // No local table, not interlaced.
  out.push_back(0);
  // px holds one index per pixel, w * h of them, and must not be empty.
  out.push_back(8);  // LZW minimum code size
  GifCompress(px, out);
  out.push_back(';');
}

// ---- Targa, written by us: uncompressed, bottom-up rows.

bool EncodeTarga(const TIEBitmap& bmp, TBytes& out, std::string& error) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w > 65535 || h > 65535) {
    error = "Image too large for a Targa file";
    return false;
  }
  const bool palette = bmp.PixelFormat() == TIEPixelFormat::ie8p;
  const bool grey =
      bmp.PixelFormat() == TIEPixelFormat::ie8g || bmp.PixelFormat() == TIEPixelFormat::ie1g ||
      bmp.PixelFormat() == TIEPixelFormat::ie16g || bmp.PixelFormat() == TIEPixelFormat::ie32f;
  out.assign(18, 0);
  // Type 1 is colour-mapped, 3 grey and 2 true colour, all uncompressed.
  out[1] = palette ? 1 : 0;
  out[2] = palette ? 1 : grey ? 3 : 2;
  if (palette) {
    out[5] = 0;
    // The colour map starts at index 0 and has 0x0100 = 256 entries of 24 bits, written below in
    // blue, green, red order.
    out[6] = 1;  // 256 entries
    out[7] = 24;
  }
  out[12] = std::uint8_t(w & 255);
  out[13] = std::uint8_t(w >> 8);
  out[14] = std::uint8_t(h & 255);
  out[15] = std::uint8_t(h >> 8);
  out[16] = palette || grey ? 8 : 24;
  // Descriptor bit 5 makes the rows top-down, so row 0 of the bitmap is written first.
  out[17] = 0x20;  // top-left origin
  if (palette)
    for (const TIERGB& c : bmp.Palette()) out.insert(out.end(), {c.b, c.g, c.r});
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (palette) {
        out.push_back(row[x]);
      } else {
        const TIERGB c = bmp.PixelRGB(x, y);
        // Grey formats give r = g = b, so one byte per pixel carries the grey value.
        if (grey)
          out.push_back(c.r);
        else
          out.insert(out.end(), {c.b, c.g, c.r});
      }
    }
  }
  // The version 2 footer (no extension or developer area), which some readers insist on.
  static const char footer[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
  // 8 zero bytes for the offsets, 17 characters and the terminator make the 26-byte footer.
  out.insert(out.end(), footer, footer + sizeof footer);  // with its closing zero
  return true;
}

bool DecodeTarga(const TBytes& b, TIEBitmap& bmp, const char*& why) {
  const auto bad = [&](const char* reason) {
    why = reason;
    return false;
  };
  if (b.size() < 18) return bad("the file is too short for a Targa header");
  const int idLen = b[0], cmapType = b[1], type = b[2];
  const int cmapFirst = b[3] | (b[4] << 8), cmapLen = b[5] | (b[6] << 8), cmapBits = b[7];
  const int w = b[12] | (b[13] << 8), h = b[14] | (b[15] << 8), bits = b[16], desc = b[17];
  // The low three bits give the base type (1 colour-mapped, 2 true colour, 3 grey), and bit 3
  // marks run-length encoding.
  const int base = type & 7;
  if (base < 1 || base > 3 || w == 0 || h == 0) return bad("unsupported Targa image type");
  if ((base == 1 && bits != 8) || (base == 3 && bits != 8) ||
      (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32))
    return bad("unsupported Targa pixel depth");
  // The image ID is skipped. The colour map that follows is read only when the map type is 1,
  // whatever the image type.
  std::size_t pos = 18 + std::size_t(idLen);
  std::vector<TIERGB> pal(256);
  if (cmapType == 1) {
    const int eb = (cmapBits + 7) / 8;
    for (int i = 0; i < cmapLen; ++i, pos += eb) {
      if (pos + eb > b.size()) return bad("the colour map is cut short");
      const int idx = cmapFirst + i;
      // Entries outside 0..255 and entries below 24 bits are skipped but still consumed. A 32-bit
      // entry's alpha byte is ignored.
      if (idx < 0 || idx > 255 || eb < 3) continue;
      pal[idx] = {b[pos + 2], b[pos + 1], b[pos]};
    }
  }
  const int bpp = (bits + 7) / 8;
  const std::size_t n = std::size_t(w) * h;
  // A damaged header must not make us reserve more than the file can hold.
  const std::size_t avail = b.size() > pos ? b.size() - pos : 0;
  // Every packet costs at least two bytes and yields at most 128 pixels, so this is a loose bound
  // for encoded data. Raw data must fit exactly.
  if ((type & 8) ? n * bpp > avail / 2 * 128 * std::size_t(bpp) + 128 * bpp : n * bpp > avail)
    return bad("the pixel data is cut short");
  std::vector<unsigned char> px(n * bpp);
  if (type & 8) {
    std::size_t i = 0;
    while (i < n) {
      if (pos >= b.size()) return bad("the pixel data is cut short");
      const int head = b[pos++];
      // The low 7 bits of a packet header hold the pixel count minus 1, so one packet gives 1 to
      // 128 pixels. Packets may cross rows.
      const std::size_t count = std::size_t(head & 127) + 1;
      if (i + count > n) return bad("a run passes the end of the image");
      // A run packet repeats one pixel count times; a raw packet carries count pixels.
      if (head & 128) {
        if (pos + bpp > b.size()) return bad("the pixel data is cut short");
        for (std::size_t k = 0; k < count; ++k) std::memcpy(&px[(i + k) * bpp], &b[pos], bpp);
        pos += bpp;
      } else {
        if (pos + count * bpp > b.size()) return bad("the pixel data is cut short");
        std::memcpy(&px[i * bpp], &b[pos], count * bpp);
        pos += count * bpp;
      }
      i += count;
    }
  } else {
    if (pos + px.size() > b.size()) return bad("the pixel data is cut short");
    std::memcpy(px.data(), &b[pos], px.size());
  }
  const TIEPixelFormat pf = base == 1   ? TIEPixelFormat::ie8p
                            : base == 3 ? TIEPixelFormat::ie8g
                                        : TIEPixelFormat::ie24RGB;
  TIEBitmap out(w, h, pf);
  if (pf == TIEPixelFormat::ie8p) out.SetPalette(pal);
  // Without bit 5 the file is bottom-up, so output row y is taken from stored row h - 1 - y.
  const bool topDown = desc & 0x20, rightLeft = desc & 0x10;
  for (int y = 0; y < h; ++y) {
    const int sy = topDown ? y : h - 1 - y;
    std::uint8_t* row = out.WritableScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int sx = rightLeft ? w - 1 - x : x;
      const unsigned char* p = &px[(std::size_t(sy) * w + sx) * bpp];
      if (pf != TIEPixelFormat::ie24RGB) {
        row[x] = p[0];
      } else if (bpp >= 3) {
        // Stored blue, green, red (and alpha) are reversed to red, green, blue, and alpha is
        // dropped.
        row[3 * x] = p[2], row[3 * x + 1] = p[1], row[3 * x + 2] = p[0];
      } else {
        // A 15- or 16-bit pixel is a little-endian word with 5 bits of red (bits 10..14), green
        // and blue. Each is scaled by 255/31, e.g. 16 becomes 131; the top bit is ignored.
        const int v = p[0] | (p[1] << 8);
        row[3 * x] = std::uint8_t(((v >> 10) & 31) * 255 / 31);
        row[3 * x + 1] = std::uint8_t(((v >> 5) & 31) * 255 / 31);
        row[3 * x + 2] = std::uint8_t((v & 31) * 255 / 31);
      }
    }
  }
  bmp = std::move(out);
  return true;
}

bool NetpbmIsDeep(const TBytes& b) {
  // Only grey Netpbm (ASCII P2 or binary P5) can be deep.
  if (b.size() < 3 || b[0] != 'P' || (b[1] != '2' && b[1] != '5')) return false;
  std::size_t i = 2;
  long vals[3] = {0, 0, 0};
  // Reads width, height and maxval, skipping spaces and comments that run from '#' to the end of
  // the line. Any other character stops the parse, and the fields not yet read stay 0.
  for (long& v : vals) {
    while (i < b.size()) {
      if (b[i] == '#')
        while (i < b.size() && b[i] != '\n') ++i;
      else if (std::isspace(b[i]))
        ++i;
      else
        break;
    }
    // A long run of digits stops growing the value once it is past any sample depth.
    for (; i < b.size() && std::isdigit(b[i]); ++i)
      if (v <= 65535) v = v * 10 + (b[i] - '0');
  }
  // A maxval above 255 means two bytes per sample.
  return vals[2] > 255;
}

bool TargaSize(const TBytes& b, int& w, int& h) {
  if (b.size() < 18) return false;
  // Width and height are the little-endian words at 12 and 14; the image type is not checked.
  w = b[12] | (b[13] << 8);
  h = b[14] | (b[15] << 8);
  return w > 0 && h > 0;
}
