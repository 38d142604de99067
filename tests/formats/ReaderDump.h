/*
 * Turns the outcome of a read into text so that two reads can be compared as plain strings.
 * DumpRead writes the result flag, error, boxes, report and messages, then each specimen through
 * DumpSpecimen. DumpSpecimen passes every real number through ExactNumber. ReadAndDump runs a read
 * into a fresh list and dumps it. FirstDifference shrinks a mismatch between two dumps to its
 * first differing line.
 */
#pragma once
// Everything a read leaves behind as text, numbers by their exact bits: two reads that give
// the same dump gave the same model, the same report and the same messages.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "ReaderTestUtil.h"

// The %a format prints the double in hexadecimal floating form, which holds every bit, so two
// values that differ only in the last bit still give different text.
inline std::string ExactNumber(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

inline std::string DumpSpecimen(const TSpecimen& s) {
  std::string d;
  // Each number is followed by a blank, so every line of numbers ends in a trailing space; both
  // sides of a comparison get the same layout.
  auto num = [&](double v) { d += ExactNumber(v) + ' '; };
  d += "dims=" + std::to_string(s.nDims()) + " n=" + std::to_string(s.nLM()) + "\nid=[" + s.ID() +
       "]\ncomment=[" + s.comment() + "]\nvariables=[" + s.Variables() + "]\nimage=[" +
       s.ImageFn() + "]\n";
  // The fixed order of these values is part of the format: dumps are compared line by line, so
  // both sides must list the same fields in the same order.
  for (double v :
       {s.scale(), s.OrigScale(), s.baseX(), s.baseY(), s.csize(), s.OrigCsize(), s.Centroid().x,
        s.Centroid().y, s.Centroid().z, s.xMin(), s.xMax(), s.yMin(), s.yMax(), s.zMin(), s.zMax()})
    num(v);
  d += '\n';
  // Landmarks and dimensions are indexed from 1, giving one line of nDims values per landmark.
  for (std::uint32_t i = 1; i <= s.nLM(); ++i) {
    for (std::uint32_t j = 1; j <= s.nDims(); ++j) num(s.getXY3(i, j));
    d += '\n';
  }
  for (std::uint32_t c = 1; c <= s.nCurves(); ++c) {
    d += "curve " + std::to_string(s.GetNcurvesI(c)) + "\n";
    for (std::uint32_t i = 1; i <= s.GetNcurvesI(c); ++i) {
      num(s.getCXY(c, i).x);
      num(s.getCXY(c, i).y);
      d += '\n';
    }
  }
  // A specimen with no list writes no "outlines" line, while an empty list writes "outlines 0", so
  // the two cases dump differently.
  if (const TOutlineList* list = s.OutlineList()) {
    d += "outlines " + std::to_string(list->Count()) + "\n";
    for (int k = 0; k < list->Count(); ++k) {
      const TOutline& o = *list->Items(k);
      d += "kind=" + std::to_string(static_cast<int>(o.kind())) + " n=" + std::to_string(o.n()) +
           " max=" + std::to_string(o.Fmax) + " start=" + std::to_string(o.x1()) + "," +
           std::to_string(o.y1()) + " cw=" + std::to_string(o.clockwise()) + " ";
      num(o.xBar());
      num(o.yBar());
      d += '\n';
      for (std::uint32_t i = 1; i <= o.n(); ++i) {
        switch (o.kind()) {
          case OutlineChain:
            // Chain codes are joined with no separator, so codes 0, 1, 2 appear as "012".
            d += std::to_string(o.geti(i));
            break;
          case OutlineRadii:
            num(o.getri(i));
            break;
          case OutlineRadiiXY:
            d += std::to_string(o.getRij(i, 1)) + "," + std::to_string(o.getRij(i, 2)) + " ";
            break;
          case OutlineXY:
            d += std::to_string(o.getPij(i, 1)) + "," + std::to_string(o.getPij(i, 2)) + " ";
            break;
        }
      }
      d += '\n';
    }
  }
  return d;
}

inline std::string DumpRead(const TRecordedRead& r, const TdataList& data) {
  std::string d = "ok=" + std::to_string(r.ok) + "\nerror=[" + r.error + "]\n";
  for (const std::string& b : r.boxes) d += "box=[" + b + "]\n";
  d += "line=" + std::to_string(r.report.Line) + " nan=" + std::to_string(r.report.NanLandmarks) +
       " keptBefore=" + std::to_string(r.report.KeptBefore) + " stop=[" + r.report.Stop + "]\n";
  for (const auto& m : r.report.Messages)
    d += "message " + std::to_string(m.Line) + (m.Warning ? " warning [" : " box [") + m.Text +
         "]\n";
  d += "images=" + std::to_string(data.AnyImages()) + " count=" + std::to_string(data.Count()) +
       "\n";
  for (int k = 0; k < data.Count(); ++k)
    d += "-- " + std::to_string(k) + "\n" + DumpSpecimen(*data.Items(k));
  return d;
}

// Where two dumps part: the first differing line of each, with its number; empty when they
// are the same. Keeps a failure's message short however long the dumps are.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t pa = 0, pb = 0;
  for (int line = 1;; ++line) {
    // find gives npos on the last line when there is no newline; taking the min with size turns
    // that into the end of the string.
    const std::size_t ea = std::min(a.find('\n', pa), a.size());
    const std::size_t eb = std::min(b.find('\n', pb), b.size());
    const std::string_view la(a.data() + pa, ea - pa), lb(b.data() + pb, eb - pb);
    if (la != lb || (ea == a.size()) != (eb == b.size()))
      return "line " + std::to_string(line) + ": [" + std::string(la) + "] vs [" + std::string(lb) +
             "]";
    // Both strings ended on the same, equal line, so the dumps are identical.
    if (ea == a.size()) return {};
    pa = ea + 1;
    pb = eb + 1;
  }
}

// Reads text into a fresh list and dumps the outcome.
inline std::string ReadAndDump(const std::string& text, bool checkCounts = false) {
  // A fresh list keeps earlier reads out of the dump; checkCounts is passed through to the reader
  // unchanged.
  TdataList data;
  const TRecordedRead r = ReadText(text, data, checkCounts);
  return DumpRead(r, data);
}
