// The profile through the real window: the two Modes items, a release sampling, closing and
// reopening.

#include <QAction>

#include "digitize/ImageProfile.h"
#include "workspace/DigitizeFixture.h"

namespace {

class ProfileWindow : public TDigitizeFixture {
 protected:
  TImageProfileF* Profile() { return static_cast<TImageProfileF*>(ImageProfileF.data()); }
};

TEST_F(ProfileWindow, ModesItemsOpenTheWindowAndAReleaseSamples) {
  Open(CopyExamples());
  ASSERT_EQ(View().IEBitmap().Height(), 300);
  EXPECT_EQ(ImageProfileF, nullptr);
  W->verticalProfileModeMenu->trigger();
  ASSERT_NE(Profile(), nullptr);
  EXPECT_TRUE(Profile()->isVisible());
  EXPECT_EQ(Profile()->windowTitle(), "Image profile");
  EXPECT_EQ(CurrentMode, ProfileMode);
  EXPECT_TRUE(W->verticalProfileModeMenu->isChecked());
  EXPECT_FALSE(W->horizontalProfileModeMenu->isChecked());
  Click(120, 80);
  ASSERT_EQ(Profile()->profile().size(), 300u);
  EXPECT_EQ(Profile()->PlotImage().width(), 314);
  // The column sampled is the one released on: its grey levels from the top down.
  for (int i : {0, 80, 299})
    EXPECT_EQ(Profile()->profile()[static_cast<std::size_t>(i)],
              View().IEBitmap().PixelRGB(120, i).r);
  W->horizontalProfileModeMenu->trigger();
  EXPECT_FALSE(W->verticalProfileModeMenu->isChecked());
  Click(120, 80);
  ASSERT_EQ(Profile()->profile().size(), 400u);
  EXPECT_EQ(Profile()->profile()[120], View().IEBitmap().PixelRGB(120, 80).r);
  // A right click samples nothing new.
  Click(10, 10, Qt::RightButton);
  EXPECT_EQ(Profile()->profile()[120], View().IEBitmap().PixelRGB(120, 80).r);
}

TEST_F(ProfileWindow, AReleaseAfterTheWindowWasClosedReopensIt) {
  Open(CopyExamples());
  W->horizontalProfileModeMenu->trigger();
  ASSERT_NE(Profile(), nullptr);
  Profile()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ImageProfileF, nullptr);
  EXPECT_EQ(CurrentMode, ProfileMode);
  Click(50, 60);
  ASSERT_NE(Profile(), nullptr);
  EXPECT_TRUE(Profile()->isVisible());
  EXPECT_EQ(Profile()->profile().size(), 400u);
}

}  // namespace
