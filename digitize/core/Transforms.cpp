/*
 * Moves annotation objects and stored outlines along when the image is flipped, cropped or mapped
 * by an affine transform. CheckAdjustAnnotations is meant to run first: it predicts which objects
 * would leave the new image or cannot follow, and builds a question for the user.
 * AdjustAnnotations then moves markers by their box and curves point by point. MapOutline moves
 * stored outlines in grid coordinates, where row 0 is the bottom row. Flips and crops go through
 * TMap; affine maps go through AffinePoint, and each object's treatment is chosen by its
 * ObjectKind Follows entry.
 */
#include "digitize/core/Transforms.h"

#include <algorithm>
#include <cmath>

#include "digitize/core/ObjectKinds.h"
#include "model/Checked.h"
#include "model/Errors.h"
#include "model/NumberFormat.h"
#include "model/Outline.h"

TTransformKind ParseTransformKind(std::string_view kind) {
  if (kind == "vertical") return TTransformKind::Vertical;
  if (kind == "horizontal") return TTransformKind::Horizontal;
  if (kind == "crop") return TTransformKind::Crop;
  // Only the three names are accepted; any other string, including an affine one, throws.
  throw ElmkException("Unknown image transform: " + std::string(kind));
}

namespace {

// A box flip uses Width - Left - box width, so the box covers the mirrored pixels: with Width 100,
// Left 10 and width 6, pixels 10..15 become 84..89. A point flip uses Width - x instead, so x 10
// becomes 90. A crop subtracts the corner X1, Y1.
struct TMap {
  TTransformKind Kind;
  TTransformFrame F;

