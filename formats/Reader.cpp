/*
 * Reads landmark text files made of LM= or LM3= header lines, each followed by its coordinate
 * lines and keyword lines, either into a specimen list or, without a list, as one reference
 * specimen. ReadLandmarkFile and ReadReferenceSpecimen both go through ReadImpl. ReadImpl installs
 * the read's report in the file-level globals through TReportScope, so that ReaderBox and
 * ReaderWarning can reach it, and then runs a TLmkReader. Its Run loop splits each line with
 * ReadKeyLine and dispatches to StartSpecimen, ReadCurves or ReadOutlines, and the outline readers
 * below ReadOutlines. ReadImpl settles each outcome: a TStopReading returns false, an EBlockError
 * drops only the broken specimen, and any other error discards everything this read appended.
 */
#include "formats/Reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "model/NumberWrite.h"

// Keys are tested against views, which compare sizes first and the few bytes inline.
using namespace std::string_view_literals;

namespace {

// Set by TReportScope only while a read runs and null otherwise, so a warning outside a read is
// shown at once.
TReadReport* gReport = nullptr;  // the report of the read under way, for the boxes it shows
// The file of the read under way, which supplies the line number of a box; null outside a read.
const TTextFile* gFile = nullptr;

// Shows a box the way the reader does, and notes it with the line it was shown at.
void ReaderBox(const std::string& text) {
  // The entry takes the current line, or 0 without a file, and is flagged false to mark it as a
  // box rather than a warning; the box is shown whether or not a report collects it.
  if (gReport) gReport->Messages.push_back({gFile ? gFile->LineNumber() : 0, text, false});
  ShowError(text);
}

// Something the format accepts but the user must hear of, with its line. Without a report
// to collect it, it is shown at once.
void ReaderWarning(int line, const std::string& text) {
  // With a report, the warning is only collected (flag true) and no box appears.
  if (gReport)
    gReport->Messages.push_back({line, text, true});
  else
    ShowError("Line " + std::to_string(line) + ": " + text);
}

// An outline coordinate rounded to a whole number, or an error that says what it is.
int OutlineCoordinate(double v) {
  // The negated test also rejects NaN, for which every comparison is false, and infinities, so
  // RoundToInt only sees magnitudes below 2147483647.5.
  if (!(std::fabs(v) < 2147483647.5))
    throw ElmkException("Error in file,\noutline coordinate " + FormatRounded(v, 7, 5, '.') +
                        " is outside the range of whole numbers");
  return RoundToInt(v);
}

// Data blocks stop at such a line, so a block shorter than its count cannot swallow the next
// keyword as data.
bool IsKeywordLine(std::string_view line) {
  return line.find('=') != std::string_view::npos;
}

// A block that ends before its count: the error names the header and where it ended.
[[noreturn]] void ThrowShortBlock(const std::string& header, int headerLine, int got,
                                  const char* what, const TTextFile& f, std::string_view line,
                                  bool atEnd) {
  throw EInOutError(header + " at line " + std::to_string(headerLine) + " holds only " +
                    std::to_string(got) + " " + what + " before " +
                    (atEnd ? std::string("the end of the file")
                           : "line " + std::to_string(f.LineNumber()) + ": " + Excerpt(line)));
}

// INT_MIN has no positive int, so negating it would overflow; it is rejected as a range error. Any
// other count gives its magnitude, for example -40 gives 40, and the caller reads the sign
// separately.
int NegatedCount(int m, const std::string& header) {
  if (m == std::numeric_limits<int>::min())
    ThrowRangeError("Range check error: " + header + ", count out of range");
  return m < 0 ? -m : m;
}

// Saves the previous globals and restores them on destruction, which also happens when an
// exception leaves ReadImpl, so a read started within another read puts the outer report back.
class TReportScope {
 public:
  TReportScope(TReadReport* r, const TTextFile& f) : FSavedReport(gReport), FSavedFile(gFile) {
    gReport = r;
    gFile = &f;
  }
  ~TReportScope() {
    gReport = FSavedReport;
    gFile = FSavedFile;
  }
  TReportScope(const TReportScope&) = delete;
  TReportScope& operator=(const TReportScope&) = delete;

