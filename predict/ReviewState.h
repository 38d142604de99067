#pragma once
// Which specimens hold predicted landmarks that nobody has reviewed yet. The LMK file stays as
// every reader expects; the marks live in a side file beside it ("DATA.lmk.predicted"), one
// line per specimen: its number, image name and ID, so that a mark is dropped when the file
// was reordered or edited by another program.

#include <set>
#include <string>

#include "model/Lmkcomm.h"

std::string ReviewFileFor(const std::string& dataFile);

// 0-based positions of the specimens marked in the side file of dataFile that still match
// data (same image name and ID at that position). No side file: none.
std::set<int> LoadReviewState(const std::string& dataFile, const TdataList& data);

// Writes the marks beside dataFile, or removes the side file when there are none.
// Raises EInOutError when it cannot be written.
void SaveReviewState(const std::string& dataFile, const TdataList& data,
                     const std::set<int>& unreviewed);
