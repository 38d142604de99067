#include "model/Vectors.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "model/Checked.h"
#include "model/Errors.h"
#include "model/NumberFormat.h"
#include "model/Text.h"
#include "model/TextFile.h"

namespace {
inline std::size_t At(int i) {
  return static_cast<std::size_t>(i - 1);
}
}  // namespace

double Tcoords3::Get(int j) const {
  switch (j) {
    case 1:
      return x;
    case 2:
      return y;
    case 3:
      return z;
    default:
      ThrowOutOfBounds("Tcoords3.get", {j});
  }
}

void Tcoords3::Set(int j, double v) {
  switch (j) {
    case 1:
      x = v;
      break;
    case 2:
      y = v;
      break;
    case 3:
      z = v;
      break;
    default:
      ThrowOutOfBounds("Tcoords3.set", {j});
  }
}

void ThrowListIndex(int k) {
  throw EListError("List index out of bounds (" + std::to_string(k) + ")");
}

// ---- TiVect

TiVect::TiVect(int n) : FiVect(static_cast<std::size_t>(CheckedCount(n))), Fn(n) {}

int TiVect::geti(int i) const {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TiVect.geti", {i});
  return FiVect[At(i)];
}

void TiVect::Puti(int i, int ii) {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TiVect.puti", {i});
  FiVect[At(i)] = ii;
}

void TiVect::CopyTo(std::unique_ptr<TiVect>& dest) const {
  if (!dest) dest = std::make_unique<TiVect>(Fn);
  for (int i = 1; i <= Fn; ++i) dest->Puti(i, FiVect[At(i)]);
}

void TiVect::print(const AddProc& add, int width) const {
  add("");
  for (int i = 1; i <= Fn; ++i) add(FormatInt(i, 3) + " " + FormatInt(FiVect[At(i)], width));
}

// ---- TVect

TVect::TVect(int n) : Fn(CheckedCount(n)), FVect(static_cast<std::size_t>(n)) {}

double TVect::geti(int i) const {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TVect.geti", {i});
  return FVect[At(i)];
}

void TVect::Puti(int i, double x) {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TVect.puti", {i});
  FVect[At(i)] = x;
}

void TVect::Zero() {
  for (double& v : FVect) v = 0;
  FAverage = 0;
}

void TVect::ScalarMult(double f) {
  for (double& v : FVect) v *= f;
}

void TVect::Inverse() {
  for (double& v : FVect) {
    if (v == 0) throw EMathError("Floating point division by zero");
    v = 1 / v;
  }
}

void TVect::MinMax(double& min, double& max) const {
  min = geti(1);
  max = min;
  for (double v : FVect) {
    if (v < min) min = v;
    if (v > max) max = v;
  }
}

void TVect::GetAverage() {
  if (Fn == 0) throw EMathError("Invalid floating point operation: average of no elements");
  double sum = 0;
  for (double v : FVect) sum += v;
  FAverage = sum / Fn;
}

void TVect::CopyTo(std::unique_ptr<TVect>& dest) const {
  if (!dest) dest = std::make_unique<TVect>(Fn);
  for (int i = 1; i <= Fn; ++i) dest->Puti(i, FVect[At(i)]);
}

void TVect::print(const AddProc& add, unsigned width, unsigned decimal) const {
  add("");
  for (int i = 1; i <= Fn; ++i)
    add(FormatInt(i, 3) + " " +
        FormatFixedD(FVect[At(i)], static_cast<int>(width), static_cast<int>(decimal)));
}

// ---- Tixy

Tixy::Tixy(int n) : Fn(CheckedCount(n)), Fixy(static_cast<std::size_t>(n)) {}

void Tixy::IncreaseSize(int num) {
  const int n = CheckedCount(CheckedAdd<long long>(Fn, num));
  Fixy.resize(static_cast<std::size_t>(n));
  Fn = n;
}

void Tixy::DeletePoint(int i) {
  if (Fn <= 1) return;
  if (i < 1) ThrowOutOfBounds("TiXY.DeletePoint", {i});
  if (i < Fn)
    Fixy.erase(Fixy.begin() + (i - 1));
  else
    Fixy.pop_back();
  --Fn;
}