 private:
  TReadReport* FSavedReport;
  const TTextFile* FSavedFile;
};

// "value rest" in one string of its exact size.
std::string Joined(const std::string& value, const std::string& rest) {
  // When rest is empty the result ends in a blank; the IMAGE branch trims it, while ID, COMMENT
  // and VARIABLES store it as it is.
  std::string s;
  s.reserve(value.size() + 1 + rest.size());
  s.append(value).append(1, ' ').append(rest);
  return s;
}

// Named in the error hints as the separator the numbers should use.
std::string DecimalText() {
  return std::string(1, DecimalSeparator());
}

// A failed conversion is raised again as ElmkException with the hint appended on its own line.
double ConvertOr(std::string_view word, const std::string& suffix) {
  try {
    return StrToFloatD(word);
  } catch (const EConvertError& e) {
    throw ElmkException(std::string(e.what()) + "\n" + suffix);
  }
}

// A count the rest of the file cannot hold: reading its lines is sure to fail at the end of
// the file, so the lines are checked without building storage of that size first.
bool CannotHold(const TTextFile& f, long long n) {
  // Each item needs at least its line break, so more items than remaining bytes plus one cannot
  // all be present. Callers then read the lines without storage, so a huge count such as
  // LM=1000000000 in a small file allocates nothing. Zero and negative counts give false.
  return n > 0 && static_cast<unsigned long long>(n) > f.RemainingBytes() + 1;
}

// Reading stops early without a message (a missing count).
struct TStopReading {
  // Not an exception class; ReadImpl catches it, returns false and copies Reason into the report.
  std::string Reason;
};

// A broken curve or outline block: only its own specimen is dropped.
class EBlockError : public ElmkException {
 public:
  using ElmkException::ElmkException;
};

// An empty value converts to -1, and so does a literal "-1"; both stop the read. For example,
// "LM=" gives "LM=: the count is missing".
int CountOrStop(const std::string& key, std::string_view value) {
  const int n = StrToIntChecked(value);
  if (n == -1) throw TStopReading{key + "=" + std::string(value) + ": the count is missing"};
  return n;
}

// Replaces %d with count and %s with id and copies every other character. A lone % at the end is
// copied as it stands, because p[1] is then the terminator. A % inside id is not expanded. For
// example, "specimen %d (ID=%s)" with 3 and "a" gives "specimen 3 (ID=a)".
std::string FormatSpecimen(const char* pattern, int count, const std::string& id) {
  std::string s;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 'd') {
      s += std::to_string(count);
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      s += id;
      ++p;
    } else {
      s += *p;
    }
  }
  return s;
}

// Holds the parse state of one file: the current specimen, the split of the last key line, and the
// counts used to check each specimen against the one before it.
class TLmkReader {
 public:
  TLmkReader(TTextFile& f, TdataList* data, bool checkCounts)
      : f(f), Data(data), CheckCounts(checkCounts) {}

  // Answers ok; raises on errors. The specimens begun here are in Data (or Ref without list).
  bool Run();

  // Without a list, Run returns at the second LM line, so Ref holds at most the file's first
  // specimen.
  std::unique_ptr<TSpecimen> Ref;  // the specimen of the list-less mode
  // Specimens from this index on were added by this read; only these are searched by
  // DropCurrentAndRaise and deleted by ReadImpl on failure.
  int FirstAppended = 0;           // Data's count before the call

 private:
  void StartSpecimen(int dims);
  void ReadCurves();
  void ReadOutlines();
  void ReadPointsOutline(TOutlineList& list);
  void ReadRadiiOutline(TOutlineList& list);
  void ReadRadiiXYOutline(TOutlineList& list);
  void ReadChainOutline(TOutlineList& list);
  [[noreturn]] void DropCurrentAndRaise(const char* pattern, const std::string& detail);
  void RequireSpecimen(const char* what) const;
  void ReadCoordinates(TSpecimen& s, int dims);
  void NoteCutNumbers(const TCoordNotes& notes);
  void WarnNegativeCount(int n) const;

