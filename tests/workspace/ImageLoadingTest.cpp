// Large photos decoded off the UI thread: annotations show at once, the pixels follow, a step
// to another specimen gives the decode up, and a damaged photo is reported without holding
// the window.

#include <QProgressBar>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "imaging/BackgroundDecode.h"
#include "imaging/ImageFiles.h"
#include "workspace/DigitizeFixture.h"

namespace {

// Holds every background decode before it starts until released or given up, and notes the
// files and whether each was given up.
class TDecodeGate {
 public:
  TDecodeGate() {
    TBackgroundDecode::SetBeforeDecodeHook(
        [this](const std::string& path, const std::atomic<bool>& cancel) {
          std::unique_lock<std::mutex> lock(FLock);
          FStarted.push_back(path);
          // The cancel flag comes without a notification: looked at every few milliseconds.
          while (!FWake.wait_for(lock, std::chrono::milliseconds(5),
                                 [&] { return FOpen || cancel.load(); })) {
          }
          if (cancel) FGivenUp.push_back(path);
        });
  }
  ~TDecodeGate() {
    Release();
    TBackgroundDecode::SetBeforeDecodeHook(nullptr);
  }
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(FLock);
      FOpen = true;
    }
    FWake.notify_all();
  }
  std::vector<std::string> Started() {
    const std::lock_guard<std::mutex> lock(FLock);
    return FStarted;
  }
  std::vector<std::string> GivenUp() {
    const std::lock_guard<std::mutex> lock(FLock);
    return FGivenUp;
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  bool FOpen = false;
  std::vector<std::string> FStarted, FGivenUp;
};

class ImageLoading : public TDigitizeFixture {
 protected:
  void SetUp() override {
    TDigitizeFixture::SetUp();
    FThreshold = TMorvexF::BackgroundDecodePixels;
    TMorvexF::BackgroundDecodePixels = 1;  // every photo counts as large here
  }
  void TearDown() override {
    TMorvexF::BackgroundDecodePixels = FThreshold;
    TDigitizeFixture::TearDown();
  }
  // A JPEG filled with one colour.
  std::string MakeJpeg(const std::string& name, int w, int h, QColor c) const {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    const std::string path = File(name);
    EXPECT_TRUE(img.save(QString::fromStdString(path), "jpeg", 95));
    return path;
  }
  // Three specimens, two landmarks each, on the images named.
  std::string MakeData(const std::vector<std::string>& images) const {
    std::string text;
    int k = 0;
    for (const std::string& img : images) {
      ++k;
      text += "LM=2\n" + std::to_string(10 * k) + ".25 20.50000\n" + std::to_string(30 + k) +
              ".75000 40.00000\nIMAGE=" + img + "\nID=s" + std::to_string(k) + "\n";
    }
    Put(File("data.lmk"), text);
    return File("data.lmk");
  }
  // Lets the window run until no decode is under way.
  void WaitForImage() {
    for (int i = 0; i < 3000 && W->ImageLoading(); ++i) QTest::qWait(10);
    ASSERT_FALSE(W->ImageLoading());
  }
  long long FThreshold = 0;
};

TEST_F(ImageLoading, StepsDuringADecodeGiveItUpAndTheLastSpecimensImageEndsOnScreen) {
  MakeJpeg("a.jpg", 300, 200, QColor(250, 0, 0));
  MakeJpeg("b.jpg", 320, 240, QColor(0, 250, 0));
  MakeJpeg("c.jpg", 340, 260, QColor(0, 0, 250));
  const std::string data = MakeData({"a.jpg", "b.jpg", "c.jpg"});
  TDecodeGate gate;
  Open(data);
  // Specimen 1 is on screen with its landmarks while its pixels are still coming.
  ASSERT_EQ(CurrentSpecimen, 1);
  EXPECT_TRUE(W->ImageLoading());
  EXPECT_FALSE(W->ImageShown());
  EXPECT_TRUE(View().IsEmpty());
  EXPECT_EQ(ImageWidth, 300);
  EXPECT_EQ(ImageHeight, 200);
  ASSERT_EQ(Markers().size(), 2u);
  // Placed for the height the header gives.
  EXPECT_EQ(Layer().ObjTop(Markers()[1]) + Layer().ObjHeight(Markers()[1]) / 2, 200 - 40);
  // The window answers: two steps while the decodes are held.
  W->RightSBClick();
  W->RightSBClick();
  ASSERT_EQ(CurrentSpecimen, 3);
  gate.Release();
  WaitForImage();
  EXPECT_TRUE(W->ImageShown());
  ASSERT_EQ(View().IEBitmap().Width(), 340);
  ASSERT_EQ(View().IEBitmap().Height(), 260);
  const QImage shown = W->lmkPMimage->grab().toImage();
  EXPECT_GT(qBlue(shown.pixel(shown.width() / 2, shown.height() / 2)), 200);
  EXPECT_EQ(gate.Started().size(), 3u);
  EXPECT_EQ(gate.GivenUp(), (std::vector<std::string>{File("a.jpg"), File("b.jpg")}));
  // Stepping away while the pixels were missing kept every landmark as read.
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(specimen(s).GetXY(1).x, 10 * s + 0.25) << s;
    EXPECT_EQ(specimen(s).GetXY(2).y, 40.0) << s;
  }
  EXPECT_FALSE(DataChanged);
}