Ticoords Tixy::GetXY(int i) const {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TiXY.putXY", {i});
  return Fixy[At(i)];
}

void Tixy::PutXY(int i, Ticoords ixy) {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TiXY.putXY", {i});
  Fixy[At(i)] = ixy;
}

int Tixy::Getij(int i, int j) const {
  if (i < 1 || i > Fn || j < 1 || j > 2) ThrowOutOfBounds("TiXY.get", {i, j});
  return j == 1 ? Fixy[At(i)].x : Fixy[At(i)].y;
}

void Tixy::Putij(int i, int j, int xx) {
  if (i < 1 || i > Fn || j < 1 || j > 2) ThrowOutOfBounds("TiXY.put", {i, j});
  (j == 1 ? Fixy[At(i)].x : Fixy[At(i)].y) = xx;
}

void Tixy::Getixy(int i, int& xx, int& yy) const {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TiXY.get", {i});
  xx = Fixy[At(i)].x;
  yy = Fixy[At(i)].y;
}

void Tixy::Putixy(int i, int xx, int yy) {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TiXY.put", {i});
  Fixy[At(i)] = {xx, yy};
}

void Tixy::CopyTo(std::unique_ptr<Tixy>& Another) const {
  auto copy = std::make_unique<Tixy>(Fn);
  copy->Fixy = Fixy;
  Another = std::move(copy);
}

void Tixy::print(const AddProc& add, int width) const {
  for (int i = 1; i <= Fn; ++i)
    add(FormatInt(i, 3) + " " + FormatInt(Fixy[At(i)].x, width) + " " +
        FormatInt(Fixy[At(i)].y, width));
}

// ---- coordinate lines

namespace {

void ConvertWords(const std::string_view* words, int dims, double* out) {
  for (int k = 0; k < dims; ++k) {
    try {
      out[k] = StrToFloatD(words[k]);
    } catch (const EConvertError& e) {
      throw ElmkException(std::string(e.what()) + "\nBad decimal character in coordinates?");
    }
  }
}

}  // namespace

namespace {

bool gPlainLines = true;

inline bool IsDigit(char c) {
  return static_cast<unsigned>(c - '0') < 10u;
}

constexpr std::uint64_t kPow10Int[] = {1,      10,      100,      1000,     10000,
                                       100000, 1000000, 10000000, 100000000};

// Takes the run of digits at p into m (m * 10^run + its value) and answers the run's length.
// Eight bytes at a time when they can be read: a digit run of a line is usually its whole
// length in one or two steps, without a branch per digit.
inline bool AboveBlank(char c) {
  return static_cast<unsigned char>(c) > ' ';
}

// Takes the run of digits at p into m (m * 10^run + its value) and answers the run's length.
// Eight bytes at a time when they can be read: a digit run of a line is usually its whole
// length in one step, without a branch per digit.
inline long TakeDigits(const char*& p, const char* end, std::uint64_t& m) {
  const char* first = p;
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      // Bytes minus '0': a digit becomes 0..9; a borrow from a byte below '0' only reaches the
      // bytes after it, which are not used.
      const std::uint64_t x = word - 0x3030303030303030u;
      const std::uint64_t other = ((x + 0x7676767676767676u) | x) & 0x8080808080808080u;
      const int n = other ? std::countr_zero(other) >> 3 : 8;
      if (n == 0) break;
      // The n digits to the top, zeros before them, then the usual eight-digit reduction.
      std::uint64_t d = x << (8 * (8 - n));
      d = d * 10 + (d >> 8);
      d = ((d & 0x000000FF000000FFu) * 0x000F424000000064u +
           ((d >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u) >>
          32;
      m = m * kPow10Int[n] + d;
      p += n;
      if (n < 8) return p - first;
    }
  }
  while (p < end && IsDigit(*p)) m = m * 10 + static_cast<unsigned>(*p++ - '0');
  return p - first;
}

inline const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && static_cast<unsigned char>(*p) <= ' ' && *p != '\n') ++p;
  return p;
}

