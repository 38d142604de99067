/*
 * Keeps one specimen's landmarks either in an inline optional Txy (2-D) or in a heap Txyz (3-D),
 * never both, together with curves, outlines and cached derived values. Landmark and curve access
 * is 1-based and checked, and any index outside the stored lists goes to ThrowOutOfBounds.
 * Centroids and MinMax fill the cached centroid, centroid size and extent. Center, Normalize,
 * GetXYc and RestoreOrigScale read those caches, so they hold only after a recomputation. Create
 * puts 2-D points in the same allocation as the object.
 */
#include "model/Specimen.h"

#include <cmath>
#include <memory>

#include "model/Checked.h"
#include "model/Errors.h"

namespace {
// Every count goes through CheckedCount before it becomes an int size.
int AsInt(std::uint32_t v) {
  return CheckedCount(static_cast<long long>(v));
}
}  // namespace

// With n of 0 neither list exists. Any dims other than 2 gets a 3-D list.
TSpecimen::TSpecimen(std::uint32_t n, std::uint32_t dims) : FnLM(n), FnDims(dims) {
  const int count = AsInt(n);
  if (n == 0) return;
  if (dims == 2)
    Fxy.emplace(count);
  else
    Fxyz = std::make_unique<Txyz>(count);
}

// The points sit right after the object in the block that Create allocated. The static_assert
// keeps that address aligned for Tcoords. Txy is handed the storage rather than allocating its
// own.
TSpecimen::TSpecimen(std::uint32_t n, TTrailing) : FnLM(n), FnDims(2) {
  static_assert(sizeof(TSpecimen) % alignof(Tcoords) == 0);
  auto* points = reinterpret_cast<Tcoords*>(reinterpret_cast<unsigned char*>(this) + sizeof *this);
  std::uninitialized_value_construct_n(points, n);
  Fxy.emplace(AsInt(n), points);
}

// For 2-D with n of 10, one block of sizeof(TSpecimen) + 10 * sizeof(Tcoords) bytes is taken. If
// the constructor throws, the matching placement delete frees that block. The class operator
// delete later frees the whole block through the unique_ptr.
std::unique_ptr<TSpecimen> TSpecimen::Create(std::uint32_t n, std::uint32_t dims) {
  if (dims != 2 || n == 0) return std::make_unique<TSpecimen>(n, dims);
  const auto count = static_cast<std::size_t>(AsInt(n));  // checked before anything is taken
  // The TTrailing{0} argument only selects the private constructor; the extra bytes come from the
  // new-expression's argument.
  return std::unique_ptr<TSpecimen>(new (TTrailing{count * sizeof(Tcoords)})
                                        TSpecimen(n, TTrailing{0}));
}

// The list's contents move into the inline optional and the 3-D list is dropped. Centroid and
// extent are not recomputed here.
void TSpecimen::SetXY(std::unique_ptr<Txy> xy) {
  FnLM = xy ? static_cast<std::uint32_t>(xy->n()) : 0;
  FnDims = 2;
  if (xy)
    Fxy.emplace(std::move(*xy));
  else
    Fxy.reset();
  Fxyz.reset();
}

void TSpecimen::SetXYZ(std::unique_ptr<Txyz> xyz) {
  FnLM = xyz ? static_cast<std::uint32_t>(xyz->n()) : 0;
  FnDims = 3;
  Fxyz = std::move(xyz);
  Fxy.reset();
}

std::uint32_t TSpecimen::nCurves() const {
  return FCurves ? static_cast<std::uint32_t>(FCurves->Count()) : 0;
}

// i must lie within both nLM and the stored list's own count. A missing list (n of 0 or cleared)
// rejects every index, and j is limited to 1..nDims.
bool TSpecimen::ValidLM(std::uint32_t i, std::uint32_t j) const {
  if (i < 1 || i > FnLM || j < 1 || j > FnDims) return false;
  if (FnDims == 2) return Fxy && static_cast<int>(i) <= Fxy->n();
  return Fxyz && static_cast<int>(i) <= Fxyz->n() && j <= 3;
}

