/*
 * A Qt scroll-area widget that shows a TIEBitmap at any zoom and draws a vector layer and a
 * marching-ants selection over it. Mouse presses, moves and releases drive one drag state, FDrag,
 * that places lines and angles, moves and resizes objects, and draws, moves or sizes the
 * selection. Coordinates pass through FMaths between screen and bitmap. When zoomed out, the
 * bitmap is shown from cached levels of averaged 2^k blocks. FProc reports edits to ImageChanged,
 * which rebuilds only the changed part of each cached level unless the size changed or the whole
 * image did. Objects can be painted into the bitmap itself, for good or only for a copy.
 */
#include "imaging/ImageView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <thread>

#include "imaging/ImageFiles.h"
#include "imaging/QtBitmap.h"

namespace {

bool IsPointKind(TIEVObjectKind k) {
  return k == TIEVObjectKind::iekPOLYLINE || k == TIEVObjectKind::iekANGLE;
}
bool IsLineKind(TIEVObjectKind k) {
  return k == TIEVObjectKind::iekLINE || k == TIEVObjectKind::iekLINELABEL;
}

// Sums of the samples of each block along one source row: channels per pixel c (3 for RGB,
// 1 for grey), into sums[3 * block] (grey goes to all three).
template <int C>
void AddRowBlocks(const std::uint8_t* row, int x0, int x1, int k, int firstBlock,
                  std::uint64_t* sums) {
  // Each inner run stops at the next multiple of 2^k, so one run is one block. Example: k = 2, x0
  // = 4, x1 = 10 gives runs [4, 8) into block 1 and [8, 10) into block 2.
  const int s = 1 << k;
  for (int bx = x0; bx < x1;) {
    const int end = std::min(x1, (bx / s + 1) * s);
    std::uint32_t a = 0, b = 0, c = 0;
    for (const std::uint8_t* p = row + C * bx; bx < end; ++bx, p += C) {
      a += p[0];
      if constexpr (C == 3) b += p[1], c += p[2];
    }
    // end - 1 is the run's last pixel, and its block, taken relative to firstBlock, selects the
    // sum slot.
    std::uint64_t* t = &sums[3 * static_cast<std::size_t>(((end - 1) >> k) - firstBlock)];
    t[0] += a;
    t[1] += C == 3 ? b : a;
    t[2] += C == 3 ? c : a;
  }
}

// Averages 2^k x 2^k blocks of the bitmap into the level rows [y0, y1) of d (level pixels).
// dest: the level's first row, stride bytes apart.
void BuildLevelRows(const TIEBitmap& bmp, int k, uchar* dest, qsizetype stride, const TIERect& d,
                    int y0, int y1) {
  const int s = 1 << k;
  const int w = bmp.Width(), h = bmp.Height();
  // Source columns of the level region. The right edge is clipped to the bitmap width.
  const int x0 = d.Left * s, x1 = std::min(w, d.Right * s);
  const TIEPixelFormat f = bmp.PixelFormat();
  std::vector<quint32> row(static_cast<std::size_t>(std::max(0, x1 - x0)));
  // 64-bit sums cannot overflow for any block size k allows.
  std::vector<std::uint64_t> sums(3 * static_cast<std::size_t>(d.Width()));
  for (int dy = y0; dy < y1; ++dy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int sy0 = dy * s, sy1 = std::min(h, sy0 + s);
    for (int sy = sy0; sy < sy1; ++sy) {
      // The common photo formats are summed from their own bytes; the rest through RGB32.
      if (f == TIEPixelFormat::ie24RGB) {
        AddRowBlocks<3>(bmp.ScanLine(sy), x0, x1, k, d.Left, sums.data());
        continue;
      }
      if (f == TIEPixelFormat::ie8g) {
        AddRowBlocks<1>(bmp.ScanLine(sy), x0, x1, k, d.Left, sums.data());
        continue;
      }
      // Other formats go through a conversion of the row to 0xAARRGGBB.
      RowToRGB32(bmp, sy, x0, x1, row.data());
      for (int x = x0; x < x1; ++x) {
        const quint32 c = row[static_cast<std::size_t>(x - x0)];
        std::uint64_t* t = &sums[3 * static_cast<std::size_t>((x >> k) - d.Left)];
        t[0] += (c >> 16) & 255, t[1] += (c >> 8) & 255, t[2] += c & 255;
      }
    }
    auto* out = reinterpret_cast<quint32*>(dest + dy * stride);
    for (int dx = d.Left; dx < d.Right; ++dx) {
      // Edge blocks are averaged over the pixels they really cover. Example: w = 10, k = 2 gives
      // dx = 2 a width of 10 - 8 = 2, so n = 2 * rows.
      const int cw = std::min(w, (dx + 1) * s) - dx * s;
      const std::uint64_t n =
          std::uint64_t(std::max(1, cw)) * std::uint64_t(std::max(1, sy1 - sy0));
      const std::uint64_t* t = &sums[3 * static_cast<std::size_t>(dx - d.Left)];
      // Opaque RGB32. Columns are indexed by absolute dx, because dest points at the level's first
      // row, not at d.
      out[dx] = 0xFF000000u | quint32(t[0] / n) << 16 | quint32(t[1] / n) << 8 | quint32(t[2] / n);
    }
  }
}

// As above for all rows of d; a large region is shared with a second thread.
void BuildLevelRegion(const TIEBitmap& bmp, int k, QImage& dest, const TIERect& d) {
  // Rows are written through one pointer taken here: QImage's own accessors may detach.
  uchar* bits = dest.bits();
  const qsizetype stride = dest.bytesPerLine();
  // Source pixels the region stands for: level area times 4^k.
  const long long source = static_cast<long long>(d.Width()) * d.Height() << (2 * k);
  // Under about four million source pixels, or a single row, everything runs on this thread.
  if (source < (4 << 20) || d.Height() < 2) {
    BuildLevelRows(bmp, k, bits, stride, d, d.Top, d.Bottom);
    return;
  }
  const int mid = d.Top + d.Height() / 2;
  // The two halves write disjoint rows through the same pointer, and both only read the bitmap.
  std::thread other([&] { BuildLevelRows(bmp, k, bits, stride, d, mid, d.Bottom); });
  BuildLevelRows(bmp, k, bits, stride, d, d.Top, mid);
  other.join();
}

}  // namespace

TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent) {
  // Tracking reports moves with no button pressed, which the hover search in mouseMoveEvent needs.
  viewport()->setMouseTracking(true);
  // PaintView fills every pixel of the area it paints, so Qt need not clear the viewport first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FLayer.SetOnChange([this] { viewport()->update(); });
  FProc.SetOnChange([this](const TIERect& r) { ImageChanged(r); });
  FAnts.setInterval(150);
  connect(&FAnts, &QTimer::timeout, this, [this] {
    // The phase runs 0 to 7, one full period of the 4-on, 4-off dash, so the ants cycle with no
    // jump.
    FAntsPhase = (FAntsPhase + 1) % 8;
    if (FSelected) viewport()->update();
  });
  // FMaths starts with the viewport's current size.
  FMaths.SetClientSize(viewport()->width(), viewport()->height());
}

TImageView::~TImageView() = default;

void TImageView::DropCaches() {
  FLevels.clear();
}

void TImageView::ImageChanged() {
  if (!FBitmap.IsEmpty()) {
    // Loading or editing a real image ends the blank state of SetBlankSize.
    FBlank = false;
    FMaths.SetBitmapSize(FBitmap.Width(), FBitmap.Height());
  }
  DropCaches();
  SyncScrollBars();
  viewport()->update();
}

void TImageView::ImageChanged(const TIERect& r) {
  const bool whole =
      r.Left <= 0 && r.Top <= 0 && r.Right >= FBitmap.Width() && r.Bottom >= FBitmap.Height();
  // Whole-image and resizing changes rebuild everything. Smaller ones rebuild only the changed
  // part of each cached level.
  if (whole || FBitmap.Width() != FMaths.BitmapWidth() ||
      FBitmap.Height() != FMaths.BitmapHeight()) {
    ImageChanged();
    return;
  }
  RefreshLevels(r);
  viewport()->update();
}

bool TImageView::LoadFromFile(const std::string& path, std::string& error) {
  // Loads into a local bitmap, so a failed load leaves the shown image untouched.
  TIEBitmap b;
  if (!LoadImageFile(path, b, error)) return false;
  FBitmap = std::move(b);
  ImageChanged();
  return true;
}

void TImageView::Clear() {
  SetBlankSize(0, 0);
}

void TImageView::SetBlankSize(int width, int height) {
  // The bitmap is emptied, but FMaths keeps the given size, so zoom, scrolling and selection work
  // on a blank canvas.
  FBitmap.Clear();
  FBlank = true;
  FMaths.SetBitmapSize(width, height);
  Deselect();
  DropCaches();
  SyncScrollBars();
  viewport()->update();
}

void TImageView::SetZoom(double percent) {
  FMaths.SetZoom(percent);
  ViewChanged();
}

void TImageView::Fit() {
  const double z = FMaths.FitZoom();
  // Nothing changes when FMaths finds no zoom to fit.
  if (z > 0) SetZoom(z);
}