// A plain decimal at p (sign, digits, separator, digits) that ends at a blank, a line end or
// the end of the text; false for anything else. It becomes its digits divided by a power of
// ten when both are exact doubles, which is the correctly rounded value every exact conversion
// gives. `cut` is set when the number ends right after its separator, as a truncated file
// leaves it.
inline bool PlainNumber(const char*& p, const char* end, char sep, double& out, bool& cut) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  std::uint64_t m = 0;
  long digits = TakeDigits(p, end, m), decimals = 0;
  if (p < end && *p == sep) {
    ++p;
    decimals = TakeDigits(p, end, m);
    if (decimals == 0 && digits > 0) cut = true;
    digits += decimals;
  }
  // Up to 19 digits the sum cannot wrap; past 2^53 or 10^22 the quotient would be rounded
  // twice.
  if (digits == 0 || digits > 19 || m >= (std::uint64_t{1} << 53) || decimals > 22) return false;
  if (p < end && AboveBlank(*p)) return false;
  const double v = static_cast<double>(m) / kPow10[decimals];
  out = negative ? -v : v;
  return true;
}

// The common line of Dims plain decimals in one pass over the text, its line end found on the
// way: from p to the first '\n' or end. Answers where the line ends ('\n' or end), or nullptr
// for anything unusual (exponents, quotes, other characters, another count of words); the
// caller then takes the general path, which also gives the exact message.
template <int Dims>
inline const char* PlainCoordinateLine(const char* p, const char* end, char sep, double* out,
                                       bool& cut) {
  const auto word = [&](double& v) {
    p = SkipBlanks(p, end);
    return p != end && *p != '\n' && PlainNumber(p, end, sep, v, cut);
  };
  // Unrolled, so that out[k] are named places the compiler can keep in registers.
  const bool all = [&]<int... K>(std::integer_sequence<int, K...>) {
    return (word(out[K]) && ...);
  }
  (std::make_integer_sequence<int, Dims>{});
  if (!all) return nullptr;
  p = SkipBlanks(p, end);
  return p == end || *p == '\n' ? p : nullptr;
}

}  // namespace

void SetPlainCoordinateLines(bool on) {
  gPlainLines = on;
}

namespace {

// A number cut off after its decimal separator, as a truncated file leaves it.
bool HasCutNumber(std::string_view s) {
  const char sep = DecimalSeparator();
  for (std::size_t p = s.find(sep); p != std::string_view::npos; p = s.find(sep, p + 1)) {
    const bool digitBefore = p > 0 && s[p - 1] >= '0' && s[p - 1] <= '9';
    const bool endAfter = p + 1 == s.size() || static_cast<unsigned char>(s[p + 1]) <= ' ';
    if (digitBefore && endAfter) return true;
  }
  return false;
}

std::string Expected(int dims) {
  return std::to_string(dims) + " numbers expected";
}

// NaN and infinite words: refused with their own message, or a missing point.
bool NanLine(std::string_view s, const std::string_view* words, int dims, double* out,
             bool nanMissing) {
  const std::string_view* nanWord = nullptr;
  for (int k = 0; k < dims; ++k) {
    if (IsInfWord(words[k]))
      throw ElmkException("Error in reading coordinates: " + Excerpt(s) + "\n\"" +
                          std::string(words[k]) + "\" is an infinite value, not a coordinate");
    if (!nanWord && IsNanWord(words[k])) nanWord = &words[k];
  }
  if (!nanWord) return false;
  if (!nanMissing)
    throw ENotANumber("Error in reading coordinates: " + Excerpt(s) + "\n\"" +
                      std::string(*nanWord) + "\" marks a missing value (not a number)");
  // The other words must still be numbers: a NaN never makes garbage beside it a coordinate.
  for (int k = 0; k < dims; ++k)
    if (!IsNanWord(words[k])) ConvertWords(&words[k], 1, &out[k]);
  for (int k = 0; k < dims; ++k) out[k] = -1;
  return true;
}

// Every line the plain parse does not take: words, quotes, NaN, and the messages.
unsigned GeneralCoordinateLine(std::string_view s, int dims, double* out, bool nanMissing) {
  if (CountWords(s) == 0 && s.find('"') == std::string_view::npos)
    throw ElmkException("Error in reading coordinates: empty line (" + Expected(dims) + ")");
  const char other = OtherDecimalChar();
  if (s.find(other) != std::string_view::npos)
    throw ElmkException(std::string(1, other) + " character found" + " but decimal option set to " +
                        std::string(1, DecimalSeparator()) + "\n" +
                        "Change decimal separation character?");
  auto badCount = [&](int) { return ElmkException("Error in reading coordinates: " + Excerpt(s)); };
  std::string_view words[3];
  std::vector<std::string> list;
  if (s.find('"') == std::string_view::npos) {
    // Without quotes the words are the runs of characters above the blank.
    int count = 0;
    std::size_t p = 0;
    while (true) {
      while (p < s.size() && static_cast<unsigned char>(s[p]) <= ' ') ++p;
      if (p >= s.size()) break;
      const std::size_t b = p;
      while (p < s.size() && static_cast<unsigned char>(s[p]) > ' ') ++p;
      if (count < 3) words[count] = s.substr(b, p - b);
      ++count;
    }
    if (count != dims) throw badCount(count);
  } else {
    const int count = SplitWords(s, ' ', list);
    if (count != dims) throw badCount(count);
    for (int k = 0; k < dims; ++k) words[k] = list[static_cast<std::size_t>(k)];
  }
  if (NanLine(s, words, dims, out, nanMissing)) return kCoordNan;
  ConvertWords(words, dims, out);
  return HasCutNumber(s) ? kCoordCut : 0;
}

}  // namespace