  TTextFile& f;
  TdataList* Data;
  bool CheckCounts;
  // The target of the keyword lines that follow an LM line. It is cleared for LM3 before
  // StartSpecimen sets it again, and by DropCurrentAndRaise.
  TSpecimen* specimen = nullptr;
  // Reused by ReadKeyLine for every line, so their memory carries over from line to line.
  std::string key, value, rest;
  // Number of LM and LM3 lines seen so far; it is the 1-based specimen number in messages.
  int count = 0;
  // The landmark count of the last specimen with landmarks. A zero count returns before it is set,
  // and with CheckCounts a zero count is always rejected first.
  int prevN = 0;
  // Both flags are reset at each LM line, so repeated SCALE or ID warnings apply per specimen.
  bool scaleSeen = false;
  bool idSeen = false;

 public:
  int NanLandmarks = 0;
  // Set for a NUL byte; ReadImpl reports it in place of the file's current line.
  int FailLine = 0;  // a line an error names other than the one read last
};

// Each line holding a number that ends in its decimal separator gets its own warning.
void TLmkReader::NoteCutNumbers(const TCoordNotes& notes) {
  for (int line : notes.CutLines)
    ReaderWarning(line, "a number ends with its decimal separator (cut off?)");
}

// The loops over a negative count run zero times, so the block is read as empty.
void TLmkReader::WarnNegativeCount(int n) const {
  if (n < 0)
    ReaderWarning(f.LineNumber(),
                  key + "=" + std::to_string(n) + ": a negative count, read as none");
}

// Whether NaN counts as missing follows NanAsMissing(); the lines read as NaN are added to
// NanLandmarks.
void TLmkReader::ReadCoordinates(TSpecimen& s, int dims) {
  TCoordNotes notes;
  notes.NanMissing = NanAsMissing();
  if (dims == 2)
    s.xy()->ReadFile(f, &notes);
  else
    s.xyz()->ReadFile(f, &notes);
  NanLandmarks += notes.NanLines;
  NoteCutNumbers(notes);
}

void TLmkReader::RequireSpecimen(const char* what) const {
  // The message names the keyword, for example "ID given before LM".
  if (!specimen) throw ElmkException(std::string("Error in file,\n") + what + " given before LM");
}

bool TLmkReader::Run() {
  bool first = true;
  // Cleared here and set by any IMAGE line; ReadImpl restores the earlier value when the read is
  // discarded.
  if (Data) Data->SetAnyImages(false);
  // A crash can leave a file of NUL bytes, which would otherwise read as an empty data set.
  const std::string_view text = f.Text();
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    FailLine =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    throw ElmkException("Error in file,\nnot a text file: a NUL byte at line " +
                        std::to_string(FailLine));
  }
  // The byte order mark is skipped only after the NUL test, which covers the raw text.
  f.SkipByteOrderMark();
  for (;;) {
    // Reaching the end of the file is the only successful exit apart from the list-less early
    // return.
    if (f.SeekEof()) return true;
    ReadKeyLine(f, key, value, rest);
    if (first) {
      first = false;
      // Keys are already upper-cased by ReadKeyLine, so "lm=" passes as well.
      if (key != "LM"sv && key != "LM3"sv)
        throw ElmkException("Invalid format: a lmk file must begin with LM= or LM3=");
    }
    if (key == "LM"sv || key == "LM3"sv) {
      const int dims = key == "LM"sv ? 2 : 3;
      // An LM3 line clears the current specimen before StartSpecimen sets it again; an LM line
      // lets pending messages run once per specimen.
      if (dims == 3)
        specimen = nullptr;
      else
        ProcessMessages();
      ++count;
      // Without a list only the first specimen is read, and the read succeeds at the second
      // header.
      if (!Data && count > 1) return true;
      StartSpecimen(dims);
    } else if (key == "CURVES"sv) {
      ReadCurves();
    } else if (key == "OUTLINES"sv) {
      ReadOutlines();
    } else if (key == "IMAGE"sv) {
      if (Data) Data->SetAnyImages(true);
      RequireSpecimen("IMAGE");
      // A second IMAGE is an error, while a second ID below only warns and keeps the last one.
      if (!specimen->ImageFn().empty())
        throw ElmkException("Error in file,\nIMAGE given more than once\nfor same specimen");
      specimen->SetImageFn(Trim(Joined(value, rest)));
    } else if (key == "ID"sv) {
      RequireSpecimen("ID");
      if (idSeen)
        ReaderWarning(f.LineNumber(), "ID given more than once for specimen " +
                                          std::to_string(count) + ";\nthe last one is kept");
      idSeen = true;
      specimen->SetID(Joined(value, rest));
    } else if (key == "COMMENT"sv) {
      RequireSpecimen("COMMENT");
      if (!specimen->comment().empty())
        throw ElmkException("Error in file,\nCOMMENT given more than once\nfor same specimen");
      specimen->SetComment(Joined(value, rest));
    } else if (key == "VARIABLES"sv) {
      RequireSpecimen("VARIABLES");
      if (!specimen->Variables().empty())
        throw ElmkException("Error in file,\nVARIABLES given more than once\nfor same specimen");
      specimen->SetVariables(Joined(value, rest));
    } else if (key == "SCALE"sv) {
      RequireSpecimen("SCALE");
      // A SCALE of 0 leaves scale() at 0 but sets scaleSeen, so "SCALE=0" then "SCALE=2" warns and
      // keeps 2, while "SCALE=1" then "SCALE=2" raises.
      if (specimen->scale() != 0)
        throw ElmkException("Error in file,\nSCALE given more than once\nfor same specimen");
      if (scaleSeen)
        ReaderWarning(f.LineNumber(), "SCALE given more than once for specimen " +
                                          std::to_string(count) + ";\nthe last one is kept");
      scaleSeen = true;
      std::string v = value;
      // Either decimal character is accepted: the other one is swapped for the current separator
      // before conversion.
      for (char& c : v)
        if (c == OtherDecimalChar()) c = DecimalSeparator();
      specimen->SetScale(StrToFloatD(v));
    } else {
      throw ElmkException("Error in file,\nunrecognized parameter: " + Excerpt(key));
    }
  }
}

