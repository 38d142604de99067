#pragma once
// The LMK reader and its line- and word-level helpers.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/Lmkcomm.h"

// Where reading stopped and what was reported on the way. Message texts are as shown.
struct TReadReport {
  struct TMessage {
    int Line = 0;
    std::string Text;
    bool Warning = false;  // accepted, but the user must hear of it (not shown as a box)
  };
  int Line = 0;  // the line read last when reading ended (stop, error or end of file)
  std::vector<TMessage> Messages;  // boxes shown and warnings given while reading went on
  int NanLandmarks = 0;            // landmarks written NaN or NA, read as missing (NanAsMissing on)
  // An error in a curve or outline block ended reading; the specimens before it were kept.
  bool KeptBefore = false;
  std::string Stop;  // why reading stopped early (a missing count, a short RADII header)
};

// The LM= and LM3= keyword lines of text (at the start of a line after blank space, in any
// case): the least number of specimens the text holds, and the number a read without error
// must give.
int CountSpecimenLines(std::string_view text);

// After an error that kept the specimens before it (KeptBefore): kept of the at least
// CountSpecimenLines specimens of the file, and the line of the error. Answers the text the
// user is told, "read 2 of at least 5 specimens: error at line N".
std::string PartialReadText(int kept, int atLeast, int line);

// Appends the specimens of f to Data. Answers true when the whole file was read, false when
// reading stopped early; errors are raised. Whatever happens, the specimens Data held before
// the call stay; on a failure the specimens appended by this call are discarded. On return
// specimen refers to the first specimen of Data, or is none.
bool ReadLandmarkFile(TTextFile& f, TSpecimen*& specimen, TdataList& Data, bool CheckCounts,
                      TReadReport* report = nullptr);
// Reads only the first specimen of a 2-D file into specimen, with the ID "Ref".
bool ReadReferenceSpecimen(TTextFile& f, std::unique_ptr<TSpecimen>& specimen,
                           TReadReport* report = nullptr);

void ReadKeyLine(TTextFile& f, std::string& key, std::string& value, std::string& rest);
// Trims s in place and counts its blank-separated words.
int CountTokens(std::string& s);
std::string GetToken(std::string_view s, int k);
int StrToIntChecked(std::string_view s);