double TSpecimen::getXY3(std::uint32_t i, std::uint32_t j) const {
  if (!ValidLM(i, j)) ThrowOutOfBounds("TSpecimen.GetXY3", {i, j});
  return FnDims == 2 ? Fxy->Getij(static_cast<int>(i), static_cast<int>(j))
                     : Fxyz->Getij(static_cast<int>(i), static_cast<int>(j));
}

void TSpecimen::putXY3(std::uint32_t i, std::uint32_t j, double x) {
  if (!ValidLM(i, j)) ThrowOutOfBounds("TSpecimen.putXY3", {i, j});
  if (FnDims == 2)
    Fxy->Putij(static_cast<int>(i), static_cast<int>(j), x);
  else
    Fxyz->Putij(static_cast<int>(i), static_cast<int>(j), x);
}

// Only 2-D specimens pass, because a 3-D one has no Fxy.
Tcoords TSpecimen::GetXY(std::uint32_t i) const {
  if (!Fxy || i < 1 || i > FnLM || static_cast<int>(i) > Fxy->n())
    ThrowOutOfBounds("TSpecimen.getXY", {i});
  return Fxy->GetXY(static_cast<int>(i));
}

void TSpecimen::PutXY(std::uint32_t i, Tcoords xy) {
  if (!Fxy || i < 1 || i > FnLM || static_cast<int>(i) > Fxy->n())
    ThrowOutOfBounds("TSpecimen.putXY", {i});
  Fxy->PutXY(static_cast<int>(i), xy);
}

Tcoords TSpecimen::GetXYc(std::uint32_t i) const {
  if (!Fxy || i < 1 || i > FnLM || static_cast<int>(i) > Fxy->n())
    ThrowOutOfBounds("TSpecimen.GetXYc", {i});
  // Relative to the cached centroid, which is only current after Centroids.
  const Tcoords p = Fxy->GetXY(static_cast<int>(i));
  return {p.x - Fcentroid.x, p.y - Fcentroid.y};
}

Txy* TSpecimen::CreateCurve(std::uint32_t nPts) {
  auto curve = std::make_unique<Txy>(AsInt(nPts));
  // The curve list is created on the first curve; ownership of the new curve passes to it.
  if (!FCurves) FCurves = std::make_unique<TxyList>();
  return FCurves->Add(std::move(curve));
}

// Curve numbers are 1-based and the list is 0-based, hence i - 1. With no list nCurves is 0, so
// every i throws.
Txy& TSpecimen::CurveChecked(std::uint32_t i, const char* tag,
                             std::initializer_list<long long> idx) const {
  if (i < 1 || i > nCurves()) ThrowOutOfBounds(tag, idx);
  return *FCurves->Items(static_cast<int>(i - 1));
}

std::uint32_t TSpecimen::GetNcurvesI(std::uint32_t i) const {
  return static_cast<std::uint32_t>(CurveChecked(i, "TSpecimen.GetNcurves", {i}).n());
}

Tcoords TSpecimen::getCXY(std::uint32_t i, std::uint32_t j) const {
  const Txy& c = CurveChecked(i, "TSpecimen.GetCXY", {i, j});
  if (j < 1 || static_cast<long long>(j) > c.n()) ThrowOutOfBounds("TSpecimen.GetCXY", {i, j});
  return c.GetXY(static_cast<int>(j));
}

void TSpecimen::putCXY(std::uint32_t i, std::uint32_t j, Tcoords xy) {
  Txy& c = CurveChecked(i, "TSpecimen.PutCXY", {i, j});
  if (j < 1 || static_cast<long long>(j) > c.n()) ThrowOutOfBounds("TSpecimen.PutCXY", {i, j});
  c.PutXY(static_cast<int>(j), xy);
}

// k selects the coordinate: 1 is x and 2 is y, as in getXY3.
double TSpecimen::GetCxy3(std::uint32_t i, std::uint32_t j, std::uint32_t k) const {
  const Txy& c = CurveChecked(i, "TSpecimen.GetCXY3", {i, j, k});
  if (j < 1 || static_cast<long long>(j) > c.n() || k < 1 || k > 2)
    ThrowOutOfBounds("TSpecimen.GetCXY3", {i, j, k});
  return c.Getij(static_cast<int>(j), static_cast<int>(k));
}