// Creates the specimen for the current LM or LM3 line and reads its coordinate lines.
void TLmkReader::StartSpecimen(int dims) {
  scaleSeen = idSeen = false;
  const int n = CountOrStop(key, value);
  // A -1 count has already stopped the read in CountOrStop, so this only catches other negative
  // counts.
  if (n < 0) ThrowRangeError("Range check error: landmark count " + std::to_string(n));
  if (CheckCounts) {
    // With CheckCounts, the first specimen needs at least 3 landmarks and every later one exactly
    // prevN. The 3D messages come from FormatSpecimen with an empty ID.
    if (prevN == 0 && n < 3) {
      throw ElmkException(
          dims == 2
              ? "Error in specimen " + std::to_string(count) + " (ID=),\ntoo few landmarks (" +
                    std::to_string(n) + ")"
              : FormatSpecimen("Error in specimen %d (ID=%s),\ntoo few landmarks", count, ""));
    }
    if (prevN > 0 && n != prevN) {
      throw ElmkException(
          dims == 2 ? "Error in specimen " + std::to_string(count) + ", number of landmarks (" +
                          std::to_string(n) + ")\nnot the same as for previous specimen (" +
                          std::to_string(prevN) + ")"
                    : FormatSpecimen("Error in specimen %d (ID=%s),\nnumber of landmarks not\nthe "
                                     "same as for previous specimen",
                                     count, ""));
    }
  }
  // Lines the file cannot hold are read and checked without storage, so a short block is reported
  // by the line reader before any specimen of that size exists.
  if (CannotHold(f, n)) {
    double v[3];
    TCoordNotes notes;
    notes.NanMissing = NanAsMissing();
    for (int i = 1; i <= n; ++i) ReadCoordinateLine(f, i, n, dims, v, &notes);
  }
  auto made = TSpecimen::Create(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(dims));
  if (!Data) {
    made->SetID("Ref");
    Ref = std::move(made);
    specimen = Ref.get();
  } else {
    // A provisional ID, the list's size before Add, for example "0" for an empty list; an ID line
    // replaces it.
    made->SetID(std::to_string(Data->Count()));
    specimen = Data->Add(std::move(made));
  }
  // A specimen with no landmarks reads no coordinate lines and leaves prevN unchanged.
  if (n == 0) return;
  ReadCoordinates(*specimen, dims);
  // The centroid and extent update runs for 2D specimens only.
  if (dims == 2) specimen->CentroidsAndMinMax();
  prevN = n;
}