void TImageView::SetViewXY(int x, int y) {
  FMaths.SetViewXY(x, y);
  ViewChanged();
}

void TImageView::ViewChanged() {
  SyncScrollBars();
  viewport()->update();
  emit ViewChange();
}

void TImageView::SyncScrollBars() {
  // Setting the ranges and values makes Qt call scrollContentsBy. The flag stops that call from
  // feeding back into FMaths.
  FSyncing = true;
  horizontalScrollBar()->setRange(0, FMaths.ScrollMaxX());
  horizontalScrollBar()->setPageStep(std::max(1, FMaths.ClientWidth()));
  horizontalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setValue(FMaths.ViewX());
  verticalScrollBar()->setRange(0, FMaths.ScrollMaxY());
  verticalScrollBar()->setPageStep(std::max(1, FMaths.ClientHeight()));
  verticalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setValue(FMaths.ViewY());
  FSyncing = false;
  // Showing or hiding a scroll bar changes the viewport.
  if (viewport()->width() != FMaths.ClientWidth() ||
      viewport()->height() != FMaths.ClientHeight()) {
    FMaths.SetClientSize(viewport()->width(), viewport()->height());
  }
}

void TImageView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  FMaths.SetClientSize(viewport()->width(), viewport()->height());
  SyncScrollBars();
}

void TImageView::scrollContentsBy(int, int) {
  // Only moves made by the user through the bars are applied. Moves made while syncing are
  // ignored.
  if (FSyncing) return;
  FMaths.SetViewXY(horizontalScrollBar()->value(), verticalScrollBar()->value());
  viewport()->update();
  emit ViewChange();
}

void TImageView::SetMouseInteractVt(TIEMouseInteractVt v) {
  // Switching putting off ends what it had started.
  if (!(v & miPutAngle) && FAngleStage > 0) FAngleStage = 0, FAngleObj = -1;
  FInteractVt = v;
}

void TImageView::SetMouseInteract(TIEMouseInteract v) {
  FInteract = v;
}

void TImageView::SetSelectionOptions(TIESelectionOptions v) {
  FSelOptions = v;
  // The timer runs only while animation is on, and it repaints only when there is a selection.
  if (v & iesoAnimated)
    FAnts.start();
  else
    FAnts.stop();
  viewport()->update();
}

void TImageView::Select(int x1, int y1, int x2, int y2) {
  // Corners are taken in either order and clipped to the bitmap. Example: (50, 30, 10, -5) gives
  // {10, 0, 50, 30}.
  FSel = {std::max(0, std::min(x1, x2)), std::max(0, std::min(y1, y2)),
          std::min(FMaths.BitmapWidth(), std::max(x1, x2)),
          std::min(FMaths.BitmapHeight(), std::max(y1, y2))};
  FSelected = !FSel.IsEmpty();
  // A selection that clips to nothing is stored as the empty rectangle.
  if (!FSelected) FSel = {};
  viewport()->update();
}

void TImageView::Deselect() {
  const bool was = FSelected;
  FSelected = false;
  FSel = {};
  // Object drags are left alone. Only selection drags end.
  if (FDrag == TDrag::Select || FDrag == TDrag::MoveSelection || FDrag == TDrag::SizeSelection)
    FDrag = TDrag::None;
  if (was) {
    viewport()->update();
    // Signals only when a selection actually went away.
    emit SelectionChange();
  }
}

void TImageView::CancelInteracts() {
  // A line being placed is removed when it still has no size, as it is on release.
  if (FDrag == TDrag::PutLine && FDragObj >= 0 && FLayer.IsObject(FDragObj)) {
    if (FLayer.ObjWidth(FDragObj) == 0 && FLayer.ObjHeight(FDragObj) == 0)
      FLayer.RemoveObject(FDragObj);
  }
  FDrag = TDrag::None;
  FDragObj = -1;
  FAngleStage = 0;
  FAngleObj = -1;
  viewport()->update();
}

// ---- Drawing.

const QImage& TImageView::Level(int k) {
  // Levels are built on first use and kept until DropCaches. RefreshLevels keeps cached ones
  // current after small edits.
  auto it = FLevels.find(k);
  if (it != FLevels.end()) return it->second;
  const int s = 1 << k;
  // Level size rounds up, so partial blocks at the right and bottom edges get their own pixels.
  const int lw = (FBitmap.Width() + s - 1) / s, lh = (FBitmap.Height() + s - 1) / s;
  QImage img(lw, lh, QImage::Format_RGB32);
  BuildLevelRegion(FBitmap, k, img, {0, 0, lw, lh});
  return FLevels.emplace(k, std::move(img)).first->second;
}

