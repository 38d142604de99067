// Writes the benchmark data set as an LMK file, for whole-process measurements
// (scripts/measure-performance.sh): make_bench_lmk FILE [SPECIMENS].

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "BenchData.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: make_bench_lmk FILE [SPECIMENS]\n";
    return 2;
  }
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
