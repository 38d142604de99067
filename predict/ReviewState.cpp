/*
 * Records and reloads which specimens hold unreviewed predicted landmarks, in a side file next to
 * the data file. SaveReviewState writes a header line, then one tab-separated line per mark: the
 * 1-based position, the image file name without its folder, and the trimmed ID text.
 * LoadReviewState builds the same fields from the loaded data and keeps a mark only when all three
 * still match, so both functions must keep producing these fields in the same form.
 */
#include "predict/ReviewState.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "formats/SafeReplace.h"
#include "formats/Writer.h"

namespace {
constexpr const char* kHeader = "MORVEX2 PREDICTED, NOT REVIEWED 1";
}

std::string ReviewFileFor(const std::string& dataFile) {
  return dataFile + ".predicted";
}

std::set<int> LoadReviewState(const std::string& dataFile, const TdataList& data) {
  std::set<int> out;
  std::ifstream in(ReviewFileFor(dataFile), std::ios::binary);
  if (!in) return out;
  std::string line;
  // A missing or different header gives an empty set, so a file in another format is ignored
  // rather than misread.
  if (!std::getline(in, line) || line != kHeader) return out;
  while (std::getline(in, line)) {
    const auto t1 = line.find('\t');
    // When the first tab is missing, t2 stays npos and the line is skipped below.
    const auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    int k = 0;
    // Positions are 1-based. With 2 specimens, a line starting "3" is dropped.
    if (!TryStrToInt(line.substr(0, t1), k) || k < 1 || k > data.Count()) continue;
    const TSpecimen& s = *data.Items(k - 1);
    if (ExtractFileName(s.ImageFn()) == line.substr(t1 + 1, t2 - t1 - 1) &&
        Trim(LmkLineText(s.ID())) == line.substr(t2 + 1))
      out.insert(k - 1);
  }
  return out;
}

void SaveReviewState(const std::string& dataFile, const TdataList& data,
                     const std::set<int>& unreviewed) {
  const std::string path = ReviewFileFor(dataFile);
  std::string text = std::string(kHeader) + "\n";
  int n = 0;
  for (int k : unreviewed) {
    // Out-of-range positions are skipped and not counted in n.
    if (k < 0 || k >= data.Count()) continue;
    const TSpecimen& s = *data.Items(k);
    // As the LMK file will hold them: the writer may drop the folder and reflow the ID.
    text += std::to_string(k + 1) + "\t" + ExtractFileName(s.ImageFn()) + "\t" +
            Trim(LmkLineText(s.ID())) + "\n";
    ++n;
  }
  // With nothing to write, the side file is removed. The error_code absorbs failures such as the
  // file not existing.
  if (n == 0) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return;
  }
  SafeReplaceFile(path, [&](TTextOut& out) { out.Write(text); });
}
