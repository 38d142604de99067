// The scanner as the source of new specimens, through the real window and SANE's test backend.

#include <QAction>

#include "common/SaneTestConfig.h"
#include "workspace/DigitizeFixture.h"

namespace {

class ScannerWindow : public TDigitizeFixture {
 protected:
  void SetUp() override {
    UseSaneTestBackend();
    TDigitizeFixture::SetUp();
  }
};

TEST_F(ScannerWindow, EachNextPastTheLastScansANewSpecimen) {
  FDialogs->QueueChoice(0);
  W->ScannerMenuClick();
  ASSERT_EQ(FDialogs->Pending(), 0u);
  EXPECT_TRUE(FDialogs->Shown("test:0"));  // the list offered the test devices
  EXPECT_TRUE(W->ScannerMenu->isEnabled());
  EXPECT_EQ(SourceKind, 2);
  ASSERT_TRUE(DataList);
  ASSERT_EQ(DataList->Count(), 1);
  EXPECT_EQ(CurrentSpecimen, 1);
  EXPECT_EQ(View().IEBitmap().Width(), kSaneTestWidth);
  EXPECT_EQ(View().IEBitmap().Height(), kSaneTestHeight);
  EXPECT_EQ(Text(W->FileNamePanel), "   1: * unsaved scan *");
  EXPECT_TRUE(ImageChanged);
  EXPECT_TRUE(W->NextMenu->isEnabled());
  EXPECT_FALSE(W->PreviousMenu->isEnabled());
  for (int k = 2; k <= 4; ++k) {
    FDialogs->QueueNo();  // "Image changed, save to a file?" for the scan left behind
    W->RightSB->click();
    ASSERT_EQ(DataList->Count(), k);
    EXPECT_EQ(CurrentSpecimen, k);
    EXPECT_EQ(ImageWidth, kSaneTestWidth);
    EXPECT_EQ(ImageHeight, kSaneTestHeight);
    EXPECT_EQ(View().IEBitmap().Height(), kSaneTestHeight);
    EXPECT_EQ(Text(W->FileNamePanel), "   " + std::to_string(k) + ": * unsaved scan *");
    EXPECT_TRUE(FDialogs->Shown("Image changed,\nsave to a file?"));
    EXPECT_TRUE(ImageFileName.empty());
  }
  EXPECT_TRUE(W->PreviousMenu->isEnabled());
  EXPECT_EQ(FDialogs->Pending(), 0u);
  // The screen of a scan that has no file yet becomes its image.
  FDialogs->QueueFile(File("scan4.png"));
  W->SaveScreenAsMenuClick();
  EXPECT_EQ(ImageFileName, File("scan4.png"));
  QImage saved(QString::fromStdString(File("scan4.png")));
  EXPECT_EQ(saved.size(), QSize(kSaneTestWidth, kSaneTestHeight));
}

TEST_F(ScannerWindow, AFailedScanLeavesTheDataSetAsItWas) {
  FDialogs->QueueChoice(0);
  W->ScannerMenuClick();
  ASSERT_EQ(DataList->Count(), 1);
  EXPECT_EQ(W->ScanSource(), "test:0");
  // The scanner goes away: Next says why and adds nothing.
  W->SetScanSource("nosuchbackend:7");
  FDialogs->Clear();
  FDialogs->QueueNo();  // the scan left behind is not saved
  W->RightSBClick();
  EXPECT_TRUE(FDialogs->Shown("Cannot open the scanner nosuchbackend:7"));
  EXPECT_EQ(DataList->Count(), 1);
  EXPECT_EQ(CurrentSpecimen, 1);
  EXPECT_EQ(View().IEBitmap().Height(), kSaneTestHeight);
  EXPECT_EQ(FDialogs->Pending(), 0u);
}

TEST_F(ScannerWindow, CancelInTheSourceChoiceDisablesTheItemAndKeepsTheData) {
  Open(CopyExamples());
  ASSERT_EQ(DataList->Count(), 3);
  FDialogs->QueueCancel();
  W->ScannerMenuClick();
  EXPECT_FALSE(W->ScannerMenu->isEnabled());
  EXPECT_EQ(DataList->Count(), 3);
  EXPECT_EQ(SourceKind, 1);
  EXPECT_EQ(CurrentSpecimen, 1);
}

TEST_F(ScannerWindow, TheDataChangedQuestionComesFirst) {
  Open(CopyExamples());
  DataChanged = true;
  FDialogs->Clear();
  FDialogs->QueueNo();
  FDialogs->QueueChoice(1);
  W->ScannerMenuClick();
  ASSERT_GE(FDialogs->Records().size(), 2u);
  EXPECT_EQ(FDialogs->Records()[0].Text, "Data changed,\nsave to file?");
  EXPECT_EQ(DataList->Count(), 1);
  EXPECT_EQ(SourceKind, 2);
}

}  // namespace