  int BoxX(int l, int w) const {
    switch (Kind) {
      case TTransformKind::Horizontal:
        return CheckedSub(CheckedSub(F.Width, l), w);
      case TTransformKind::Crop:
        return CheckedSub(l, F.X1);
      default:
        return l;
    }
  }
  int BoxY(int t, int h) const {
    switch (Kind) {
      case TTransformKind::Vertical:
        return CheckedSub(CheckedSub(F.Height, t), h);
      case TTransformKind::Crop:
        return CheckedSub(t, F.Y1);
      default:
        return t;
    }
  }
  int PointX(int x) const {
    switch (Kind) {
      case TTransformKind::Horizontal:
        return CheckedSub(F.Width, x);
      case TTransformKind::Crop:
        return CheckedSub(x, F.X1);
      default:
        return x;
    }
  }
  int PointY(int y) const {
    switch (Kind) {
      case TTransformKind::Vertical:
        return CheckedSub(F.Height, y);
      case TTransformKind::Crop:
        return CheckedSub(y, F.Y1);
      default:
        return y;
    }
  }
  bool IsCrop() const { return Kind == TTransformKind::Crop; }
  // The crop size: X1 20 and X2 120 give a new width of 100.
  int NewW() const { return CheckedSub(F.X2, F.X1); }
  int NewH() const { return CheckedSub(F.Y2, F.Y1); }
};

// A point through the affine map, rounded to the nearest pixel.
Ticoords AffinePoint(const TTransformFrame& f, double x, double y) {
  const double nx = f.A[0][0] * x + f.A[0][1] * y + f.A[0][2];
  const double ny = f.A[1][0] * x + f.A[1][1] * y + f.A[1][2];
  // Non-finite or huge results are rejected before RoundToInt converts them, so the rounded value
  // always fits an int.
  if (!std::isfinite(nx) || !std::isfinite(ny) || std::fabs(nx) > 1e9 || std::fabs(ny) > 1e9)
    throw ElmkException("The image transform moves points out of range.");
  return {RoundToInt(nx), RoundToInt(ny)};
}

bool Inside(Ticoords p, int w, int h) {
  return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h;
}

Ticoords ClampTo(Ticoords p, int w, int h) {
  // An empty width or height clamps to 0 rather than to -1.
  return {std::clamp(p.x, 0, std::max(0, w - 1)), std::clamp(p.y, 0, std::max(0, h - 1))};
}

// The integer translation an affine map is, if it is one.
bool IsTranslation(const TTransformFrame& f, int& dx, int& dy) {
  // Only an exact identity linear part with a whole-number shift qualifies: [[1,0,5],[0,1,-3]]
  // gives dx 5, dy -3, while a shift of 5.5 is rejected.
  if (f.A[0][0] != 1 || f.A[0][1] != 0 || f.A[1][0] != 0 || f.A[1][1] != 1) return false;
  if (std::fabs(f.A[0][2]) > 1e9 || std::fabs(f.A[1][2]) > 1e9) return false;
  if (f.A[0][2] != std::round(f.A[0][2]) || f.A[1][2] != std::round(f.A[1][2])) return false;
  dx = static_cast<int>(f.A[0][2]);
  dy = static_cast<int>(f.A[1][2]);
  return true;
}

bool IsBox(int id) {
  return ObjectKind(id).Follows == TFollows::ByBox;
}
bool IsPolyline(int id) {
  return ObjectKind(id).Follows == TFollows::ByPoint;
}
// Chain codes and radii follow only from their stored outline, which the geometry of the
// object does not carry.
bool IsFixedOutline(int id) {
  return ObjectKind(id).Follows == TFollows::Exactly;
}

// Markers keep their size with the centre mapped, pulled onto the new image when it leaves it;
// labels follow by their corner (a rebuild places them beside their marker again).
void AdjustAffine(const TTransformFrame& f, std::vector<TAnnotationObject>& objects) {
  for (TAnnotationObject& o : objects) {
    if (IsBox(o.ID)) {
      // The centre uses integer halves, so a 7-pixel-wide marker centres at Left + 3; labels are
      // then remapped by their top-left corner instead.
      Ticoords c = AffinePoint(f, o.Left + o.Width / 2, o.Top + o.Height / 2);
      if (o.ID != idMarker) c = AffinePoint(f, o.Left, o.Top);
      c = ClampTo(c, f.NewWidth, f.NewHeight);
      o.Left = o.ID == idMarker ? c.x - o.Width / 2 : c.x;
      o.Top = o.ID == idMarker ? c.y - o.Height / 2 : c.y;
    } else if (IsPolyline(o.ID)) {
      // Each mapped point is clamped into the new image, so a curve never leaves it after an
      // affine map.
      for (Ticoords& p : o.Points) p = ClampTo(AffinePoint(f, p.x, p.y), f.NewWidth, f.NewHeight);
    }
  }
}

}  // namespace

// Flips always follow. A crop or a pure translation follows only when every drawn point, once
// shifted, lies inside the new size, with x < w and y < h. Any other affine map never follows.
bool OutlineFollows(TTransformKind kind, const TTransformFrame& frame,
                    const std::vector<Ticoords>& drawn) {
  int dx = 0, dy = 0, w = 0, h = 0;
  switch (kind) {
    case TTransformKind::Vertical:
    case TTransformKind::Horizontal:
      return true;
    case TTransformKind::Crop:
      dx = -frame.X1, dy = -frame.Y1;
      w = frame.X2 - frame.X1, h = frame.Y2 - frame.Y1;
      break;
    case TTransformKind::Affine:
      if (!IsTranslation(frame, dx, dy)) return false;
      w = frame.NewWidth, h = frame.NewHeight;
      break;
  }
  for (const Ticoords& p : drawn)
    if (!Inside({CheckedAdd(p.x, dx), CheckedAdd(p.y, dy)}, w, h)) return false;
  return true;
}

