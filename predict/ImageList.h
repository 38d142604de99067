#pragma once
// Starting a data set from image files: the images of folders in natural order, and one
// specimen per image with no landmarks yet.

#include <memory>
#include <string>
#include <vector>

#include "model/Lmkcomm.h"

// Natural order: runs of digits compare by value (img2 before img10), the rest without case.
bool NaturalLess(const std::string& a, const std::string& b);

// Whether the name ends in an extension of an image file the program opens.
bool IsImageFileName(const std::string& name);

// The image files named in items: a file is taken as it is (it must exist), a folder gives the
// image files in it (and below it with recursive). The result is in natural order of the paths
// and without repeats. Raises EInOutError for a missing item or when no image is found.
std::vector<std::string> CollectImageFiles(const std::vector<std::string>& items, bool recursive);

// One 2-D specimen per image, without landmarks, ID = file name without extension. With
// dataFolder the image names are relative to it ('/' separators), otherwise absolute paths.
std::unique_ptr<TdataList> DataListFromImages(const std::vector<std::string>& images,
                                              const std::string& dataFolder);

// The image file a specimen's stored name refers to, for a data file in dataFolder: the name
// as it is when absolute, else relative to dataFolder, else the bare file name in dataFolder.
// Answers the first of these that exists, or the first one when none does.
std::string ResolveSpecimenImage(const std::string& stored, const std::string& dataFolder);
