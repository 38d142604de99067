#pragma once
// Vectors and point lists with 1-based, bounds-tested access.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TTextFile;

struct Tcoords {
  double x = 0;
  double y = 0;
  bool operator==(const Tcoords&) const = default;
};

struct Ticoords {
  int x = 0;
  int y = 0;
  bool operator==(const Ticoords&) const = default;
};

struct Tcoords3 {
  double x = 0;
  double y = 0;
  double z = 0;
  // Coordinate j, 1 for x, 2 for y, 3 for z.
  double Get(int j) const;
  void Set(int j, double v);
  bool operator==(const Tcoords3&) const = default;
};

// Receives one line of text; the print operations send their output through it.
using AddProc = std::function<void(const std::string& s)>;

class TiVect {
 public:
  explicit TiVect(int n);
  int n() const { return Fn; }
  int geti(int i) const;
  void Puti(int i, int ii);
  void CopyTo(std::unique_ptr<TiVect>& dest) const;
  void print(const AddProc& add, int width) const;

 private:
  std::vector<int> FiVect;
  int Fn;
};

class TVect {
 public:
  explicit TVect(int n);
  int n() const { return Fn; }
  const std::string& comment() const { return Fcomment; }
  void SetComment(std::string c) { Fcomment = std::move(c); }
  double Average() const { return FAverage; }
  void SetAverage(double a) { FAverage = a; }

  double geti(int i) const;
  void Puti(int i, double x);
  void Zero();
  void ScalarMult(double f);
  void Inverse();
  void MinMax(double& min, double& max) const;
  void GetAverage();
  void CopyTo(std::unique_ptr<TVect>& dest) const;
  void print(const AddProc& add, unsigned width, unsigned decimal) const;
  void save(const std::string& fnm, int width, int decimal) const;

 private:
  int Fn;
  std::vector<double> FVect;
  double FAverage = 0;
  std::string Fcomment;
};

class Tixy {
 public:
  explicit Tixy(int n);
  int n() const { return Fn; }
  void IncreaseSize(int num);
  void DeletePoint(int i);
  Ticoords GetXY(int i) const;
  void PutXY(int i, Ticoords ixy);
  int Getij(int i, int j) const;
  void Putij(int i, int j, int xx);
  void Getixy(int i, int& xx, int& yy) const;
  void Putixy(int i, int xx, int yy);
  void CopyTo(std::unique_ptr<Tixy>& Another) const;
  void print(const AddProc& add, int width) const;
  void save(const std::string& fname, const std::string& comment) const;

 private:
  int Fn;
  std::vector<Ticoords> Fixy;
};

// What reading coordinate lines noticed that is not an error.
struct TCoordNotes {
  bool NanMissing = false;    // lines marked NaN or NA become missing points (every value -1)
  int NanLines = 0;           // how many did
  std::vector<int> CutLines;  // lines with a number that ends in its decimal separator ("6.")
};

class Txy {
 public:
  explicit Txy(int n);
  // n points in storage that the caller made and keeps for the life of this object, or of
  // its last copy's source (copies and moves take points of their own).
  Txy(int n, Tcoords* storage);
  Txy(const Txy& other);
  Txy(Txy&& other);
  Txy& operator=(const Txy& other);
  Txy& operator=(Txy&& other);
  ~Txy() = default;
  int n() const { return Fn; }
  const std::string& ID() const { return Fid; }
  void SetID(std::string id) { Fid = std::move(id); }

  Tcoords GetXY(int i) const;
  void PutXY(int i, Tcoords xy);
  double Getij(int i, int j) const;
  void Putij(int i, int j, double xx);
  // Reads n coordinate lines (two numbers each) from f into points 1..n.
  void ReadFile(TTextFile& f, TCoordNotes* notes = nullptr);
  void CopyTo(std::unique_ptr<Txy>& other) const;
  // Points 1..n into other, which must hold at least n.
  void CopyTo(Txy& other) const;
  void CopyToInt(std::unique_ptr<Tixy>& other) const;
  void MultBy(double s);
  void Normalize(double& csize);
  void print(const AddProc& add, int width, int decimal) const;
  void save(const std::string& fname, const std::string& comment) const;

  // Direct view of the points for fast loops; always exactly n elements.
  std::span<const Tcoords> Points() const { return {Fxy, static_cast<std::size_t>(Fn)}; }

