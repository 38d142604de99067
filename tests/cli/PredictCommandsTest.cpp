// morvex2-cli new and predict on a synthetic collection made here.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "cli/Commands.h"
#include "common/TestFiles.h"
#include "formats/Lmkcomm2.h"
#include "predict/Synthetic.h"

namespace fs = std::filesystem;

namespace {

struct TRun {
  int code;
  std::string out, err;
};

TRun Cli(const TCliArgs& args) {
  std::ostringstream out, err;
  const int code = CliMain(args, out, err);
  return {code, out.str(), err.str()};
}

// A failed read marks the test as failed, but the function still returns whatever list was read.
TdataList Read(const fs::path& p) {
  TdataList data;
  std::ostringstream err;
  EXPECT_TRUE(CliReadDataFile(p.string(), data, err)) << err.str();
  return data;
}

class PredictCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared first, then recreated with an empty photos folder for the synthetic images.
    dir = fs::temp_directory_path() / ("morvex-cli-predict-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "photos");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

}  // namespace

TEST_F(PredictCommands, NewThenPredictTheSpecimensWithoutLandmarks) {
  // truth keeps the generated landmark positions and image heights, to compare later results
  // against.
  const auto truth = MakeSyntheticSet((dir / "photos").string(), 24, 11);
  const fs::path set = dir / "set.lmk";
  TRun r = Cli({"new", (dir / "photos").string(), "-o", set.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "specimens=24\n");
  const std::string text = Slurp(set);
  // The image path is written relative to the set file's folder, and the ID is the image name
  // without its extension.
  EXPECT_NE(text.find("IMAGE=photos/synth_001.png\r\nID=synth_001"), std::string::npos) << text;

  // Refuses to replace without --force.
  r = Cli({"new", (dir / "photos").string(), "-o", set.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos);
  // A refused run leaves the existing file byte for byte.
  EXPECT_EQ(Slurp(set), text);
  EXPECT_EQ(Cli({"new", (dir / "photos").string(), "-o", set.string(), "--force"}).code, 0);

  // A researcher digitizes the first 19.
  TdataList data = Read(set);
  ASSERT_EQ(data.Count(), 24);
  for (int k = 0; k < 19; ++k) {
    auto xy = std::make_unique<Txy>(kSyntheticLandmarks);
    for (int j = 0; j < kSyntheticLandmarks; ++j)
      xy->PutXY(j + 1, {truth[k].Landmarks[j].x, truth[k].Height - truth[k].Landmarks[j].y});
    data.Items(k)->SetXY(std::move(xy));
  }
  SaveLandmarkFile(set.string(), data, true, false, "", false);
  const std::string digitized = Slurp(set);

  const fs::path out = dir / "out.lmk";
  // --only-missing predicts just the 24 - 19 = 5 specimens without landmarks.
  r = Cli({"predict", "--train", set.string(), "--out", out.string(), "--only-missing"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "predicted=5\nnot-found=0\nspecimens=24\n");
  // The model is written next to the training file as "<set>.model", and the training file itself
  // stays unchanged.
  EXPECT_NE(r.err.find("model saved to " + set.string() + ".model"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(set), digitized);
  EXPECT_TRUE(fs::exists(dir / "out.lmk.predicted"));

  const TdataList back = Read(out);
  ASSERT_EQ(back.Count(), 24);
  for (int k = 0; k < 24; ++k) {
    ASSERT_EQ(back.Items(k)->nLM(), 12u) << k;
    EXPECT_EQ(back.Items(k)->ImageFn(), data.Items(k)->ImageFn());
    for (int j = 1; j <= 12; ++j) {
      const Tcoords p = back.Items(k)->GetXY(j);
      const double tx = truth[k].Landmarks[j - 1].x,
                   ty = truth[k].Height - truth[k].Landmarks[j - 1].y;
      if (k < 19) {
        // Digitized landmarks must come back within 1e-4, and predicted ones within a distance of
        // 20 of the truth.
        EXPECT_NEAR(p.x, tx, 1e-4);  // kept as digitized
      } else {
        EXPECT_LT(std::hypot(p.x - tx, p.y - ty), 20) << k << " " << j;
      }
    }
  }

  // The saved model is reused while the training specimens are unchanged.
  r = Cli({"predict", "--train", set.string(), "--out", out.string(), "--only-missing"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The second run prints no "model saved", which shows that the stored model was used.
  EXPECT_EQ(r.err.find("model saved"), std::string::npos) << r.err;

  // A model for 12 landmarks refuses a data set of 10.
  TdataList ten = Read(set);
  for (int k = 0; k < 19; ++k) {
    TSetOfByte keep;
    // Bits 1 to 10 select the landmarks that are kept, so the first 19 specimens end up with 10
    // landmarks each.
    for (int j = 1; j <= 10; ++j) keep.set(std::size_t(j));
    ten.Items(k)->KeepLandmarks(keep);
  }
  const fs::path tenFile = dir / "ten.lmk";
  SaveLandmarkFile(tenFile.string(), ten, true, false, "", false);
  ASSERT_EQ(Read(tenFile).Items(0)->nLM(), 10u);
  r = Cli({"predict", "--train", tenFile.string(), "--model", (dir / "set.lmk.model").string(),
           "--out", (dir / "ten-out.lmk").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("places 12 landmarks, but the data set has 10"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "ten-out.lmk"));

  // A damaged model is refused and nothing is written.
  fs::remove(out);
  const fs::path bad = dir / "bad.model";
  const std::string model = Slurp(dir / "set.lmk.model");
  // The model without its last 10 bytes.
  Put(bad, model.substr(0, model.size() - 10));
  r = Cli({"predict", "--train", set.string(), "--model", bad.string(), "--out", out.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out));

  // Never over the training data.
  r = Cli({"predict", "--train", set.string(), "--out", set.string()});
  // An output path equal to the training file is refused with 1, and the training file keeps its
  // bytes.
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(Slurp(set), digitized);
}

TEST_F(PredictCommands, TooFewDigitizedSpecimens) {
  MakeSyntheticSet((dir / "photos").string(), 3, 5);
  const fs::path set = dir / "set.lmk";
  ASSERT_EQ(Cli({"new", (dir / "photos").string(), "-o", set.string()}).code, 0);
  const TRun r = Cli({"predict", "--train", set.string(), "--out", (dir / "o.lmk").string()});
  EXPECT_EQ(r.code, 1);
  // None of the three new specimens has landmarks, and the message names the minimum of 10.
  EXPECT_NE(r.err.find("at least 10"), std::string::npos) << r.err;
}

TEST_F(PredictCommands, NewRefusesMissingItemsAndFoldersWithoutImages) {
  TRun r = Cli({"new", (dir / "nothing").string(), "-o", (dir / "a.lmk").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("No such file or folder"), std::string::npos);
  // SetUp left the photos folder empty, so no image files are found and a.lmk is never created.
  r = Cli({"new", (dir / "photos").string(), "-o", (dir / "a.lmk").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("No image files"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "a.lmk"));
  // Without -o, new is a usage error.
  EXPECT_EQ(Cli({"new", (dir / "photos").string()}).code, 2);
}
