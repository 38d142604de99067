/*
 * Traces the outline around each --at point of one image thresholded at a chosen grey level. Each
 * traced outline is turned into the chosen stored form and written to out as the text of a
 * one-specimen landmark file, followed by its area, perimeter and centroid. Options are parsed
 * before the image is loaded. An outline that is empty, cut off or cannot be stored sets exit
 * status 1, and the next point is tried.
 */
#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "cli/Commands.h"
#include "formats/Writer.h"
#include "imaging/ImageFiles.h"
#include "imaging/PixelView.h"
#include "outline/core/OutlineConvert.h"
#include "outline/core/OutlineMeasure.h"
#include "outline/core/Tracer.h"

namespace {

// The stored forms selected by --form=chain, xy, radii and radiixy.
enum class TForm { Chain, XY, Radii, RadiiXY };

struct TTraceOptions {
  // Start points in bitmap coordinates; one trace per pair, in the order given.
  std::vector<std::pair<int, int>> At;
  // Grey level, checked to lie in 0..255; --light clears Dark.
  int Threshold = 128;
  bool Dark = true;
  bool Clockwise = false;
  TForm Form = TForm::Chain;
  long long Count = 0;  // 0: all
  // Only the xy form uses this; SaveAsXY receives its negation.
  bool ByLength = false;
};

// Throws invalid_argument naming the option when s is not a whole number.
int ParseInt(const std::string& s, const std::string& what) {
  int v;
  if (!TryStrToInt(s, v))
    throw std::invalid_argument(what + " takes a whole number, not '" + s + "'");
  return v;
}

// The text after prefix; the caller has already checked that a starts with it.
std::string Value(const std::string& a, const std::string& prefix) {
  return a.substr(prefix.size());
}

TTraceOptions ParseOptions(const TCliArgs& args, std::string& image) {
  TTraceOptions o;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (TakeDecimalOption(a)) continue;
    // --at takes "X,Y" either as the next argument or after '=', and may be repeated; "--at=10,20"
    // adds the pair (10, 20), split at the first comma.
    if (a == "--at" || a.rfind("--at=", 0) == 0) {
      std::string v;
      if (a == "--at") {
        if (i + 1 >= args.size()) throw std::invalid_argument("--at needs X,Y");
        v = args[++i];
      } else {
        v = Value(a, "--at=");
      }
      const auto comma = v.find(',');
      if (comma == std::string::npos)
        throw std::invalid_argument("--at needs X,Y, not '" + v + "'");
      o.At.push_back({ParseInt(v.substr(0, comma), "--at"), ParseInt(v.substr(comma + 1), "--at")});
    } else if (a.rfind("--threshold=", 0) == 0) {
      o.Threshold = ParseInt(Value(a, "--threshold="), "--threshold");
      if (o.Threshold < 0 || o.Threshold > 255)
        throw std::invalid_argument("--threshold must lie in 0..255");
    } else if (a == "--light") {
      o.Dark = false;
    } else if (a == "--clockwise") {
      o.Clockwise = true;
    } else if (a == "--by-length") {
      o.ByLength = true;
    } else if (a.rfind("--form=", 0) == 0) {
      const std::string f = Value(a, "--form=");
      if (f == "chain")
        o.Form = TForm::Chain;
      else if (f == "xy")
        o.Form = TForm::XY;
      else if (f == "radii")
        o.Form = TForm::Radii;
      else if (f == "radiixy")
        o.Form = TForm::RadiiXY;
      else
        throw std::invalid_argument("--form takes chain, xy, radii or radiixy");
    } else if (a.rfind("--count=", 0) == 0) {
      // Values below 2 are refused, so 0 (all points) is reached only by leaving the option out.
      o.Count = ParseInt(Value(a, "--count="), "--count");
      if (o.Count < 2) throw std::invalid_argument("--count must be at least 2");
    } else if (a.rfind("--", 0) == 0) {
      throw std::invalid_argument("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 1) throw std::invalid_argument("give one image file");
  if (o.At.empty()) throw std::invalid_argument("give at least one --at X,Y");
  image = files[0];
  return o;
}

// Formats v with a printf format such as "%.1f"; text longer than the 64-byte buffer is cut.
std::string Num(double v, const char* fmt) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// The stored form of the trial outline, as the save commands of the outline menu make it.
std::unique_ptr<TOutline> StoredForm(TOutline& trial, const TTraceOptions& o, int gridHeight,
                                     std::ostream& err) {
  const std::uint32_t n = trial.n();
  // m is the number of points wanted. With no --count all n are kept; with n = 500, --count=64
  // gives m = 64, while --count=600 is refused below.
  std::uint32_t m = o.Count == 0 ? n : static_cast<std::uint32_t>(o.Count);
  if (m > n) {
    err << "--count=" << o.Count << " is more than the outline's " << n << " points\n";
    return nullptr;
  }
  switch (o.Form) {
    case TForm::Chain:
      // The chain form uses neither m nor Clockwise.
      return SaveAsChain(trial);
    case TForm::XY:
      return SaveAsXY(trial, m, o.Clockwise, !o.ByLength, gridHeight).Entry;
    case TForm::Radii:
      return SaveAsRadii(trial, m, o.Clockwise).Entry;
    case TForm::RadiiXY:
      return SaveAsRadiiXY(trial, m, o.Clockwise).Entry;
  }
  // Reached only for a TForm value outside the four cases.
  return nullptr;
}

}  // namespace

int RunTrace(const TCliArgs& args, std::ostream& out, std::ostream& err) {
  TDecimalScope decimal(DecimalSeparator());
  std::string image;
  const TTraceOptions o = ParseOptions(args, image);

  TIEBitmap bmp;
  std::string error;
  if (!LoadImageFile(image, bmp, error)) {
    err << image << ": " << error << "\n";
    return 1;
  }
  TThresholdGrid grid;
  int rows = 0, cols = 0;
  // The grid is built once and shared by every --at trace.
  BuildThresholdGrid(PixelViewOf(bmp), rows, cols, grid);

  TTraceSettings s;
  s.Threshold = o.Threshold;
  s.Dark = o.Dark;
  s.Clockwise = o.Clockwise;
  int rc = 0;
  for (const auto& [x, y] : o.At) {
    TTraceResult t = TraceOutline(grid, x, y, s);
    // A missing or empty outline is reported, and the next start point is tried.
    if (!t.Outline || t.Outline->n() == 0) {
      err << "no outline!\n";
      rc = 1;
      continue;
    }
    if (t.CutOff) {
      // An open chain is no outline: neither stored nor measured as one.
      err << image << ":" << t.StatusText << "\n";
      rc = 1;
      continue;
    }
    try {
      // Only the stored copy is written; the measurements below use the traced chain itself.
      std::unique_ptr<TOutline> stored = StoredForm(*t.Outline, o, grid.GridHeight(), err);
      if (!stored) {
        rc = 1;
        continue;
      }
      TdataList data;
      // A one-specimen list holding the stored outline lets WriteLandmarkFile format it as in a
      // data file.
      TSpecimen* specimen = data.Add(std::make_unique<TSpecimen>(0, 2));
      specimen->SetOutlineList(std::make_unique<TOutlineList>());
      specimen->OutlineList()->Add(std::move(stored));
      TTextOut text;
      WriteLandmarkFile(text, data, false, false, "");
      // Carriage returns are dropped, so every line on out ends in a plain newline.
      for (const char c : text.Text())
        if (c != '\r') out << c;
    } catch (const EMorvexError& e) {
      err << image << ": " << e.what() << "\n";
      rc = 1;
      continue;
    }
    // Area, centroid and perimeter are taken from the traced chain, not from the stored form, with
    // 0 passed as the second argument to both.
    const TAreaResult area = EnclosedArea(*t.Outline, 0);
    out << "area=" << Num(area.Area, "%.1f") << "\n";
    out << "perimeter=" << Num(ChainPerimeter(*t.Outline, 0).Perimeter, "%.4f") << "\n";
    out << "centroid=" << Num(area.Centroid.x, "%.3f") << ", " << Num(area.Centroid.y, "%.3f")
        << "\n";
  }
  return rc;
}