void TSpecimen::PutCxy3(std::uint32_t i, std::uint32_t j, std::uint32_t k, double x) {
  Txy& c = CurveChecked(i, "TSpecimen.PutCXY3", {i, j, k});
  if (j < 1 || static_cast<long long>(j) > c.n() || k < 1 || k > 2)
    ThrowOutOfBounds("TSpecimen.PutCXY3", {i, j, k});
  c.Putij(static_cast<int>(j), static_cast<int>(k), x);
}

// With no landmarks the previous centroid and size stay as they were. The centroid size is the
// root of the summed squared distances from the centroid. For example, (0,0) and (2,0) give
// centroid (1,0), S = 1 + 1 = 2 and size √2 ≈ 1.414.
void TSpecimen::Centroids() {
  if (FnLM == 0) return;
  // The fast path needs the list to hold exactly nLM points. Otherwise the checked getXY3 loop
  // below runs and throws on a short list.
  if (FnDims == 2 && Fxy && static_cast<std::uint32_t>(Fxy->n()) == FnLM) {
    // The common 2-D case straight over the points: the reader runs this per specimen.
    double sx = 0, sy = 0;
    for (const Tcoords& p : Fxy->Points()) sx += p.x, sy += p.y;
    Fcentroid.x = sx / FnLM;
    Fcentroid.y = sy / FnLM;
    double S = 0;
    for (const Tcoords& p : Fxy->Points()) {
      const double dx = p.x - Fcentroid.x, dy = p.y - Fcentroid.y;
      S += dx * dx + dy * dy;
    }
    // Sums at or below 1e-15 count as coincident points and give exactly 0, the value Normalize
    // and RestoreOrigScale test for.
    FCsize = S > 1e-15 ? std::sqrt(S) : 0;
    return;
  }
  double S = 0;
  for (std::uint32_t j = 1; j <= FnDims; ++j) {
    double sum = 0;
    for (std::uint32_t i = 1; i <= FnLM; ++i) sum += getXY3(i, j);
    // For 3-D, j of 3 sets the z of the centroid.
    Fcentroid.Set(static_cast<int>(j), sum / FnLM);
  }
  for (std::uint32_t i = 1; i <= FnLM; ++i)
    for (std::uint32_t j = 1; j <= FnDims; ++j) {
      const double d = getXY3(i, j) - Fcentroid.Get(static_cast<int>(j));
      S += d * d;
    }
  FCsize = S > 1e-15 ? std::sqrt(S) : 0;
}

// Outside the 2-D fast case this simply runs both passes. MinMax then adds the curves itself.
void TSpecimen::CentroidsAndMinMax() {
  if (FnLM == 0 || FnDims != 2 || !Fxy || static_cast<std::uint32_t>(Fxy->n()) != FnLM) {
    Centroids();
    MinMax();
    return;
  }
  // Both of them in the same order of operations, the extent in the shadow of the sums.
  const auto pts = Fxy->Points();
  double sx = 0, sy = 0;
  // pts[0] exists because nLM > 0 and the list holds exactly nLM points.
  double xMin = pts[0].x, xMax = xMin, yMin = pts[0].y, yMax = yMin;
  for (const Tcoords& p : pts) {
    sx += p.x, sy += p.y;
    xMin = p.x < xMin ? p.x : xMin;
    xMax = p.x > xMax ? p.x : xMax;
    yMin = p.y < yMin ? p.y : yMin;
    yMax = p.y > yMax ? p.y : yMax;
  }
  Fcentroid.x = sx / FnLM;
  Fcentroid.y = sy / FnLM;
  double S = 0;
  for (const Tcoords& p : pts) {
    const double dx = p.x - Fcentroid.x, dy = p.y - Fcentroid.y;
    S += dx * dx + dy * dy;
  }
  FCsize = S > 1e-15 ? std::sqrt(S) : 0;
  FXmin = xMin, FXmax = xMax, FYmin = yMin, FYmax = yMax;
  // The landmark extent is complete before the curves widen it, as in MinMax.
  CurveExtent();
}

