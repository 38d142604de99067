// New data sets from image files, and the marks of predictions not yet reviewed.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestFiles.h"
#include "formats/Lmkcomm2.h"
#include "predict/ImageList.h"
#include "predict/ReviewState.h"

namespace fs = std::filesystem;

namespace {
// Makes an empty folder under the system temp directory, named with the test name and process id
// so that concurrent runs do not collide; any leftover with the same name is removed first.
fs::path FreshDir(const std::string& name) {
  const fs::path d =
      fs::temp_directory_path() / ("morvex_dataset_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}
}  // namespace

// NaturalLess compares digit runs by value (2 before 10) and letters without regard to case; at
// equal value the shorter, unpadded form comes first (img2 before img02). It also handles runs too
// long for a 64-bit integer.
TEST(NaturalOrder, NumbersCompareByValue) {
  EXPECT_TRUE(NaturalLess("img2.jpg", "img10.jpg"));
  EXPECT_FALSE(NaturalLess("img10.jpg", "img2.jpg"));
  EXPECT_TRUE(NaturalLess("a.jpg", "B.jpg"));
  EXPECT_TRUE(NaturalLess("img02", "img3"));
  EXPECT_TRUE(NaturalLess("img2", "img02"));
  EXPECT_FALSE(NaturalLess("img2", "img2"));
  EXPECT_TRUE(NaturalLess("x99999999999999999999999", "x100000000000000000000000"));
}

// Only the five image files are collected, and the text file is left out; they come in natural
// order with case ignored.
TEST(NewDataSet, AFolderOfFiveImagesInNaturalOrderWithRelativeNames) {
  const fs::path d = FreshDir("five");
  fs::create_directories(d / "pics");
  for (const char* n : {"img10.jpg", "img2.png", "img1.jpg", "IMG3.tif", "img21.bmp"})
    Put(d / "pics" / n, "x");
  Put(d / "pics" / "notes.txt", "not an image");
  const auto files = CollectImageFiles({(d / "pics").string()}, false);
  ASSERT_EQ(files.size(), 5u);
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(fs::path(f).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"img1.jpg", "img2.png", "IMG3.tif", "img10.jpg",
                                             "img21.bmp"}));

  // IDs are file names without their extension, and image names are stored relative to the data
  // folder given here, so the written file holds no absolute path.
  auto data = DataListFromImages(files, d.string());
  ASSERT_EQ(data->Count(), 5);
  EXPECT_EQ(data->Items(0)->ID(), "img1");
  EXPECT_EQ(data->Items(3)->ID(), "img10");
  EXPECT_EQ(data->Items(1)->ImageFn(), "pics/img2.png");
  EXPECT_EQ(data->Items(0)->nLM(), 0u);

  TTextOut out;
  WriteLandmarkFile(out, *data, true, false, "");
  const std::string text = out.Text();
  EXPECT_NE(text.find("IMAGE=pics/img1.jpg\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(d.string()), std::string::npos) << text;
  // A relative image name is resolved by joining it to the data folder.
  EXPECT_EQ(ResolveSpecimenImage("pics/img1.jpg", d.string()), (d / "pics" / "img1.jpg").string());
  // A Windows folder from another machine: found by name beside the data file.
  Put(d / "x.jpg", "x");
  EXPECT_EQ(ResolveSpecimenImage("C:\\pics\\x.jpg", d.string()), (d / "x.jpg").string());
  fs::remove_all(d);
}

// The second argument turns on descent into subfolders. A path listed twice, once directly and
// once through its folder, counts once. A path that does not exist, or a folder with no images,
// throws EInOutError.
TEST(NewDataSet, RecursiveAndErrors) {
  const fs::path d = FreshDir("rec");
  fs::create_directories(d / "a" / "b");
  Put(d / "a" / "top.jpg", "x");
  Put(d / "a" / "b" / "deep.jpg", "x");
  EXPECT_EQ(CollectImageFiles({(d / "a").string()}, false).size(), 1u);
  EXPECT_EQ(CollectImageFiles({(d / "a").string()}, true).size(), 2u);
  // The same file twice counts once.
  EXPECT_EQ(CollectImageFiles({(d / "a" / "top.jpg").string(), (d / "a").string()}, false).size(),
            1u);
  // FAIL sits inside the try, so reaching it means no exception was thrown.
  try {
    CollectImageFiles({(d / "nothing").string()}, false);
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("No such file or folder"), std::string::npos);
  }
  fs::create_directories(d / "empty");
  EXPECT_THROW(CollectImageFiles({(d / "empty").string()}, false), EInOutError);
  fs::remove_all(d);
}

// Marks are saved in a file named after the data file with .predicted added, and each mark is tied
// to its specimen, so one whose ID changed loses its mark; saving an empty set removes the file.
TEST(ReviewMarks, RoundTripBesideTheDataFileAndDropWhenTheListChanged) {
  const fs::path d = FreshDir("review");
  auto data = DataListFromImages({"/x/a1.jpg", "/x/a2.jpg", "/x/a3.jpg"}, "/x");
  const std::string lmk = (d / "set.lmk").string();
  SaveReviewState(lmk, *data, {0, 2});
  EXPECT_TRUE(fs::exists(d / "set.lmk.predicted"));
  EXPECT_EQ(LoadReviewState(lmk, *data), (std::set<int>{0, 2}));
  // Read back from an LMK file the marks still match (the reader's own ID form).
  TTextOut out;
  WriteLandmarkFile(out, *data, false, false, "");
  Put(lmk, out.Text());
  TdataList back;
  TTextFile f = TTextFile::Open(lmk);
  TSpecimen* first = nullptr;
  // The list read back from the LMK file still loads both marks, so the IDs the reader produces
  // match those of the list made from images.
  ASSERT_TRUE(ReadLandmarkFile(f, first, back, false));
  EXPECT_EQ(LoadReviewState(lmk, back), (std::set<int>{0, 2}));
  // Another specimen at that place: its mark is not taken.
  data->Items(2)->SetID("other");
  EXPECT_EQ(LoadReviewState(lmk, *data), (std::set<int>{0}));
  SaveReviewState(lmk, *data, {});
  EXPECT_FALSE(fs::exists(d / "set.lmk.predicted"));
  EXPECT_TRUE(LoadReviewState(lmk, *data).empty());
  fs::remove_all(d);
}