// Removes the current specimen, clears the current specimen and raises an EBlockError. ReadImpl
// then keeps the specimens before it and rethrows.
void TLmkReader::DropCurrentAndRaise(const char* pattern, const std::string& detail) {
  // The ID is copied before the specimen is removed, for use in the message.
  const std::string id = specimen ? specimen->ID() : std::string();
  if (Data && specimen) {
    // The search runs from the end down to FirstAppended, so specimens the list held before this
    // read are never deleted.
    for (int k = Data->Count() - 1; k >= FirstAppended; --k)
      if (Data->Items(k) == specimen) {
        Data->Delete(k);
        break;
      }
  }
  if (Ref.get() == specimen) Ref.reset();
  specimen = nullptr;
  throw EBlockError(FormatSpecimen(pattern, count, id) + (detail.empty() ? "" : "\n" + detail));
}

void TLmkReader::ReadCurves() {
  RequireSpecimen("CURVES");
  // A second CURVES line is detected only once the first one created a curve.
  if (specimen->nCurves() > 0)
    throw ElmkException("Error in file,\nCURVES given more than once\nfor same specimen");
  const int c = CountOrStop(key, value);
  WarnNegativeCount(c);
  try {
    for (int i = 0; i < c; ++i) {
      ReadKeyLine(f, key, value, rest);
      if (key != "POINTS"sv) throw ElmkException("Error in file,\nPOINTS= not found");
      const int m = CountOrStop(key, value);
      if (m < 0) ThrowRangeError("Range check error: point count " + std::to_string(m));
      TCoordNotes notes;
      // Lines the file cannot hold are checked first, as in StartSpecimen; the same notes then
      // collect the cut numbers of the real read.
      if (CannotHold(f, m)) {
        double v[2];
        for (int k = 1; k <= m; ++k) ReadCoordinateLine(f, k, m, 2, v, &notes);
      }
      specimen->CreateCurve(static_cast<std::uint32_t>(m))->ReadFile(f, &notes);
      NoteCutNumbers(notes);
    }
  } catch (const EInOutError& e) {
    // A short or malformed block surfaces here as EInOutError and drops only this specimen.
    DropCurrentAndRaise("Error in reading curve for specimen %d (ID=%s)", e.what());
  }
}

void TLmkReader::ReadOutlines() {
  RequireSpecimen("OUTLINES");
  if (specimen->OutlineList())
    throw ElmkException("Error in file,\nOUTLINES given more than once\nfor same specimen");
  const int o = CountOrStop(key, value);
  WarnNegativeCount(o);
  // The list is created before any outline is read, so even "OUTLINES=0" counts as given, and a
  // later OUTLINES line for the same specimen raises.
  specimen->SetOutlineList(std::make_unique<TOutlineList>());
  TOutlineList& list = *specimen->OutlineList();
  try {
    for (int i = 0; i < o; ++i) {
      ReadKeyLine(f, key, value, rest);
      if (key == "POINTS"sv)
        ReadPointsOutline(list);
      else if (key == "RADII"sv)
        ReadRadiiOutline(list);
      else if (key == "RADIIXY"sv)
        ReadRadiiXYOutline(list);
      else if (key == "CHAIN"sv)
        ReadChainOutline(list);
      else
        throw ElmkException("Error in file,\nPOINTS= or CHAIN= or RADII= not found");
    }
  } catch (const EInOutError& e) {
    DropCurrentAndRaise("Error in reading outline for specimen %d (ID=%s", e.what());
  }
}

void TLmkReader::ReadPointsOutline(TOutlineList& list) {
  // Storage is made only when the file can hold m lines; otherwise the lines are still read and
  // checked and the block fails at its end.
  const int m = CheckedCount(CountOrStop(key, value));
  TOutline* o = nullptr;
  if (!CannotHold(f, m))
    o = list.Add(std::make_unique<TOutline>(static_cast<std::uint32_t>(m), 0, 0, OutlineXY, 0, 0));
  const std::string suffix = "Bad decimal character in XY points? should be:" + DecimalText();
  const std::string header = "POINTS=" + value;
  const int headerLine = f.LineNumber();
  std::vector<std::string> words;
  for (int k = 1; k <= m; ++k) {
    // The end test comes before ReadLine, so reading past the last line is reported as the end of
    // the file.
    const bool atEnd = f.Eof();
    const std::string_view line = f.ReadLine();
    if (atEnd || IsKeywordLine(line))
      ThrowShortBlock(header, headerLine, k - 1, "points", f, line, atEnd);
    SplitWords(line, ' ', words);
    if (words.size() < 2)
      throw ElmkException("Error in reading outline points: " + Excerpt(line) +
                          "\ntwo numbers x y expected");
    const double x = ConvertOr(words[0], suffix);
    const double y = ConvertOr(words[1], suffix);
    // Points are stored rounded to whole numbers, after a range check.
    const int ix = OutlineCoordinate(x), iy = OutlineCoordinate(y);
    if (o) {
      o->putPij(static_cast<std::uint32_t>(k), 1, ix);
      o->putPij(static_cast<std::uint32_t>(k), 2, iy);
    }
  }
  if (o) o->SetN(static_cast<std::uint32_t>(m));
}

