/*
 * Prints one tab-separated row per specimen for each data file named on the command line, then a
 * specimens= total for that file. Decimal and NaN options are taken out of the arguments first,
 * and anything else starting with "--" is refused. A file that fails to read sets the exit status
 * to 1, and the remaining files are still listed.
 */
#include <cstdio>
#include <ostream>

#include "cli/Commands.h"

namespace {
std::string FormatG(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::uint32_t CurvePoints(const TSpecimen& s) {
  std::uint32_t total = 0;
  // Curves are counted from 1, so i runs through 1..nCurves inclusive; a specimen without curves
  // gives 0 points.
  for (std::uint32_t i = 1; i <= s.nCurves(); ++i) total += s.GetNcurvesI(i);
  return total;
}
}  // namespace

int RunInfo(const TCliArgs& args, std::ostream& out, std::ostream& err) {
  // The options chosen here hold for this command only.
  TDecimalScope decimal(DecimalSeparator());
  TNanMissingScope nan(NanAsMissing());
  std::vector<std::string> files;
  for (const std::string& a : args) {
    if (TakeDecimalOption(a) || TakeNanOption(a)) continue;
    if (a.rfind("--", 0) == 0) throw std::invalid_argument("unknown option " + a);
    files.push_back(a);
  }
  if (files.empty()) throw std::invalid_argument("no file given");
  int status = 0;
  for (const std::string& path : files) {
    TdataList data;
    if (!CliReadDataFile(path, data, err)) {
      status = 1;
      continue;
    }
    for (int k = 0; k < data.Count(); ++k) {
      const TSpecimen& s = *data.Items(k);
      out << (k + 1) << '\t' << TrimRight(s.ID()) << '\t' << s.nDims() << '\t' << s.nLM() << '\t'
          << s.nCurves() << '\t' << CurvePoints(s) << '\t'
          << (s.OutlineList() ? s.OutlineList()->Count() : 0) << '\t' << s.ImageFn() << '\t'
          << FormatG(s.scale()) << '\n';
    }
    out << "specimens=" << data.Count() << '\n';
  }
  return status;
}