void TImageView::RefreshLevels(const TIERect& r) {
  for (auto& [k, img] : FLevels) {
    const int s = 1 << k;
    // Rounded outward to whole level pixels. Example: r = {5, 5, 9, 9} with k = 2 gives {1, 1, 3,
    // 3}.
    const TIERect d{std::max(0, r.Left / s), std::max(0, r.Top / s),
                    std::min(img.width(), (r.Right + s - 1) / s),
                    std::min(img.height(), (r.Bottom + s - 1) / s)};
    if (!d.IsEmpty()) BuildLevelRegion(FBitmap, k, img, d);
  }
}

void TImageView::DrawChessboard(QPainter& p, const QRect& area) const {
  const int cell = 8;
  p.fillRect(area, QColor(255, 255, 255));
  const QColor dark(204, 204, 204);
  // Cells are aligned to multiples of 8 from the viewport origin, and odd cell rows start one cell
  // further right. Tiles spilling outside the area are clipped to it.
  for (int y = area.top() / cell * cell; y <= area.bottom(); y += cell)
    for (int x = area.left() / cell * cell + ((y / cell) % 2 ? cell : 0); x <= area.right();
         x += 2 * cell)
      p.fillRect(QRect(x, y, cell, cell) & area, dark);
}

void TImageView::PaintView(QPainter& p, const QRect& area) {
  const double z = FMaths.Zoom() / 100.0;
  // The bitmap area under `area`.
  const QRectF bmpArea(
      QPointF(FMaths.XScr2BmpF(area.left()), FMaths.YScr2BmpF(area.top())),
      QPointF(FMaths.XScr2BmpF(area.right() + 1), FMaths.YScr2BmpF(area.bottom() + 1)));
  if (FBitmap.IsEmpty()) {
    DrawChessboard(p, area);
  } else {
    // The dark fill shows wherever the image does not cover the area.
    p.fillRect(area, palette().color(QPalette::Dark));
    const TIERect r{std::max(0, int(std::floor(bmpArea.left()))),
                    std::max(0, int(std::floor(bmpArea.top()))),
                    std::min(FBitmap.Width(), int(std::ceil(bmpArea.right()))),
                    std::min(FBitmap.Height(), int(std::ceil(bmpArea.bottom())))};
    if (!r.IsEmpty()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      int k = 0;
      while (k < 20 && (1 << (k + 1)) * z <= 1.0 + 1e-9) ++k;
      if (k == 0) {
        const QImage img = RenderRegion(FBitmap, r);
        p.drawImage(QRectF(FMaths.XBmp2ScrF(r.Left), FMaths.YBmp2ScrF(r.Top), r.Width() * z,
                           r.Height() * z),
                    img);
      } else {
        const QImage& lev = Level(k);
        const int s = 1 << k;
        // The level rectangle is rounded outward, and the target starts at the level pixel's own
        // bitmap position, so blocks line up with full-size drawing.
        const QRect src(r.Left / s, r.Top / s, (r.Right + s - 1) / s - r.Left / s,
                        (r.Bottom + s - 1) / s - r.Top / s);
        const QRectF dst(FMaths.XBmp2ScrF(src.left() * s), FMaths.YBmp2ScrF(src.top() * s),
                         src.width() * s * z, src.height() * s * z);
        p.drawImage(dst, lev, src);
      }
    }
  }
  TObjectPaintArgs a;
  a.Zoom = z;
  a.Origin = QPointF(FMaths.XBmp2ScrF(0), FMaths.YBmp2ScrF(0));
  a.ClipBmp = bmpArea;
  a.Cache = &FCache;
  a.GripSize = FGripSize;
  a.GripPen = ToQColor(FGripPen);
  a.GripBrush = ToQColor(FGripBrush);
  a.GripBrushClear = FGripBrushStyle == TIEBrushStyle::bsClear;
  // Zoomed far out (a large photo fitted to the window) landmarks must stay visible and their
  // numbers readable; drawing into the bitmap keeps the true sizes.
  a.MinMarkerPixels = kMinMarkerPixels;
  a.MinTextPixels = kMinTextPixels;
  // Objects are clipped to the repainted area. Drawing the selection afterward keeps it above
  // them.
  p.setClipRect(area);
  PaintVectorObjects(p, FLayer, a);
  if (FSelected) {
    const QRectF sr(QPointF(FMaths.XBmp2ScrF(FSel.Left), FMaths.YBmp2ScrF(FSel.Top)),
                    QPointF(FMaths.XBmp2ScrF(FSel.Right), FMaths.YBmp2ScrF(FSel.Bottom)));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1));
    // A white solid line under the black dashes keeps the outline visible on dark and light pixels
    // alike.
    p.drawRect(sr);
    QPen ants(Qt::black, 1, Qt::CustomDashLine);
    ants.setDashPattern({4, 4});
    ants.setDashOffset(FSelOptions & iesoAnimated ? FAntsPhase : 0);
    p.setPen(ants);
    p.drawRect(sr);
  }
}