unsigned ParseCoordinateLine(std::string_view s, int dims, double* out, bool nanMissing) {
  bool cut = false;
  const char* end = s.data() + s.size();
  const char sep = DecimalSeparator();
  if (gPlainLines && ((dims == 2 && PlainCoordinateLine<2>(s.data(), end, sep, out, cut) == end) ||
                      (dims == 3 && PlainCoordinateLine<3>(s.data(), end, sep, out, cut) == end)))
    return cut ? kCoordCut : 0;
  return GeneralCoordinateLine(s, dims, out, nanMissing);
}

namespace {

[[noreturn]] void ThrowFileEnds(int i, int n) {
  throw ElmkException("Error in reading coordinates: the file ends after " + std::to_string(i - 1) +
                      " of " + std::to_string(n) + " lines");
}

unsigned GeneralLineOfFile(TTextFile& f, int dims, double* out, TCoordNotes* notes) {
  const unsigned flags =
      GeneralCoordinateLine(f.ReadLine(), dims, out, notes ? notes->NanMissing : false);
  if (notes) {
    if (flags & kCoordNan) ++notes->NanLines;
    if (flags & kCoordCut) notes->CutLines.push_back(f.LineNumber());
  }
  return flags;
}

// Line i of n from f into out. Small enough to sit inside the loops over a block, so that
// the values of a plain line stay in registers on their way to the points.
template <int Dims>
inline unsigned TakeCoordinateLine(TTextFile& f, int i, int n, char sep, double* out,
                                   TCoordNotes* notes) {
  if (f.Eof()) ThrowFileEnds(i, n);
  if (gPlainLines) {
    bool cut = false;
    if (const char* lineEnd = PlainCoordinateLine<Dims>(f.Cursor(), f.TextEnd(), sep, out, cut)) {
      f.EndLineAt(lineEnd);
      if (!cut) return 0;
      if (notes) notes->CutLines.push_back(f.LineNumber());
      return kCoordCut;
    }
  }
  // Through an array of its own, whose address may escape, unlike out's.
  double v[Dims];
  const unsigned flags = GeneralLineOfFile(f, Dims, v, notes);
  for (int k = 0; k < Dims; ++k) out[k] = v[k];
  return flags;
}

}  // namespace

unsigned ReadCoordinateLine(TTextFile& f, int i, int n, int dims, double* out, TCoordNotes* notes) {
  if (dims == 2) return TakeCoordinateLine<2>(f, i, n, DecimalSeparator(), out, notes);
  if (dims == 3) return TakeCoordinateLine<3>(f, i, n, DecimalSeparator(), out, notes);
  if (f.Eof()) ThrowFileEnds(i, n);
  return GeneralLineOfFile(f, dims, out, notes);
}