// With no landmarks the extent is left untouched and the curves are not looked at either.
void TSpecimen::MinMax() {
  if (FnLM == 0) return;
  const bool three = FnDims == 3;
  if (!three && Fxy && static_cast<std::uint32_t>(Fxy->n()) == FnLM) {
    // In locals, so that the compiler need not store to the members on every point.
    const auto& pts = Fxy->Points();
    double xMin = pts[0].x, xMax = xMin, yMin = pts[0].y, yMax = yMin;
    for (const Tcoords& p : pts) {
      xMin = p.x < xMin ? p.x : xMin;
      xMax = p.x > xMax ? p.x : xMax;
      yMin = p.y < yMin ? p.y : yMin;
      yMax = p.y > yMax ? p.y : yMax;
    }
    FXmin = xMin, FXmax = xMax, FYmin = yMin, FYmax = yMax;
  } else {
    // The extent is seeded from landmark 1, so the loop starts at 2.
    FXmin = FXmax = getXY3(1, 1);
    FYmin = FYmax = getXY3(1, 2);
    if (three) FZmin = FZmax = getXY3(1, 3);
    for (std::uint32_t i = 2; i <= FnLM; ++i) {
      const double x = getXY3(i, 1), y = getXY3(i, 2);
      if (x < FXmin) FXmin = x;
      if (x > FXmax) FXmax = x;
      if (y < FYmin) FYmin = y;
      if (y > FYmax) FYmax = y;
      if (three) {
        const double z = getXY3(i, 3);
        if (z < FZmin) FZmin = z;
        if (z > FZmax) FZmax = z;
      }
    }
  }
  CurveExtent();
}

// Only x and y are widened. The else-if relies on min <= max already holding from the landmarks: a
// point below the minimum cannot also exceed the maximum.
void TSpecimen::CurveExtent() {
  if (!FCurves) return;
  for (int c = 0; c < FCurves->Count(); ++c)
    for (const Tcoords& p : FCurves->Items(c)->Points()) {
      if (p.x < FXmin)
        FXmin = p.x;
      else if (p.x > FXmax)
        FXmax = p.x;
      if (p.y < FYmin)
        FYmin = p.y;
      else if (p.y > FYmax)
        FYmax = p.y;
    }
}

// A translation only, so the centroid size stays valid. The centroid is then zero because the
// points are now centred.
void TSpecimen::Center() {
  if (FnLM == 0) return;
  Centroids();
  for (std::uint32_t i = 1; i <= FnLM; ++i)
    for (std::uint32_t j = 1; j <= FnDims; ++j)
      putXY3(i, j, getXY3(i, j) - Fcentroid.Get(static_cast<int>(j)));
  for (std::uint32_t j = 1; j <= FnDims; ++j) Fcentroid.Set(static_cast<int>(j), 0);
}

// The points move to a centroid of 0 and a centroid size of 1. The extent is shifted and divided
// rather than recomputed, which gives the same bounds. For example, (0,0) and (2,0) become (-1,0)
// and (1,0), then ±0.707, and S = 0.5 + 0.5 = 1.
void TSpecimen::Normalize() {
  Centroids();
  MinMax();
  for (std::uint32_t i = 1; i <= FnLM; ++i)
    for (std::uint32_t j = 1; j <= FnDims; ++j)
      putXY3(i, j, getXY3(i, j) - Fcentroid.Get(static_cast<int>(j)));
  FXmin -= Fcentroid.x;
  FXmax -= Fcentroid.x;
  FYmin -= Fcentroid.y;
  FYmax -= Fcentroid.y;
  if (FnDims == 3) {
    FZmin -= Fcentroid.z;
    FZmax -= Fcentroid.z;
  }
  // When the size is 0 (all points coincide), nothing is divided and the size stays 0.
  if (FCsize > 1e-15) {
    const double s = FCsize;
    for (std::uint32_t i = 1; i <= FnLM; ++i)
      for (std::uint32_t j = 1; j <= FnDims; ++j) putXY3(i, j, getXY3(i, j) / s);
    FXmin /= s;
    FXmax /= s;
    FYmin /= s;
    FYmax /= s;
    if (FnDims == 3) {
      FZmin /= s;
      FZmax /= s;
    }
    FCsize = 1;
  }
  for (std::uint32_t j = 1; j <= FnDims; ++j) Fcentroid.Set(static_cast<int>(j), 0);
  // The scale is cleared; RestoreOrigScale later takes it back from the saved original.
  Fscale = 0;
}