void TImageView::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  PaintView(p, e->rect());
}

// ---- Mouse.

int TImageView::GripAt(int h, double sx, double sy) const {
  const TIEVObject& o = FLayer.Obj(h);
  const double z = FMaths.Zoom() / 100.0;
  const auto scr = [&](double bx, double by) {
    return QPointF(FMaths.XBmp2ScrF(bx), FMaths.YBmp2ScrF(by));
  };
  std::vector<QPointF> at;
  if (IsLineKind(o.Kind)) {
    // Line and point grips sit on pixel centres, hence the 0.5. Box grips are the corners in the
    // order top-left, top-right, bottom-left, bottom-right, which the Resize drag reads back from
    // the index.
    at = {scr(o.Left + 0.5, o.Top + 0.5), scr(o.Left + o.Width + 0.5, o.Top + o.Height + 0.5)};
  } else if (IsPointKind(o.Kind)) {
    for (const auto& p : o.Points) at.push_back(scr(p.x + 0.5, p.y + 0.5));
  } else {
    const QRectF r = QRectF(scr(o.Left, o.Top), QSizeF(o.Width * z, o.Height * z)).normalized();
    at = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
  }
  // A grip catches the pointer within half its size, and never less than one screen pixel.
  const double reach = std::max(1.0, FGripSize / 2.0);
  for (std::size_t i = 0; i < at.size(); ++i)
    if (std::abs(at[i].x() - sx) <= reach && std::abs(at[i].y() - sy) <= reach)
      return static_cast<int>(i);
  return -1;
}

bool TImageView::SelectObjectAt(int h, bool add) {
  // An object already selected leaves the selection as it is and emits nothing.
  if (FLayer.IsSelObject(h)) return false;
  if (!add) FLayer.UnSelAllObjects();
  FLayer.AddSelObject(h);
  emit SelectObject();
  return true;
}