bool MapOutline(TTransformKind kind, const TTransformFrame& frame, TOutline& o) {
  const TOutlineKind k = o.kind();
  // Grid cells are pixels, row 0 the bottom row: a flip maps cell x to W - 1 - x.
  const auto mx = [&](double x) { return double(frame.Width) - 1 - x; };
  const auto my = [&](double y) { return double(frame.Height) - 1 - y; };
  if (kind == TTransformKind::Vertical || kind == TTransformKind::Horizontal) {
    const bool h = kind == TTransformKind::Horizontal;
    const auto mapX = [&](int x) { return h ? RoundToInt(mx(x)) : x; };
    const auto mapY = [&](int y) { return h ? y : RoundToInt(my(y)); };
    o.Fx1 = mapX(o.Fx1);
    o.Fy1 = mapY(o.Fy1);
    // The centroid is left alone for a chain outline whose FxBar and FyBar are both 0.
    if (k != OutlineChain || o.FxBar != 0 || o.FyBar != 0) {
      if (h)
        o.FxBar = mx(o.FxBar);
      else
        o.FyBar = my(o.FyBar);
    }
    for (std::uint32_t i = 1; i <= o.n(); ++i) {
      if (k == OutlineChain) {
        const int c = o.geti(i) % 8;
        // East-west steps reverse under a left/right flip, north-south ones under top/bottom.
        o.Puti(i, static_cast<std::uint8_t>(h ? (12 - c) % 8 : (8 - c) % 8));
      } else if (k == OutlineRadiiXY) {
        o.putRij(i, 1, mapX(o.getRij(i, 1)));
        o.putRij(i, 2, mapY(o.getRij(i, 2)));
      } else if (k == OutlineXY) {
        o.putPij(i, 1, mapX(o.getPij(i, 1)));
        o.putPij(i, 2, mapY(o.getPij(i, 2)));
      }
    }
    // A mirror image runs the other way round.
    o.SetClockwise(!o.clockwise());
    return true;
  }
  int dx = 0, dy = 0, newH = 0;
  if (kind == TTransformKind::Crop) {
    dx = -frame.X1, dy = -frame.Y1, newH = frame.Y2 - frame.Y1;
  } else {
    // A non-translation affine map leaves the outline untouched and returns false.
    if (!IsTranslation(frame, dx, dy)) return false;
    newH = frame.NewHeight;
  }
  // Bitmap row r is grid row H - 1 - r; a shift of dy rows on a new height gives this.
  const int gy = CheckedSub(CheckedSub(newH, frame.Height), dy);
  o.Fx1 = CheckedAdd(o.Fx1, dx);
  o.Fy1 = CheckedAdd(o.Fy1, gy);
  if (k != OutlineChain || o.FxBar != 0 || o.FyBar != 0) {
    o.FxBar += dx;
    o.FyBar += gy;
  }
  // Chain codes keep their steps under a shift; only the start point and centroid move.
  for (std::uint32_t i = 1; i <= o.n(); ++i) {
    if (k == OutlineRadiiXY) {
      o.putRij(i, 1, CheckedAdd(o.getRij(i, 1), dx));
      o.putRij(i, 2, CheckedAdd(o.getRij(i, 2), gy));
    } else if (k == OutlineXY) {
      o.putPij(i, 1, CheckedAdd(o.getPij(i, 1), dx));
      o.putPij(i, 2, CheckedAdd(o.getPij(i, 2), gy));
    }
  }
  return true;
}