 private:
  // The points, name and count of other, in storage of our own; other is left empty.
  void Take(Txy& other);
  int Fn;
  std::vector<Tcoords> FOwn;  // the points, unless they are in the caller's storage
  Tcoords* Fxy;               // the points, wherever they are
  std::string Fid;
};

class Txyz {
 public:
  explicit Txyz(int n);
  int n() const { return Fn; }
  Tcoords3 GetXYZ(int i) const;
  void PutXYZ(int i, Tcoords3 xyz);
  double Getij(int i, int j) const;
  void Putij(int i, int j, double xx);
  void ReadFile(TTextFile& f, TCoordNotes* notes = nullptr);
  void CopyTo(std::unique_ptr<Txyz>& other) const;
  void Normalize();
  void print(const AddProc& add, int width, int decimal) const;
  void save(const std::string& fname, const std::string& comment) const;

  const std::vector<Tcoords3>& Points() const { return Fxyz; }

 private:
  int Fn;
  std::vector<Tcoords3> Fxyz;
};

// Flags of ParseCoordinateLine's answer.
constexpr unsigned kCoordNan = 1;  // a NaN line taken as a missing point
constexpr unsigned kCoordCut = 2;  // a number ends in its decimal separator

// Parses one coordinate line of dims numbers (2 or 3) into out, with the reader's messages:
// the other decimal character, the word count, NaN and infinite values, the conversion.
// With nanMissing a line holding NaN or NA gives -1 for every value instead of an error.
unsigned ParseCoordinateLine(std::string_view s, int dims, double* out, bool nanMissing = false);
// Reads line i of n coordinate lines from f; the end of the file is an error that says so.
unsigned ReadCoordinateLine(TTextFile& f, int i, int n, int dims, double* out,
                            TCoordNotes* notes = nullptr);
// On by default. Off, every line takes the general word-by-word parse: the reference that
// tests hold the plain-decimal parse to.
void SetPlainCoordinateLines(bool on);

// An owning, ordered list; item positions are 0-based.
template <typename T>
class TOwnedList {
 public:
  TOwnedList() = default;
  TOwnedList(TOwnedList&&) noexcept = default;
  TOwnedList& operator=(TOwnedList&&) noexcept = default;
  // Newest first: memory goes back in the reverse of the order it was taken, so the heap is
  // left in one piece and the next large read takes its memory quickly (a reread of a big
  // file was a sixth slower after a list freed oldest first).
  ~TOwnedList() { Clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  T* Items(int k) const;
  T* Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
  }
  void Insert(int k, std::unique_ptr<T> item);
  // Takes item k out of the list and hands it to the caller.
  std::unique_ptr<T> Extract(int k);
  // Puts item in place k and answers the item that was there.
  std::unique_ptr<T> Replace(int k, std::unique_ptr<T> item);
  void Delete(int k) { Extract(k); }
  void Clear() {
    while (!FItems.empty()) FItems.pop_back();
  }

 private:
  void CheckIndex(int k) const;
  std::vector<std::unique_ptr<T>> FItems;
};

[[noreturn]] void ThrowListIndex(int k);

template <typename T>
void TOwnedList<T>::CheckIndex(int k) const {
  if (k < 0 || k >= Count()) ThrowListIndex(k);
}

template <typename T>
T* TOwnedList<T>::Items(int k) const {
  CheckIndex(k);
  return FItems[static_cast<std::size_t>(k)].get();
}

template <typename T>
void TOwnedList<T>::Insert(int k, std::unique_ptr<T> item) {
  if (k < 0 || k > Count()) ThrowListIndex(k);
  FItems.insert(FItems.begin() + k, std::move(item));
}

template <typename T>
std::unique_ptr<T> TOwnedList<T>::Extract(int k) {
  CheckIndex(k);
  auto item = std::move(FItems[static_cast<std::size_t>(k)]);
  FItems.erase(FItems.begin() + k);
  return item;
}

template <typename T>
std::unique_ptr<T> TOwnedList<T>::Replace(int k, std::unique_ptr<T> item) {
  CheckIndex(k);
  std::swap(FItems[static_cast<std::size_t>(k)], item);
  return item;
}

class TixyList : public TOwnedList<Tixy> {
 public:
  void CopyTo(std::unique_ptr<TixyList>& other) const;
};

class TxyList : public TOwnedList<Txy> {
 public:
  void CopyTo(std::unique_ptr<TxyList>& other) const;
  void CopyToInt(std::unique_ptr<TixyList>& other) const;
};