void TImageView::Press(QMouseEvent* e) {
  const QPointF pos = e->position();
  const double bx = FMaths.XScr2BmpF(pos.x()), by = FMaths.YScr2BmpF(pos.y());
  const TIEPoint ip{int(std::floor(bx)), int(std::floor(by))};
  const double z = FMaths.Zoom() / 100.0;
  // The press position in bitmap units is the origin of every drag offset computed in
  // mouseMoveEvent.
  FStartX = bx, FStartY = by;
  FAppliedX = FAppliedY = 0;
  FDragMoved = false;

  // An angle in progress takes the next presses, whatever else is switched on.
  if (FAngleStage > 0 && FLayer.IsObject(FAngleObj)) {
    const auto pts = FLayer.ObjPolylinePoints(FAngleObj);
    // An angle takes three presses. The first (below) puts all three points at the click, the
    // second fixes the middle point, and the third fixes the end and reports the object.
    if (FAngleStage == 1) {
      FLayer.SetObjAnglePoints(FAngleObj, pts[0], ip, ip);
      FAngleStage = 2;
    } else {
      FLayer.SetObjAnglePoints(FAngleObj, pts[0], pts[1], ip);
      const int h = FAngleObj;
      FAngleStage = 0;
      FAngleObj = -1;
      emit NewObject(h);
    }
    return;
  }
  if (FInteractVt & miPutAngle) {
    const int h = FLayer.AddNewObject(FPutAngleID);
    FLayer.SetObjKind(h, TIEVObjectKind::iekANGLE);
    FLayer.SetObjAnglePoints(h, ip, ip, ip);
    FAngleObj = h;
    FAngleStage = 1;
    return;
  }
  if (FInteractVt & miPutLine) {
    const int h = FLayer.AddNewObject(FPutLineID);
    const TIEVObjectKind k = FLayer.ObjKind(-1);
    // The new line keeps iekLINELABEL when ObjKind(-1) reports it, otherwise it becomes iekLINE.
    FLayer.SetObjKind(h, k == TIEVObjectKind::iekLINELABEL ? k : TIEVObjectKind::iekLINE);
    FLayer.SetObjRect(h, {ip.x, ip.y, ip.x, ip.y});
    FDrag = TDrag::PutLine;
    FDragObj = h;
    return;
  }
  if (FInteractVt & (miObjectSelect | miEditPolyline)) {
    // Grips of selected objects come before the objects themselves.
    for (int i = FLayer.SelObjectsCount() - 1; i >= 0; --i) {
      const int h = FLayer.SelObjects(i);
      const TIEVObject& o = FLayer.Obj(h);
      // Only objects both sizeable and visible offer grips, and none do when the grip size is 0.
      if ((o.Style & (ievsSizeable | ievsVisible)) != (ievsSizeable | ievsVisible) ||
          FGripSize == 0)
        continue;
      const int g = GripAt(h, pos.x(), pos.y());
      if (g < 0) continue;
      FDrag = IsPointKind(o.Kind) ? TDrag::Vertex : TDrag::Resize;
      FDragObj = h;
      FDragIndex = g;
      FDragRect = FLayer.ObjRect(h);
      return;
    }
    const int h = FLayer.FindObjectAt(bx, by, z, FMaxSelectionDistance);
    if ((FInteractVt & miEditPolyline) && h >= 0 &&
        FLayer.ObjKind(h) == TIEVObjectKind::iekPOLYLINE) {
      const int pi = FLayer.FindPolylinePointAt(h, bx, by, z, FMaxSelectionDistance);
      if (pi >= 0) {
        SelectObjectAt(h, e->modifiers() & Qt::ShiftModifier);
        FDrag = TDrag::Vertex;
        FDragObj = h;
        FDragIndex = pi;
        return;
      }
      // In polyline editing alone, a press on the line off its vertices only selects the line.
      if (!(FInteractVt & miObjectSelect)) {
        SelectObjectAt(h, e->modifiers() & Qt::ShiftModifier);
        return;
      }
    }
    if ((FInteractVt & miObjectSelect) && h >= 0) {
      SelectObjectAt(h, e->modifiers() & Qt::ShiftModifier);
      FDrag = TDrag::Move;
      FDragObj = h;
      return;
    }
    // A press on empty space drops the object selection, then falls through to the rectangle
    // selection.
    if (h < 0 && FLayer.SelObjectsCount() > 0) {
      FLayer.UnSelAllObjects();
      emit SelectObject();
    }
  }
  if (FInteract & miSelect) {
    if (FSelected && (FSelOptions & iesoSizeable)) {
      const QPointF c[4] = {{FMaths.XBmp2ScrF(FSel.Left), FMaths.YBmp2ScrF(FSel.Top)},
                            {FMaths.XBmp2ScrF(FSel.Right), FMaths.YBmp2ScrF(FSel.Top)},
                            {FMaths.XBmp2ScrF(FSel.Left), FMaths.YBmp2ScrF(FSel.Bottom)},
                            {FMaths.XBmp2ScrF(FSel.Right), FMaths.YBmp2ScrF(FSel.Bottom)}};
      // Selection corners answer within 4 screen pixels, in the same corner order as object grips.
      for (int i = 0; i < 4; ++i)
        if (std::abs(c[i].x() - pos.x()) <= 4 && std::abs(c[i].y() - pos.y()) <= 4) {
          FDrag = TDrag::SizeSelection;
          FDragIndex = i;
          FSelStart = FSel;
          return;
        }
    }
    if (FSelected && (FSelOptions & iesoMoveable) && bx >= FSel.Left && bx < FSel.Right &&
        by >= FSel.Top && by < FSel.Bottom) {
      FDrag = TDrag::MoveSelection;
      FSelStart = FSel;
      return;
    }
    // Any other press starts a new rubber band and clears the old selection at once.
    FDrag = TDrag::Select;
    FSelStart = {ip.x, ip.y, ip.x, ip.y};
    FSelected = false;
    FSel = {};
    viewport()->update();
  }
}

void TImageView::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  emit MouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
  if (e->button() == Qt::LeftButton) Press(e);
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  emit MouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
  if (e->button() != Qt::LeftButton) return;
  // The double click is handled first as a press, then the object under it is reported.
  Press(e);
  const int h = FLayer.FindObjectAt(FMaths.XScr2BmpF(pos.x()), FMaths.YScr2BmpF(pos.y()),
                                    FMaths.Zoom() / 100.0, FMaxSelectionDistance);
  if (h >= 0) emit ObjectDblClick(h);
}