// ---- Txy

Txy::Txy(int n) : Fn(CheckedCount(n)), FOwn(static_cast<std::size_t>(n)), Fxy(FOwn.data()) {}

Txy::Txy(int n, Tcoords* storage) : Fn(CheckedCount(n)), Fxy(storage) {}

Txy::Txy(const Txy& other)
    : Fn(other.Fn), FOwn(other.Fxy, other.Fxy + other.Fn), Fxy(FOwn.data()), Fid(other.Fid) {}

Txy::Txy(Txy&& other) : Fn(0), Fxy(nullptr) {
  Take(other);
}

void Txy::Take(Txy& other) {
  Fn = other.Fn;
  Fid = std::move(other.Fid);
  if (other.Fxy == other.FOwn.data())
    FOwn = std::move(other.FOwn);
  else
    FOwn.assign(other.Fxy, other.Fxy + other.Fn);
  Fxy = FOwn.data();
  other.Fn = 0;
  other.FOwn.clear();
  other.Fxy = other.FOwn.data();
}

Txy& Txy::operator=(const Txy& other) {
  if (this != &other) *this = Txy(other);
  return *this;
}

Txy& Txy::operator=(Txy&& other) {
  if (this != &other) Take(other);
  return *this;
}

Tcoords Txy::GetXY(int i) const {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TXY.putXY", {i});
  return Fxy[At(i)];
}

void Txy::PutXY(int i, Tcoords xy) {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TXY.putXY", {i});
  Fxy[At(i)] = xy;
}

double Txy::Getij(int i, int j) const {
  if (i < 1 || i > Fn || j < 1 || j > 2) ThrowOutOfBounds("TXY.get", {i, j});
  return j == 1 ? Fxy[At(i)].x : Fxy[At(i)].y;
}

void Txy::Putij(int i, int j, double xx) {
  if (i < 1 || i > Fn || j < 1 || j > 2) ThrowOutOfBounds("TXY.put", {i, j});
  (j == 1 ? Fxy[At(i)].x : Fxy[At(i)].y) = xx;
}

void Txy::ReadFile(TTextFile& f, TCoordNotes* notes) {
  const char sep = DecimalSeparator();
  for (int i = 1; i <= Fn; ++i) {
    double v[2];
    TakeCoordinateLine<2>(f, i, Fn, sep, v, notes);
    Fxy[At(i)] = {v[0], v[1]};
  }
}

void Txy::CopyTo(std::unique_ptr<Txy>& other) const {
  if (!other) other = std::make_unique<Txy>(Fn);
  CopyTo(*other);
}

void Txy::CopyTo(Txy& other) const {
  for (int i = 1; i <= Fn; ++i) other.PutXY(i, Fxy[At(i)]);
}

void Txy::CopyToInt(std::unique_ptr<Tixy>& other) const {
  if (!other) other = std::make_unique<Tixy>(Fn);
  for (int i = 1; i <= Fn; ++i)
    other->Putixy(i, RoundToInt(Fxy[At(i)].x), RoundToInt(Fxy[At(i)].y));
}

void Txy::MultBy(double s) {
  for (Tcoords& p : std::span<Tcoords>(Fxy, static_cast<std::size_t>(Fn))) {
    p.x *= s;
    p.y *= s;
  }
}

namespace {
double& Coord(Tcoords& p, int j) {
  return j == 0 ? p.x : p.y;
}
double& Coord(Tcoords3& p, int j) {
  return j == 0 ? p.x : (j == 1 ? p.y : p.z);
}

// Centres the points and divides them by their size; needs points that are not all equal.
template <typename Point, int Dims>
double NormalizePoints(std::span<Point> pts) {
  if (pts.empty()) throw EMathError("Invalid floating point operation: no points to normalize");
  double mean[3] = {0, 0, 0};
  for (Point& p : pts)
    for (int j = 0; j < Dims; ++j) mean[j] += Coord(p, j);
  for (int j = 0; j < Dims; ++j) mean[j] /= static_cast<double>(pts.size());
  double S = 0;
  for (Point& p : pts)
    for (int j = 0; j < Dims; ++j) {
      Coord(p, j) -= mean[j];
      S += Coord(p, j) * Coord(p, j);
    }
  if (S == 0) throw EMathError("Floating point division by zero: all points are equal");
  const double size = std::sqrt(S);
  for (Point& p : pts)
    for (int j = 0; j < Dims; ++j) Coord(p, j) /= size;
  return size;
}
}  // namespace