// The sign of the count gives the direction: RADII=-5 means 5 radii with SetClockwise(true). The
// following line must hold the start point x1 y1 and the centre xBar yBar.
void TLmkReader::ReadRadiiOutline(TOutlineList& list) {
  const int m = CountOrStop(key, value);
  std::string header(f.ReadLine());
  if (CountTokens(header) != 4)
    throw TStopReading{"RADII=" + value + ": the next line must hold x1 y1 xBar yBar"};
  const std::string suffix = "Bad decimal character in radii? should be:" + DecimalText();
  int x1, y1;
  double xBar, yBar;
  try {
    x1 = StrToIntChecked(GetToken(header, 1));
    y1 = StrToIntChecked(GetToken(header, 2));
  } catch (const ElmkException& e) {
    throw ElmkException(std::string(e.what()) + "\n" + suffix);
  }
  xBar = ConvertOr(GetToken(header, 3), suffix);
  yBar = ConvertOr(GetToken(header, 4), suffix);
  const std::string head = "RADII=" + value;
  // Minus one, because the start-and-centre line after the header has already been read.
  const int headerLine = f.LineNumber() - 1;
  const int n = NegatedCount(m, head);
  TOutline* o = nullptr;
  if (!CannotHold(f, n)) {
    o = list.Add(std::make_unique<TOutline>(static_cast<std::uint32_t>(n), x1, y1, OutlineRadii,
                                            xBar, yBar));
    o->SetClockwise(m < 0);
  }
  int k = 0;
  // Radii may be spread over the lines in any grouping, but the total must not pass n. For n=5, "1
  // 2 3" then "4 5" is read, while "1 2 3" then "4 5 6" raises.
  while (k < n) {
    const bool atEnd = f.Eof();
    std::string line(f.ReadLine());
    if (atEnd || IsKeywordLine(line)) ThrowShortBlock(head, headerLine, k, "radii", f, line, atEnd);
    const int words = CountTokens(line);
    if (k + words > n)
      throw ElmkException("Error in file,\n" + head + " at line " + std::to_string(headerLine) +
                          ": more radii than its count at line " + std::to_string(f.LineNumber()));
    for (int w = 1; w <= words; ++w) {
      const double r = ConvertOr(GetToken(line, w), suffix);
      ++k;
      if (o) o->putri(static_cast<std::uint32_t>(k), r);
    }
  }
  if (o) o->SetN(static_cast<std::uint32_t>(n));
}

// Read like the POINTS outline, but the values are stored as radius pairs with putRij and tokens
// are taken with GetToken.
void TLmkReader::ReadRadiiXYOutline(TOutlineList& list) {
  const int m = CheckedCount(CountOrStop(key, value));
  TOutline* o = nullptr;
  if (!CannotHold(f, m))
    o = list.Add(
        std::make_unique<TOutline>(static_cast<std::uint32_t>(m), 0, 0, OutlineRadiiXY, 0, 0));
  const std::string suffix = "Bad decimal character in XY radii?";
  const std::string header = "RADIIXY=" + value;
  const int headerLine = f.LineNumber();
  for (int k = 1; k <= m; ++k) {
    const bool atEnd = f.Eof();
    std::string line(f.ReadLine());
    if (atEnd || IsKeywordLine(line))
      ThrowShortBlock(header, headerLine, k - 1, "points", f, line, atEnd);
    if (CountTokens(line) < 2)
      throw ElmkException("Error in reading outline points: " + Excerpt(line) +
                          "\ntwo numbers x y expected");
    const double x = ConvertOr(GetToken(line, 1), suffix);
    const double y = ConvertOr(GetToken(line, 2), suffix);
    const int ix = OutlineCoordinate(x), iy = OutlineCoordinate(y);
    if (o) {
      o->putRij(static_cast<std::uint32_t>(k), 1, ix);
      o->putRij(static_cast<std::uint32_t>(k), 2, iy);
    }
  }
  if (o) o->SetN(static_cast<std::uint32_t>(m));
}

