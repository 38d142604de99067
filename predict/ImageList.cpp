/*
 * Turns a mix of file and folder names into a sorted, duplicate-free list of image paths, and
 * builds a landmark-free data list from such paths. NaturalLess supplies the order.
 * ResolveSpecimenImage later maps a specimen's stored image name back to a file on disk, relative
 * to the data file's folder.
 */
#include "predict/ImageList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "model/Errors.h"
#include "model/Specimen.h"
#include "model/Text.h"

namespace fs = std::filesystem;

bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (std::isdigit(ca) && std::isdigit(cb)) {
      // Both sides start a digit run here; ei and ej are moved to the end of each run.
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      // Compare by value without converting (runs may be longer than any integer).
      std::size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // A shorter run without zeros is a smaller value: in "img2" against "img10" the lengths are
      // 1 and 2, so "img2" comes first.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      // "a007" against "a7": both values are 7, the runs have lengths 3 and 1, so "a7" sorts
      // first.
      if (ei - i != ej - j) return ei - i < ej - j;  // fewer leading zeros first
      i = ei;
      j = ej;
      continue;
    }
    const int la = std::tolower(ca), lb = std::tolower(cb);
    if (la != lb) return la < lb;
    ++i;
    ++j;
  }
  // When one string is a case-blind prefix of the other, the shorter remainder comes first: "abc"
  // before "abcd".
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // a total order for names that differ only in case
}

bool IsImageFileName(const std::string& name) {
  static const std::set<std::string> exts = {".JPG",  ".JPEG", ".PNG", ".BMP", ".TIF",
                                             ".TIFF", ".GIF",  ".PGM", ".PPM", ".WEBP"};
  // The extension is upper-cased before lookup, so ".jpg" and ".Tif" match as well.
  return exts.count(UpperCase(ExtractFileExt(name))) != 0;
}

std::vector<std::string> CollectImageFiles(const std::vector<std::string>& items, bool recursive) {
  std::vector<std::string> files;
  for (const std::string& item : items) {
    std::error_code ec;
    const fs::path p(item);
    if (fs::is_directory(p, ec)) {
      auto add = [&](const fs::directory_entry& e) {
        std::error_code ec2;
        // An entry whose type cannot be read is skipped through ec2 instead of stopping the scan.
        if (e.is_regular_file(ec2) && IsImageFileName(e.path().filename().string()))
          files.push_back(fs::absolute(e.path()).lexically_normal().string());
      };
      if (recursive) {
        for (const auto& e :
             fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied, ec))
          add(e);
      } else {
        for (const auto& e : fs::directory_iterator(p, ec)) add(e);
      }
      // ec holds an error from opening the folder.
      if (ec) throw EInOutError("Cannot read the folder " + item + ": " + ec.message());
    } else if (fs::is_regular_file(p, ec)) {
      if (!IsImageFileName(item)) throw EInOutError("Not an image file: " + item);
      // Absolute, lexically normal paths let "./a.png" and "a.png" become one entry after the sort
      // and unique.
      files.push_back(fs::absolute(p).lexically_normal().string());
    } else {
      throw EInOutError("No such file or folder: " + item);
    }
  }
  std::sort(files.begin(), files.end(), NaturalLess);
  // Since NaturalLess ends with a plain comparison, equal paths sit next to each other after
  // sorting, so unique removes every repeat.
  files.erase(std::unique(files.begin(), files.end()), files.end());
  if (files.empty()) throw EInOutError("No image files found");
  return files;
}

std::unique_ptr<TdataList> DataListFromImages(const std::vector<std::string>& images,
                                              const std::string& dataFolder) {
  auto list = std::make_unique<TdataList>();
  const fs::path base =
      dataFolder.empty() ? fs::path() : fs::absolute(fs::path(dataFolder)).lexically_normal();
  for (const std::string& image : images) {
    const fs::path p = fs::absolute(fs::path(image)).lexically_normal();
    auto s = std::make_unique<TSpecimen>(0, 2);
    s->SetID(p.stem().string());
    // An image outside the folder gets a relative name climbing out of it: base /data and
    // /pics/a.png give "../pics/a.png".
    s->SetImageFn(base.empty() ? p.string() : p.lexically_relative(base).generic_string());
    list->Add(std::move(s));
  }
  list->SetAnyImages(!images.empty());
  return list;
}

std::string ResolveSpecimenImage(const std::string& stored, const std::string& dataFolder) {
  std::vector<fs::path> tries;
  const fs::path p(stored);
  if (p.is_absolute()) tries.push_back(p);
  if (!dataFolder.empty()) {
    // With stored "sub/a.png" and folder "/d", the tries are "/d/sub/a.png" and then "/d/a.png".
    if (!p.is_absolute()) tries.push_back(fs::path(dataFolder) / p);
    tries.push_back(fs::path(dataFolder) / ExtractFileName(stored));
  } else if (!p.is_absolute()) {
    tries.push_back(p);
  }
  for (const fs::path& t : tries) {
    std::error_code ec;
    if (fs::is_regular_file(t, ec)) return t.string();
  }
  return tries.empty() ? stored : tries.front().string();
}
