// The profile mode's mouse work, driven through a small fake context without the main window.

#include "digitize/ProfileTool.h"

#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "imaging/ImageView.h"

namespace {

// The fake context only counts mode changes, rebuilds and popups; its view holds no image, because
// these tests need only the image size in FScreen.
class TFakeContext : public TToolContext {
 public:
  TImageView& View() override { return FView; }
  TScreenState& OnScreen() override { return FScreen; }
  TDataSetState& Data() override { return FData; }
  TDisplaySettings& Display() override { return FDisplay; }
  TOutlineSettings& Outlines() override { return FOutlines; }
  bool Option(TToolOption) const override { return false; }
  void SetMode(Tmode m) override { Modes.push_back(m); }
  void SetStatus(const std::string&) override {}
  void AddToListing(const std::string&) override {}
  void UpdateObjects() override { ++Updates; }
  void ShowLandmarkCount(int) override {}
  void Popup(TPopupKind, const TMenuTarget&) override { ++Popups; }

  TScreenState FScreen;
  std::vector<Tmode> Modes;
  int Updates = 0, Popups = 0;

 private:
  TImageView FView;
  TDataSetState FData;
  TDisplaySettings FDisplay;
  TOutlineSettings FOutlines;
};

class ProfileTool : public ::testing::Test {
 protected:
  void SetUp() override {
    Ctx.FScreen.ImageWidth = 40;
    Ctx.FScreen.ImageHeight = 30;
  }
  TFakeContext Ctx;
  std::vector<std::pair<int, int>> Samples;
  // Tool is declared after Ctx and Samples, so both exist before Tool's constructor receives them.
  TProfileTool Tool{Ctx, [this](int x, int y) { Samples.emplace_back(x, y); }};
};

TEST_F(ProfileTool, ALeftPressRebuildsAndItsReleaseSamplesThere) {
  const TPressResult r = Tool.Press(Qt::LeftButton, {}, 3, 4);
  // A left press asks for a rebuild, and the sample waits for the release.
  EXPECT_TRUE(r.Rebuild);
  EXPECT_TRUE(Samples.empty());  // the press itself samples nothing
  Tool.Release(Qt::LeftButton, {}, 12, 17);
  ASSERT_EQ(Samples.size(), 1u);
  EXPECT_EQ(Samples[0], std::make_pair(12, 17));
  EXPECT_TRUE(Ctx.Modes.empty());
  EXPECT_EQ(Ctx.Popups, 0);
}

TEST_F(ProfileTool, OtherButtonsNeitherRebuildNorSample) {
  EXPECT_FALSE(Tool.Press(Qt::RightButton, {}, 3, 4).Rebuild);
  Tool.Release(Qt::RightButton, {}, 3, 4);
  EXPECT_TRUE(Samples.empty());
  // A release without a press before it samples nothing either.
  Tool.Release(Qt::LeftButton, {}, 3, 4);
  EXPECT_TRUE(Samples.empty());
}

TEST_F(ProfileTool, ReleasesOffTheImageAreIgnoredButTheEdgeIsAccepted) {
  // A point one step past the 40 x 30 edge on either axis, or any negative coordinate, is
  // rejected; 40 and 30 themselves are taken.
  for (auto [x, y] : {std::pair{41, 5}, std::pair{5, 31}, std::pair{-1, 5}, std::pair{5, -2}}) {
    Tool.Press(Qt::LeftButton, {}, 1, 1);
    Tool.Release(Qt::LeftButton, {}, x, y);
  }
  EXPECT_TRUE(Samples.empty());
  Tool.Press(Qt::LeftButton, {}, 1, 1);
  Tool.Release(Qt::LeftButton, {}, 40, 30);
  ASSERT_EQ(Samples.size(), 1u);
  EXPECT_EQ(Samples[0], std::make_pair(40, 30));
}

}  // namespace