// Reads a chain-code outline: a start point, then single-digit codes 0 to 7 up to the count.
void TLmkReader::ReadChainOutline(TOutlineList& list) {
  const int m = CountOrStop(key, value);
  const std::string header = "CHAIN=" + value;
  const int headerLine = f.LineNumber();
  int x1, y1;
  try {
    // The start point comes from the line after the header. SkipLine then drops whatever else that
    // line holds.
    x1 = f.ReadInteger();
    y1 = f.ReadInteger();
  } catch (const EInOutError& e) {
    throw EInOutError(header + " at line " + std::to_string(headerLine) +
                      ": the start point x y must be two whole numbers (" + e.what() + ")");
  }
  f.SkipLine();
  const auto max = static_cast<std::uint32_t>(CheckedCount(m));
  // Unlike the other outline readers, this one makes the outline without a CannotHold test.
  TOutline* o = list.Add(std::make_unique<TOutline>(max, x1, y1, OutlineChain, 0, 0));
  // Codes are taken line by line: a keyword line ends the block, so that a count larger than
  // the codes can never take in the next specimen's lines.
  int k = 0;
  while (k < m) {
    const bool atEnd = f.Eof();
    const std::string_view line = f.ReadLine();
    if (atEnd || IsKeywordLine(line))
      ThrowShortBlock(header, headerLine, k, "codes", f, line, atEnd);
    // Only the digits 0 to 7 are taken, and blanks and other characters are skipped. For CHAIN=5,
    // "0 1 2" then "3 4 7 7" gives 0,1,2,3,4, and the last "7 7" is ignored.
    for (char c : line) {
      if (c >= '0' && c <= '7')
        o->Puti(static_cast<std::uint32_t>(++k), static_cast<std::uint8_t>(c - '0'));
      if (k == m) break;  // the rest of the line is ignored
    }
  }
  o->SetN(max);
}

// Runs one read and settles its outcome, so that the list and Ref end in a consistent state on
// every path out.
bool ReadImpl(TTextFile& f, TSpecimen*& specimen, TdataList* Data, std::unique_ptr<TSpecimen>* Ref,
              bool CheckCounts, TReadReport* report) {
  TReportScope scope(report, f);
  TLmkReader reader(f, Data, CheckCounts);
  // Kept so that a discarded read can restore the list's image flag.
  const bool anyImagesBefore = Data ? Data->AnyImages() : false;
  if (Data) reader.FirstAppended = Data->Count();
  // A failed read keeps what the list held before the call.
  auto discardAppended = [&]() {
    if (!Data) return;
    while (Data->Count() > reader.FirstAppended) Data->Delete(Data->Count() - 1);
    Data->SetAnyImages(anyImagesBefore);
  };
  // Runs on every path, and before rethrowing. It hands Ref over and sets specimen to Ref or the
  // list's first item, which may predate this read.
  auto finish = [&]() {
    if (report) {
      report->Line = reader.FailLine ? reader.FailLine : f.LineNumber();
      report->NanLandmarks = reader.NanLandmarks;
    }
    if (Ref) *Ref = std::move(reader.Ref);
    specimen = Ref ? Ref->get() : (Data && Data->Count() > 0 ? Data->Items(0) : nullptr);
  };
  bool ok = false;
  try {
    ok = reader.Run();
  } catch (const TStopReading& stop) {
    ok = false;
    if (report) report->Stop = stop.Reason;
  } catch (const EBlockError&) {
    finish();
    if (report) report->KeptBefore = Data && Data->Count() > reader.FirstAppended;
    throw;
  } catch (...) {
    discardAppended();
    reader.Ref.reset();
    finish();
    throw;
  }
  if (!ok) {
    discardAppended();
    reader.Ref.reset();
  }
  finish();
  return ok;
}

}  // namespace