void TImageView::mouseMoveEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  emit MouseMove(e->buttons(), e->modifiers(), int(pos.x()), int(pos.y()));
  const double bx = FMaths.XScr2BmpF(pos.x()), by = FMaths.YScr2BmpF(pos.y());
  const TIEPoint ip{int(std::floor(bx)), int(std::floor(by))};
  // While an angle is being placed, its pending point follows the pointer and no drag runs.
  if (FAngleStage > 0 && FLayer.IsObject(FAngleObj)) {
    const auto pts = FLayer.ObjPolylinePoints(FAngleObj);
    if (FAngleStage == 1)
      FLayer.SetObjAnglePoints(FAngleObj, pts[0], ip, ip);
    else
      FLayer.SetObjAnglePoints(FAngleObj, pts[0], pts[1], ip);
    return;
  }
  // A drag whose button was released outside the widget ends on the next move.
  if (!(e->buttons() & Qt::LeftButton)) FDrag = TDrag::None;
  // Offsets are totals since the press, rounded to whole pixels. Drags that move by steps apply
  // only the part not yet applied.
  const int tx = int(std::lround(bx - FStartX)), ty = int(std::lround(by - FStartY));
  switch (FDrag) {
    case TDrag::None: {
      const int h = FLayer.FindObjectAt(bx, by, FMaths.Zoom() / 100.0, FMaxSelectionDistance);
      if (h != FHover) {
        FHover = h;
        if (h >= 0) emit ObjectOver(h);
      }
      return;
    }
    case TDrag::Move: {
      // Example: press at x = 10.2 and now 12.9 gives tx = 3. With 2 already applied, the objects
      // move by 1, so rounding never adds up to drift.
      const int dx = tx - FAppliedX, dy = ty - FAppliedY;
      if (dx == 0 && dy == 0) return;
      FAppliedX = tx, FAppliedY = ty;
      FDragMoved = true;
      std::vector<int> moved;
      for (int i = 0; i < FLayer.SelObjectsCount(); ++i)
        if (FLayer.ObjStyle(FLayer.SelObjects(i)) & ievsMoveable)
          moved.push_back(FLayer.SelObjects(i));
      for (int h : moved) {
        FLayer.MoveObj(h, dx, dy);
        emit ObjectMoveResize(h, -1, dx, dy);
      }
      return;
    }
    case TDrag::Vertex: {
      if (!FLayer.IsObject(FDragObj)) return;
      const TIEPoint old = FLayer.ObjPolylinePoint(FDragObj, FDragIndex);
      if (old == ip) return;
      FDragMoved = true;
      FLayer.SetObjPolylinePoint(FDragObj, FDragIndex, ip);
      emit ObjectMoveResize(FDragObj, FDragIndex, ip.x - old.x, ip.y - old.y);
      return;
    }
    case TDrag::Resize: {
      if (!FLayer.IsObject(FDragObj)) return;
      const TIEObjRect before = FLayer.ObjRect(FDragObj);
      // Resizing starts from the rectangle at the press each time, so the object follows the
      // pointer exactly. The signal gives the change in size since the last move.
      TIEObjRect r = FDragRect;
      if (IsLineKind(FLayer.ObjKind(FDragObj))) {
        if (FDragIndex == 0)
          r.Left += tx, r.Top += ty;
        else
          r.Right += tx, r.Bottom += ty;
      } else {
        (FDragIndex % 2 == 0 ? r.Left : r.Right) += tx;
        (FDragIndex < 2 ? r.Top : r.Bottom) += ty;
      }
      if (r == before) return;
      FDragMoved = true;
      FLayer.SetObjRect(FDragObj, r);
      emit ObjectMoveResize(FDragObj, FDragIndex, (r.Right - r.Left) - (before.Right - before.Left),
                            (r.Bottom - r.Top) - (before.Bottom - before.Top));
      return;
    }
    case TDrag::PutLine:
      if (FLayer.IsObject(FDragObj)) {
        // Width and height are measured from the start point and may be negative.
        FLayer.SetObjWidth(FDragObj, ip.x - FLayer.ObjLeft(FDragObj));
        FLayer.SetObjHeight(FDragObj, ip.y - FLayer.ObjTop(FDragObj));
      }
      return;
    case TDrag::Select:
      Select(FSelStart.Left, FSelStart.Top, ip.x, ip.y);
      return;
    case TDrag::MoveSelection: {
      // Moving is clamped to keep the whole selection inside the bitmap. Example: Left 5, Right 25
      // and tx = -10 give dx = -5.
      const int dx = std::clamp(tx, -FSelStart.Left, FMaths.BitmapWidth() - FSelStart.Right);
      const int dy = std::clamp(ty, -FSelStart.Top, FMaths.BitmapHeight() - FSelStart.Bottom);
      Select(FSelStart.Left + dx, FSelStart.Top + dy, FSelStart.Right + dx, FSelStart.Bottom + dy);
      return;
    }
    case TDrag::SizeSelection: {
      TIERect r = FSelStart;
      (FDragIndex % 2 == 0 ? r.Left : r.Right) += tx;
      (FDragIndex < 2 ? r.Top : r.Bottom) += ty;
      Select(r.Left, r.Top, r.Right, r.Bottom);
      return;
    }
  }
}

