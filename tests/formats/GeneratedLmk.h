#pragma once
// LMK texts made from a seed with the number forms and line layouts real files hold and the
// ones a fast coordinate parse could get wrong: signs, exponents, many digits, cut numbers,
// tabs, trailing blanks, CR LF, no final line end. Each number is noted as written, so that a
// test can check the value read against an independent conversion.

#include <random>
#include <string>
#include <vector>

struct TGeneratedLmk {
  std::string Text;
  // Per specimen, every number of its landmark and curve lines as written, in file order.
  std::vector<std::vector<std::string>> Numbers;
};

class TLmkGenerator {
 public:
  TLmkGenerator(unsigned seed, char decimal) : FRng(seed), FDecimal(decimal) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FRng); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(FRng) < p; }

  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Int(0, 9));
    return s;
  }

  // One number in one of the forms coordinate lines hold.
  std::string Number() {
    std::string sign = Chance(0.3) ? "-" : (Chance(0.05) ? "+" : "");
    switch (Int(0, 11)) {
      case 0:
        return sign + Digits(Int(1, 5));  // whole pixels
      case 1:
        return sign + Digits(Int(1, 4)) + FDecimal;  // cut after the separator
      case 2:
        return sign + FDecimal + Digits(Int(1, 8));  // no whole part
      case 3:  // many digits on both sides: past what fits a double's mantissa
        return sign + Digits(Int(1, 12)) + FDecimal + Digits(Int(6, 24));
      case 4:  // exponents of every form
        return sign + Digits(Int(1, 3)) +
               (Chance(0.5) ? std::string(1, FDecimal) + Digits(2) : "") +
               (Chance(0.5) ? "e" : "E") + (Chance(0.3) ? "-" : (Chance(0.3) ? "+" : "")) +
               std::to_string(Int(0, 30));
      case 5:
        return sign + "0" + FDecimal + std::string(static_cast<std::size_t>(Int(1, 12)), '0') +
               Digits(Int(1, 6));  // small values behind leading zeros
      case 6:
        return sign + std::string(static_cast<std::size_t>(Int(1, 4)), '0') + Digits(Int(1, 3)) +
               FDecimal + Digits(Int(1, 3)) + std::string(static_cast<std::size_t>(Int(1, 4)), '0');
      case 7:
        return sign + "0" + (Chance(0.5) ? std::string(1, FDecimal) + "0" : "");  // zeros, -0
      default:  // the common case: a few whole digits and five decimals
        return sign + Digits(Int(1, 4)) + FDecimal + Digits(5);
    }
  }

  std::string Gap() {
    static const char* gaps[] = {" ", " ", " ", "  ", "\t", " \t ", "   "};
    return gaps[Int(0, 6)];
  }

  std::string LineEnd() { return FCrLf ? "\r\n" : "\n"; }

  // A coordinate line of dims numbers, noted into numbers.
  std::string CoordinateLine(int dims, std::vector<std::string>& numbers) {
    std::string s = Chance(0.1) ? Gap() : "";
    for (int k = 0; k < dims; ++k) {
      if (k > 0) s += Gap();
      numbers.push_back(Number());
      s += numbers.back();
    }
    if (Chance(0.1)) s += Gap();  // trailing blanks
    return s + LineEnd();
  }

  TGeneratedLmk Make(int specimens) {
    TGeneratedLmk g;
    FCrLf = Chance(0.5);
    for (int k = 0; k < specimens; ++k) {
      g.Numbers.emplace_back();
      std::vector<std::string>& numbers = g.Numbers.back();
      const bool three = Chance(0.2);
      const int n = Int(1, 12);
      g.Text += (three ? "LM3=" : "LM=") + std::to_string(n) + LineEnd();
      for (int i = 0; i < n; ++i) g.Text += CoordinateLine(three ? 3 : 2, numbers);
      if (!three && Chance(0.3)) {
        const int curves = Int(1, 2);
        g.Text += "CURVES=" + std::to_string(curves) + LineEnd();
        for (int c = 0; c < curves; ++c) {
          const int m = Int(0, 6);
          g.Text += "POINTS=" + std::to_string(m) + LineEnd();
          for (int i = 0; i < m; ++i) g.Text += CoordinateLine(2, numbers);
        }
      }
      if (Chance(0.7)) g.Text += "ID=specimen " + std::to_string(k) + LineEnd();
      if (Chance(0.5))
        g.Text += "SCALE=0" + std::string(1, FDecimal) + Digits(Int(1, 7)) + LineEnd();
    }
    // A last line without its line end.
    if (Chance(0.5) && g.Text.size() >= 2) g.Text.resize(g.Text.size() - LineEnd().size());
    return g;
  }

  // Lines that must be refused or read by the general parse, each put into a valid file.
  static const std::vector<std::string>& OddLines() {
    static const std::vector<std::string> lines = {"1.5.3 2",
                                                   "1 2 3",
                                                   "1",
                                                   "",
                                                   "   ",
                                                   "1,5 2",
                                                   "1;5 2",
                                                   "nan 1",
                                                   "NA NA",
                                                   "1 -nan",
                                                   "inf 2",
                                                   "1 -Inf",
                                                   "1e 2",
                                                   "1e+ 2",
                                                   "+-1 2",
                                                   "-+1 2",
                                                   "1x 2",
                                                   "0x10 2",
                                                   "1 2x",
                                                   "\"1\" 2",
                                                   "\"1 2\" 3",
                                                   "1e400 2",
                                                   "1e-400 2",
                                                   "-1e308 5",
                                                   ". 2",
                                                   "- 2",
                                                   "+ 2",
                                                   "1 .",
                                                   "--1 2",
                                                   "1\x01 2",
                                                   "1 2\x7f",
                                                   "\xef\xbb\xbf"
                                                   "1 2",
                                                   "1 2 #",
                                                   "1/2 3",
                                                   "1_000 2",
                                                   "12345678901234567890123 1",
                                                   "1.23456789012345678 9"};
    return lines;
  }

 private:
  std::mt19937 FRng;
  char FDecimal;
  bool FCrLf = false;
};