// Reads into Data; with CheckCounts every specimen must match the landmark count of the first.
bool ReadLandmarkFile(TTextFile& f, TSpecimen*& specimen, TdataList& Data, bool CheckCounts,
                      TReadReport* report) {
  return ReadImpl(f, specimen, &Data, nullptr, CheckCounts, report);
}

// Clears the caller's specimen first, so a failed read leaves it empty; landmark counts are not
// checked.
bool ReadReferenceSpecimen(TTextFile& f, std::unique_ptr<TSpecimen>& specimen,
                           TReadReport* report) {
  TSpecimen* first = nullptr;
  specimen.reset();
  return ReadImpl(f, first, nullptr, &specimen, false, report);
}

namespace {
// Trim without a copy: the bytes up to and including the blank go from both ends.
std::string_view TrimmedView(std::string_view s) {
  // Strips every byte up to and including the blank, so tabs, carriage returns and other control
  // bytes go too.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}
}  // namespace

// Splits "KEY=value rest". The key is upper-cased in ASCII but not trimmed, so "LM =" yields "LM
// ", which matches no keyword. Words are split at blanks only. For example, "Id=  Leaf 12  " gives
// "ID", "Leaf" and "12".
void ReadKeyLine(TTextFile& f, std::string& key, std::string& value, std::string& rest) {
  const std::string_view line = f.ReadLine();
  const auto eq = line.find('=');
  // Taking the line as more of the previous keyword would change what that keyword said.
  if (eq == std::string_view::npos)
    throw ElmkException("Error in input file, \"=\" not found\nin the line: " + Excerpt(line));
  // Assigned in place, so that the strings of one read keep their memory from line to line.
  key.assign(line.data(), eq);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string_view text = TrimmedView(line.substr(eq + 1));
  const auto blank = text.find(' ');
  if (blank == std::string_view::npos) {
    value.assign(text);
    rest.clear();
  } else {
    value.assign(text.substr(0, blank));
    rest.assign(TrimmedView(text.substr(blank + 1)));
  }
}

// Trims the caller's string in place, then counts the runs of non-blank characters: "  1 2  3 "
// gives 3.
int CountTokens(std::string& s) {
  s = Trim(s);
  int n = 0;
  bool inWord = false;
  for (char c : s) {
    if (c == ' ')
      inWord = false;
    else if (!inWord)
      inWord = true, ++n;
  }
  return n;
}

// Returns the k-th blank-separated word, counted from 1. A k of 0 or less gives an empty result
// with no box; too few words show a box and also give an empty result. For example, token 2 of "a
// b c" is "b".
std::string GetToken(std::string_view s, int k) {
  if (k <= 0) return {};
  const std::string t = Trim(s);
  int n = 0;
  std::size_t p = 0;
  while (p < t.size()) {
    while (p < t.size() && t[p] == ' ') ++p;
    if (p >= t.size()) break;
    const std::size_t b = p;
    while (p < t.size() && t[p] != ' ') ++p;
    if (++n == k) return t.substr(b, p - b);
  }
  ReaderBox("Too few tokens in input parameter line");
  return {};
}

// The empty case returns -1, the same value CountOrStop treats as a missing count. Text that is
// not an integer raises.
int StrToIntChecked(std::string_view s) {
  if (s.empty()) return -1;
  int v;
  if (!TryStrToInt(s, v))
    throw ElmkException("Error in file,\n\"" + Excerpt(s) + "\" not a valid integer");
  return v;
}

// Counts the LM and LM3 lines without parsing them. As in ReadKeyLine, leading blanks are skipped,
// the key is upper-cased and not trimmed at its end, so "LM =" is not counted.
int CountSpecimenLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int n = 0;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t end = text.find('\n', p);
    if (end == std::string_view::npos) end = text.size();
    std::size_t b = p;
    while (b < end && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    const std::string_view line = text.substr(b, end - b);
    const auto eq = line.find('=');
    if (eq != std::string_view::npos) {
      const std::string key = UpperCase(line.substr(0, eq));
      if (key == "LM" || key == "LM3") ++n;
    }
    p = end + 1;
  }
  return n;
}

std::string PartialReadText(int kept, int atLeast, int line) {
  return "read " + std::to_string(kept) + " of at least " + std::to_string(atLeast) +
         " specimens: error at line " + std::to_string(line);
}
