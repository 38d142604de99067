// The benchmark data set as an LMK file, for whole-process measurements
// (scripts/measure-performance.sh):
//   make_bench_lmk FILE [SPECIMENS]   writes the file
//   make_bench_lmk --model FILE       reads FILE and prints the heap bytes its list holds

#include <malloc.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "BenchData.h"
#include "formats/Lmkcomm2.h"

namespace {

int Usage() {
  std::cerr << "usage: make_bench_lmk FILE [SPECIMENS] | make_bench_lmk --model FILE\n";
  return 2;
}

// What a whole process holds beside the text after reading the file.
int PrintModelBytes(const std::string& path) {
  try {
    TTextFile f = TTextFile::Open(path);
    const std::size_t before = mallinfo2().uordblks;
    TdataList data;
    TSpecimen* specimen = nullptr;
    if (!ReadLandmarkFile(f, specimen, data, false)) {
      std::cerr << "make_bench_lmk: " << path << " did not read to its end\n";
      return 1;
    }
    std::cout << mallinfo2().uordblks - before << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make_bench_lmk: " << path << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--model") return PrintModelBytes(argv[2]);
  if (argc < 2 || argc > 3 || argv[1][0] == '-') return Usage();
  const int specimens = argc == 3 ? std::atoi(argv[2]) : kBenchSpecimens;
  if (specimens <= 0) {
    std::cerr << "make_bench_lmk: the number of specimens must be a positive whole number\n";
    return 2;
  }
  const std::string text = MakeBenchLmkText(specimens);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) {
    std::cerr << "make_bench_lmk: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
