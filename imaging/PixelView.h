/*
 * Builds a TPixelView over a TIEBitmap for the outline code: it maps the pixel format, stores one
 * row pointer per scan line and copies the palette as r, g, b triples. Because the rows are the
 * bitmap's own, the view must not outlive the bitmap or any reallocation of it.
 */
#pragma once
// The outline tracer's and the profile's view of the image component's bitmap: the same rows,
// nothing copied.

#include "imaging/IEBitmap.h"
#include "outline/core/ThresholdGrid.h"

inline TPixelView PixelViewOf(const TIEBitmap& bmp) {
  TPixelView v;
  switch (bmp.PixelFormat()) {
    case TIEPixelFormat::ie1g:
      v.Format = TPixelFormat::ie1g;
      break;
    case TIEPixelFormat::ie8p:
      v.Format = TPixelFormat::ie8p;
      break;
    case TIEPixelFormat::ie8g:
      v.Format = TPixelFormat::ie8g;
      break;
    case TIEPixelFormat::ie16g:
      v.Format = TPixelFormat::ie16g;
      break;
    case TIEPixelFormat::ie24RGB:
      v.Format = TPixelFormat::ie24RGB;
      break;
    case TIEPixelFormat::ie32f:
      v.Format = TPixelFormat::ie32f;
      break;
    case TIEPixelFormat::ieNone:
      // An empty bitmap has no counterpart format and is shown as ieOther.
      v.Format = TPixelFormat::ieOther;
      break;
  }
  v.Width = bmp.Width();
  v.Height = bmp.Height();
  v.Rows.resize(static_cast<std::size_t>(v.Height));
  for (int y = 0; y < v.Height; ++y) v.Rows[static_cast<std::size_t>(y)] = bmp.ScanLine(y);
  for (const TIERGB& c : bmp.Palette()) v.Palette.push_back({c.r, c.g, c.b});
  return v;
}