// The points, the centroid size and the x/y extent are multiplied. The centroid and the z extent
// are not.
void TSpecimen::Mult(double s) {
  for (std::uint32_t i = 1; i <= FnLM; ++i)
    for (std::uint32_t j = 1; j <= FnDims; ++j) putXY3(i, j, getXY3(i, j) * s);
  FCsize *= s;
  FXmin *= s;
  FXmax *= s;
  FYmin *= s;
  FYmax *= s;
}

void TSpecimen::Reflect() {
  // The last coordinate is negated: y in 2-D, z in 3-D.
  const std::uint32_t j = FnDims == 2 ? 2 : 3;
  for (std::uint32_t i = 1; i <= FnLM; ++i) putXY3(i, j, -getXY3(i, j));
}

// Only landmark numbers 1..255 can be tested, so any landmark above 255 is dropped. The kept ones
// keep their order: keeping {2,5} of 6 makes old 2 and 5 the new 1 and 2.
void TSpecimen::KeepLandmarks(const TSetOfByte& keep) {
  std::vector<std::uint32_t> kept;
  for (std::uint32_t i = 1; i <= FnLM && i <= 255; ++i)
    if (keep.test(i)) kept.push_back(i);
  const int n = static_cast<int>(kept.size());
  if (FnDims == 2) {
    Txy xy(n);
    if (Fxy) xy.SetID(Fxy->ID());
    // GetXY still checks against the old nLM, which is why nLM is only updated afterwards.
    for (int k = 1; k <= n; ++k) xy.PutXY(k, GetXY(kept[static_cast<std::size_t>(k - 1)]));
    // With nothing kept the list is dropped, so ValidLM rejects every index.
    if (n > 0)
      Fxy.emplace(std::move(xy));
    else
      Fxy.reset();
  } else {
    auto xyz = std::make_unique<Txyz>(n);
    for (int k = 1; k <= n; ++k)
      xyz->PutXYZ(k, Fxyz->GetXYZ(static_cast<int>(kept[static_cast<std::size_t>(k - 1)])));
    Fxyz = n > 0 ? std::move(xyz) : nullptr;
  }
  FnLM = static_cast<std::uint32_t>(n);
  // The centroid and size are recomputed for the kept set; with none kept the old values stay.
  Centroids();
}

// The other specimen is indexed by this one's counts, so it needs at least as many landmarks and
// dimensions or getXY3 throws.
void TSpecimen::Sum(const TSpecimen& other) {
  for (std::uint32_t i = 1; i <= FnLM; ++i)
    for (std::uint32_t j = 1; j <= FnDims; ++j) putXY3(i, j, getXY3(i, j) + other.getXY3(i, j));
}

// The sum of squared coordinate differences, not square-rooted: (0,0) against (3,4) gives 25.
double TSpecimen::Diff(const TSpecimen& other) const {
  double d = 0;
  for (std::uint32_t i = 1; i <= FnLM; ++i)
    for (std::uint32_t j = 1; j <= FnDims; ++j) {
      const double e = getXY3(i, j) - other.getXY3(i, j);
      d += e * e;
    }
  return d;
}

// This writes into this specimen's existing storage by its own counts and copies the cached
// values. ID, texts, curves and outlines stay as they were.
void TSpecimen::Copy(const TSpecimen& other) {
  for (std::uint32_t i = 1; i <= FnLM; ++i)
    for (std::uint32_t j = 1; j <= FnDims; ++j) putXY3(i, j, other.getXY3(i, j));
  FCsize = other.FCsize;
  for (std::uint32_t j = 1; j <= FnDims; ++j)
    Fcentroid.Set(static_cast<int>(j), other.Fcentroid.Get(static_cast<int>(j)));
  FXmin = other.FXmin;
  FXmax = other.FXmax;
  FYmin = other.FYmin;
  FYmax = other.FYmax;
  FZmin = other.FZmin;
  FZmax = other.FZmax;
  FImageFn = other.FImageFn;
  Fscale = other.Fscale;
  FOrigScale = other.FOrigScale;
}