TEST_F(ImageLoading, ProgressShowsAfterHalfASecondAndGoesWithTheDecode) {
  MakeJpeg("a.jpg", 300, 200, QColor(250, 0, 0));
  const std::string data = MakeData({"a.jpg"});
  auto* bar = W->findChild<QProgressBar*>("LoadProgress");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->accessibleName(), "Loading image");
  {
    TDecodeGate gate;
    Open(data);
    EXPECT_FALSE(bar->isVisible());
    for (int i = 0; i < 300 && !bar->isVisible(); ++i) QTest::qWait(10);
    EXPECT_TRUE(bar->isVisible());
    gate.Release();
    WaitForImage();
  }
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(View().IEBitmap().Width(), 300);
}

// A photo whose header is whole but whose data ends before the first scan: the decoder fails.
TEST_F(ImageLoading, ADamagedLargePhotoIsReportedAndItsSpecimenStaysOnScreen) {
  const std::string good = MakeJpeg("whole.jpg", 300, 200, QColor(250, 0, 0));
  std::string bytes = Slurp(good);
  const std::size_t sos = bytes.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  Put(File("cut.jpg"), bytes.substr(0, sos));
  const std::string data = MakeData({"cut.jpg", "whole.jpg"});
  {
    TDecodeGate gate;
    Open(data);
    // Nothing waits for the decode: the landmarks are there before it has even begun.
    EXPECT_EQ(Markers().size(), 2u);
    EXPECT_FALSE(FDialogs->Shown("Image file not found: " + File("cut.jpg")));
    gate.Release();
    WaitForImage();
  }
  EXPECT_TRUE(FDialogs->Shown("Image file not found: " + File("cut.jpg")));
  EXPECT_TRUE(View().IsEmpty());
  EXPECT_EQ(Markers().size(), 2u);
  EXPECT_EQ(specimen(1).ImageFn(), "cut.jpg");
  W->RightSBClick();
  WaitForImage();
  EXPECT_EQ(View().IEBitmap().Width(), 300);
}

// Opened by itself or from a data set, a large photo is decoded once on its way to the screen.
TEST_F(ImageLoading, ALargePhotoIsDecodedOnce) {
  MakeJpeg("a.jpg", 300, 200, QColor(250, 0, 0));
  unsigned long before = ImageDecodeCount();
  Open(File("a.jpg"));
  WaitForImage();
  EXPECT_EQ(ImageDecodeCount() - before, 1u);
  EXPECT_TRUE(W->ImageShown());
  EXPECT_EQ(View().IEBitmap().Width(), 300);
  before = ImageDecodeCount();
  Open(MakeData({"a.jpg"}));
  WaitForImage();
  EXPECT_EQ(ImageDecodeCount() - before, 1u);
  EXPECT_TRUE(W->ImageShown());
}

// Closing the window while a decode is held ends it; nothing is left running.
TEST_F(ImageLoading, ClosingDuringADecodeGivesItUp) {
  MakeJpeg("a.jpg", 300, 200, QColor(250, 0, 0));
  const std::string data = MakeData({"a.jpg"});
  TDecodeGate gate;
  Open(data);
  ASSERT_TRUE(W->ImageLoading());
  Stop(W);
  EXPECT_EQ(gate.GivenUp(), std::vector<std::string>{File("a.jpg")});
}

}  // namespace