void Txy::Normalize(double& csize) {
  csize = NormalizePoints<Tcoords, 2>({Fxy, static_cast<std::size_t>(Fn)});
}

void Txy::print(const AddProc& add, int width, int decimal) const {
  add("---" + Fid);
  for (int i = 1; i <= Fn; ++i)
    add(FormatInt(i, 3) + " " + FormatFixedD(Fxy[At(i)].x, width, decimal) + " " +
        FormatFixedD(Fxy[At(i)].y, width, decimal));
}

// ---- Txyz

Txyz::Txyz(int n) : Fn(CheckedCount(n)), Fxyz(static_cast<std::size_t>(n)) {}

Tcoords3 Txyz::GetXYZ(int i) const {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TXYZ.putXYZ", {i});
  return Fxyz[At(i)];
}

void Txyz::PutXYZ(int i, Tcoords3 xyz) {
  if (i < 1 || i > Fn) ThrowOutOfBounds("TXYZ.putXYZ", {i});
  Fxyz[At(i)] = xyz;
}

double Txyz::Getij(int i, int j) const {
  if (i < 1 || i > Fn || j < 1 || j > 3) ThrowOutOfBounds("TXYZ.get", {i, j});
  return Fxyz[At(i)].Get(j);
}

void Txyz::Putij(int i, int j, double xx) {
  if (i < 1 || i > Fn || j < 1 || j > 3) ThrowOutOfBounds("TXYZ.put", {i, j});
  Fxyz[At(i)].Set(j, xx);
}

void Txyz::ReadFile(TTextFile& f, TCoordNotes* notes) {
  const char sep = DecimalSeparator();
  for (int i = 1; i <= Fn; ++i) {
    double v[3];
    TakeCoordinateLine<3>(f, i, Fn, sep, v, notes);
    Fxyz[At(i)] = {v[0], v[1], v[2]};
  }
}

void Txyz::CopyTo(std::unique_ptr<Txyz>& other) const {
  if (!other) other = std::make_unique<Txyz>(Fn);
  for (int i = 1; i <= Fn; ++i) other->PutXYZ(i, Fxyz[At(i)]);
}

void Txyz::Normalize() {
  NormalizePoints<Tcoords3, 3>(Fxyz);
}

void Txyz::print(const AddProc& add, int width, int decimal) const {
  for (int i = 1; i <= Fn; ++i) {
    const Tcoords3& p = Fxyz[At(i)];
    add(FormatInt(i, 3) + " " + FormatFixedD(p.x, width, decimal) + " " +
        FormatFixedD(p.y, width, decimal) + " " + FormatFixedD(p.z, width, decimal));
  }
}

// ---- lists

void TixyList::CopyTo(std::unique_ptr<TixyList>& other) const {
  if (!other) other = std::make_unique<TixyList>();
  other->Clear();
  for (int k = 0; k < Count(); ++k) {
    std::unique_ptr<Tixy> copy;
    Items(k)->CopyTo(copy);
    other->Add(std::move(copy));
  }
}

void TxyList::CopyTo(std::unique_ptr<TxyList>& other) const {
  if (!other) other = std::make_unique<TxyList>();
  other->Clear();
  for (int k = 0; k < Count(); ++k) {
    std::unique_ptr<Txy> copy;
    Items(k)->CopyTo(copy);
    other->Add(std::move(copy));
  }
}

void TxyList::CopyToInt(std::unique_ptr<TixyList>& other) const {
  if (!other) other = std::make_unique<TixyList>();
  for (int k = 0; k < Count(); ++k) {
    std::unique_ptr<Tixy> copy;
    Items(k)->CopyToInt(copy);
    other->Add(std::move(copy));
  }
}