TAdjustCheck CheckAdjustAnnotations(TTransformKind kind, const TTransformFrame& frame,
                                    const std::vector<TAnnotationObject>& objects) {
  // A marker counts as outside when its mapped centre leaves the image. A polyline counts as
  // outside when any point does. A fixed outline that is unmapped, or that cannot follow, sets
  // Cannot. Flips test only negative results; crops also test the upper bound.
  const TMap m{kind, frame};
  TAdjustCheck r;
  const bool affine = kind == TTransformKind::Affine;
  for (const TAnnotationObject& o : objects) {
    if (affine && IsBox(o.ID)) {
      const Ticoords c = AffinePoint(frame, o.Left + o.Width / 2, o.Top + o.Height / 2);
      if (o.ID == idMarker && !Inside(c, frame.NewWidth, frame.NewHeight)) r.Outside = true;
    } else if (affine && IsPolyline(o.ID)) {
      for (const Ticoords& p : o.Points)
        if (!Inside(AffinePoint(frame, p.x, p.y), frame.NewWidth, frame.NewHeight))
          r.Outside = true;
    } else if (IsBox(o.ID)) {
      // A marker is out only when its centre leaves the image (it keeps that centre
      // otherwise); a label is placed beside its marker again by the rebuild.
      if (o.ID != idMarker) continue;
      const int cx = CheckedAdd(m.BoxX(o.Left, o.Width), o.Width / 2);
      const int cy = CheckedAdd(m.BoxY(o.Top, o.Height), o.Height / 2);
      if (cx < 0 || cy < 0) r.Outside = true;
      if (m.IsCrop() && (cx > m.NewW() - 1 || cy > m.NewH() - 1)) r.Outside = true;
    } else if (IsPolyline(o.ID)) {
      for (const Ticoords& p : o.Points) {
        const int x = m.PointX(p.x);
        const int y = m.PointY(p.y);
        if (x < 0 || y < 0) r.Outside = true;
        if (m.IsCrop() && (x > m.NewW() || y > m.NewH())) r.Outside = true;
      }
    } else if (IsFixedOutline(o.ID)) {
      if (!o.Mapped || !OutlineFollows(kind, frame, o.Points)) r.Cannot = true;
    }
  }
  // The message stays empty when neither flag is set, so an empty Message means there is nothing
  // to ask.
  if (r.Cannot) r.Message += "Some objects cannot be adjusted.";
  if (r.Outside) r.Message += " Some adjusted objects are out of bounds.";
  if (!r.Message.empty()) r.Message += "Continue anyway?";
  return r;
}

void AdjustAnnotations(TTransformKind kind, const TTransformFrame& frame,
                       std::vector<TAnnotationObject>& objects) {
  const TMap m{kind, frame};
  // Affine maps clamp every object into the new image inside AdjustAffine and skip the rules
  // below.
  if (kind == TTransformKind::Affine) {
    AdjustAffine(frame, objects);
    return;
  }
  for (TAnnotationObject& o : objects) {
    if (IsBox(o.ID)) {
      int l = m.BoxX(o.Left, o.Width);
      int t = m.BoxY(o.Top, o.Height);
      if (o.ID == idMarker) {
        // A marker keeps its centre pixel whenever that pixel is still on the image.
        if (l + o.Width / 2 < 0) l = -(o.Width / 2);
        if (t + o.Height / 2 < 0) t = -(o.Height / 2);
      } else {
        if (l < 0) l = 0;
        if (t < 0) t = 0;
      }
      if (m.IsCrop()) {
        // In a crop the centre is held at the last pixel: NewW 100 and width 8 give l = 95, so the
        // centre is 99.
        if (l + o.Width / 2 > m.NewW() - 1) l = m.NewW() - o.Width / 2 - 1;
        if (t + o.Height / 2 > m.NewH() - 1) t = m.NewH() - o.Height / 2 - 1;
      }
      o.Left = l;
      o.Top = t;
    } else if (IsPolyline(o.ID)) {
      for (Ticoords& p : o.Points) {
        int x = m.PointX(p.x);
        int y = m.PointY(p.y);
        // Points are clamped below at 0 for every kind; only a crop also clamps them to NewW - 1
        // and NewH - 1.
        if (x < 0) x = 0;
        if (y < 0) y = 0;
        if (m.IsCrop()) {
          if (x > m.NewW() - 1) x = m.NewW() - 1;
          if (y > m.NewH() - 1) y = m.NewH() - 1;
        }
        p = {x, y};
      }
    }
  }
}