void TImageView::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  emit MouseUp(e->button(), e->modifiers(), pos.x(), pos.y());
  if (e->button() != Qt::LeftButton) return;
  // The drag state is cleared before the signals below, so their handlers see no drag in progress.
  const TDrag drag = FDrag;
  const int h = FDragObj;
  FDrag = TDrag::None;
  FDragObj = -1;
  switch (drag) {
    case TDrag::PutLine:
      if (!FLayer.IsObject(h)) break;
      // A click without dragging puts no line.
      if (FLayer.ObjWidth(h) == 0 && FLayer.ObjHeight(h) == 0)
        FLayer.RemoveObject(h);
      else
        emit NewObject(h);
      break;
    case TDrag::Move:
      // A press on an object with no movement counts as a click.
      if (!FDragMoved && FLayer.IsObject(h)) emit ObjectClick(h);
      break;
    case TDrag::Select:
    case TDrag::MoveSelection:
    case TDrag::SizeSelection:
      if (!FSelected) FSel = {};
      emit SelectionChange();
      break;
    default:
      break;
  }
}

void TImageView::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0 || FWheelAction == TIEMouseWheelAction::iemwNone) {
    // Ignored wheel events pass on to the parent widget.
    e->ignore();
    return;
  }
  if (FWheelAction == TIEMouseWheelAction::iemwZoom) {
    // Each notch zooms by 10 percent, about the pointer position.
    double z = delta > 0 ? Zoom() * 1.1 : Zoom() / 1.1;
    if (delta > 0) emit ZoomIn(z);
    if (delta < 0) emit ZoomOut(z);
    const QPoint p = e->position().toPoint();
    FMaths.SetZoomAt(z, p.x(), p.y());
    ViewChanged();
  } else {
    // One standard notch of 120 scrolls 60 pixels.
    SetViewXY(ViewX(), ViewY() - delta * 60 / 120);
  }
  e->accept();
}

// ---- Objects into the image, clipboard.

void TImageView::CopyObjectsToBack() {
  if (FBitmap.IsEmpty()) return;
  // Objects are painted in RGB, so any other format is converted for good.
  FBitmap.ConvertTo(TIEPixelFormat::ie24RGB);
  const int w = FBitmap.Width(), h = FBitmap.Height();
  // One band of rows at a time: only the rows the objects cover are written.
  const auto [top, bottom] = FLayer.VisibleRowReach();
  const int rows = FBitmap.BandRows();
  // Starts at the band holding the first covered row. Example: 64-row bands and top 100.5 give 64.
  const int y0 = int(std::clamp(top, 0.0, double(h))) / rows * rows,
            y1 = int(std::clamp(std::ceil(bottom), 0.0, double(h)));
  for (int y = y0; y < y1; y += rows) {
    const int n = std::min(rows, h - y);
    // The band's own memory is wrapped as an RGB888 image, so painting writes straight into the
    // bitmap. WritableScanLine first gives the band its own copy if it is shared.
    QImage band(FBitmap.WritableScanLine(y), w, n, qsizetype(FBitmap.RowStride()),
                QImage::Format_RGB888);
    QPainter p(&band);
    TObjectPaintArgs a;
    a.Zoom = 1;
    // Shifts bitmap row y to the band's row 0.
    a.Origin = QPointF(0, -y);
    a.ClipBmp = QRectF(0, y, w, n);
    PaintVectorObjects(p, FLayer, a);
  }
  ImageChanged();
}

TIEBitmap TImageView::BitmapWithObjects() {
  if (FBitmap.IsEmpty()) return FBitmap;
  // The snapshot shares the bands, so keeping it costs nothing until CopyObjectsToBack writes its
  // own copies.
  const TIEBitmap::TSnapshot keep = FBitmap.Snapshot();
  TIEBitmap out;
  try {
    CopyObjectsToBack();
    out = FBitmap;  // shares the bands; restoring below does not touch them
  } catch (...) {
    // On failure the image goes back to how it was before the exception is passed on.
    FBitmap.Restore(keep);
    ImageChanged();
    throw;
  }
  // The copy keeps the painted bands, and the shown image returns to the snapshot, format
  // included. No undo step is made.
  FBitmap.Restore(keep);
  ImageChanged();
  return out;
}

void TImageView::CopyToClipboard(bool withObjects) {
  if (FBitmap.IsEmpty()) return;
  const TIEBitmap b = withObjects ? BitmapWithObjects() : FBitmap;
  // Converted to RGB32, the format BuildLevelRows reads from its 0xAARRGGBB rows.
  QGuiApplication::clipboard()->setImage(BitmapToQImage(b).convertToFormat(QImage::Format_RGB32));
}