// A deep copy, creating the target when it is null. Unlike Copy it also carries texts, curves and
// outlines.
void TSpecimen::CopyTo(std::unique_ptr<TSpecimen>& other) const {
  if (!other) other = std::make_unique<TSpecimen>(FnLM, FnDims);
  if (Fxy) {
    if (!other->Fxy) other->Fxy.emplace(Fxy->n());
    Fxy->CopyTo(*other->Fxy);
  }
  if (Fxyz) Fxyz->CopyTo(other->Fxyz);
  other->FCsize = FCsize;
  for (std::uint32_t j = 1; j <= FnDims && j <= 3; ++j)
    other->Fcentroid.Set(static_cast<int>(j), Fcentroid.Get(static_cast<int>(j)));
  other->FXmin = FXmin;
  other->FXmax = FXmax;
  other->FYmin = FYmin;
  other->FYmax = FYmax;
  other->FZmin = FZmin;
  other->FZmax = FZmax;
  if (FCurves) FCurves->CopyTo(other->FCurves);
  if (FOutlineList) FOutlineList->CopyTo(other->FOutlineList);
  other->FImageFn = FImageFn;
  other->Fscale = Fscale;
  other->Fid = Fid;
  other->Fcomment = Fcomment;
  other->Fvariables = Fvariables;
  other->FOrigScale = FOrigScale;
}

// Coordinates are zeroed in place and the counts are kept. Curves go, and outlines and texts stay.
void TSpecimen::clear() {
  for (std::uint32_t i = 1; i <= FnLM; ++i)
    for (std::uint32_t j = 1; j <= FnDims; ++j) putXY3(i, j, 0);
  FCsize = 0;
  for (std::uint32_t j = 1; j <= FnDims && j <= 3; ++j) Fcentroid.Set(static_cast<int>(j), 0);
  FXmin = FXmax = FYmin = FYmax = FZmin = FZmax = 0;
  FCurves.reset();
  Fscale = 0;
}

// A snapshot that RestoreOrigScale maps back to.
void TSpecimen::SaveOrigScale() {
  FOrigScale = Fscale;
  FOrigCsize = FCsize;
  for (std::uint32_t j = 1; j <= FnDims && j <= 3; ++j)
    FOrigCentroid.Set(static_cast<int>(j), Fcentroid.Get(static_cast<int>(j)));
}

// Only 2-D. Each coordinate becomes origCentroid + (x − centroid) · origCsize / csize. After
// Normalize (centroid 0, size 1), with an original size of 10 and centroid (5,5), the point
// (0.1,0) returns to (6,5).
void TSpecimen::RestoreOrigScale() {
  if (FnDims != 2) return;
  Fscale = FOrigScale;
  if (FnLM > 0 && FCsize == 0) throw EMathError("Floating point division by zero: centroid size 0");
  for (std::uint32_t i = 1; i <= FnLM; ++i)
    for (std::uint32_t j = 1; j <= 2; ++j) {
      const int jj = static_cast<int>(j);
      putXY3(i, j,
             FOrigCentroid.Get(jj) + (getXY3(i, j) - Fcentroid.Get(jj)) * FOrigCsize / FCsize);
    }
  FCsize = FOrigCsize;
  Fcentroid.x = FOrigCentroid.x;
  Fcentroid.y = FOrigCentroid.y;
  // The extent is recomputed because the points moved.
  MinMax();
}

// 2-D lists are printed first; a specimen with neither list prints nothing.
void TSpecimen::print(const AddProc& add, int width, int decimal) const {
  if (Fxy)
    Fxy->print(add, width, decimal);
  else if (Fxyz)
    Fxyz->print(add, width, decimal);
}

// The target is emptied first, and each specimen is rebuilt with the same counts before its deep
// copy.
void TdataList::CopyTo(std::unique_ptr<TdataList>& NewData) const {
  if (!NewData) NewData = std::make_unique<TdataList>();
  NewData->Clear();
  NewData->FAnyImages = FAnyImages;
  for (int k = 0; k < Count(); ++k) {
    const TSpecimen* s = Items(k);
    auto copy = std::make_unique<TSpecimen>(s->nLM(), s->nDims());
    s->CopyTo(copy);
    NewData->Add(std::move(copy));
  }
}

void TdataList::print(const AddProc& add, int width, int decimal) const {
  for (int k = 0; k < Count(); ++k) Items(k)->print(add, width, decimal);
}
