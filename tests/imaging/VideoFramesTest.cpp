/*
 * Checks frame access in TVideoFrames against generated videos whose frames carry their own index,
 * read back by FrameNumberOf. The parameterised suite repeats the same checks over five
 * containers. It covers the frame count, frame size, forward, backward and random access, the
 * bounded frame cache, and the Seeks counter that shows when the decoder had to reposition. A
 * second fixture writes broken or missing files into a temporary directory. It checks that opening
 * and decoding errors produce messages naming the file, and that frame numbers in those messages
 * are 1-based.
 */
#include "imaging/VideoFrames.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <random>

#include "TestApp.h"
#include "common/TestFiles.h"
#include "common/TestVideos.h"

namespace {

class VideoFrames : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    TestApp();
    // The parameter is a file extension such as ".avi". An empty path means the video could not be
    // generated.
    FPath = NumberedVideo(GetParam());
    ASSERT_FALSE(FPath.empty()) << "ffmpeg could not make the " << GetParam() << " video";
  }
  std::string FPath;
};

TEST_P(VideoFrames, CountsEveryFrameAndGivesTheHeaderSize) {
  TVideoFrames v(FPath);
  EXPECT_EQ(v.FrameCount(), 100);
  EXPECT_EQ(v.Width(), 64);
  EXPECT_EQ(v.Height(), 48);
  const QImage first = v.Frame(0);
  EXPECT_EQ(first.size(), QSize(64, 48));
  EXPECT_EQ(FrameNumberOf(first), 0);
}

TEST_P(VideoFrames, SteppingForwardGivesEachFrameInTurnWithoutSeeking) {
  TVideoFrames v(FPath);
  for (int n = 0; n < 100; ++n) ASSERT_EQ(FrameNumberOf(v.Frame(n)), n) << "frame " << n;
  // Reading frames 0..99 in order must be served by decoding onwards, never by repositioning.
  EXPECT_EQ(v.Seeks(), 0);
}

TEST_P(VideoFrames, SteppingBackwardGivesEachFrame) {
  TVideoFrames v(FPath);
  for (int n = 99; n >= 0; --n) ASSERT_EQ(FrameNumberOf(v.Frame(n)), n) << "frame " << n;
}

TEST_P(VideoFrames, EveryRandomSeekGivesExactlyThatFrame) {
  TVideoFrames v(FPath);
  // A fixed seed makes the 200 picks the same on every run.
  std::mt19937 rng(16);
  std::uniform_int_distribution<int> pick(0, 99);
  for (int k = 0; k < 200; ++k) {
    const int n = pick(rng);
    ASSERT_EQ(FrameNumberOf(v.Frame(n)), n) << "seek " << k << " to frame " << n;
  }
  // Skips, first and last as the window asks for them.
  for (const int n : {99, 0, 5, 15, 25, 98, 1, 50, 49, 51})
    ASSERT_EQ(FrameNumberOf(v.Frame(n)), n) << "frame " << n;
}

TEST_P(VideoFrames, TheCacheStaysWithinItsBound) {
  // Room for three 64 x 48 RGB frames.
  TVideoFrames v(FPath, 3 * 64 * 48 * 3);
  EXPECT_EQ(v.CacheCapacity(), 3u);
  // Reads frames 0, 7, …, 98, fifteen in all, so the cache must evict down to three. Frame 98,
  // read last, is among them.
  for (int n = 0; n < 100; n += 7) v.Frame(n);
  EXPECT_EQ(v.CachedFrames(), 3u);
  // A cached frame comes back without decoding.
  const int seeks = v.Seeks();
  EXPECT_EQ(FrameNumberOf(v.Frame(98)), 98);
  EXPECT_EQ(v.Seeks(), seeks);
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoFrames,
                         ::testing::Values(".avi", ".mov", ".mp4", ".mkv", ".webm"),
                         [](const auto& info) { return info.param.substr(1); });

class VideoErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(FDir.isValid());
  }
  std::string Path(const std::string& name) const {
    return FDir.filePath(QString::fromStdString(name)).toStdString();
  }
  QTemporaryDir FDir;
};

TEST_F(VideoErrors, AFileThatIsNoVideoGivesAClearMessage) {
  const std::string p = Path("noise.avi");
  std::string bytes(5000, '\0');
  std::mt19937 rng(3);
  for (char& c : bytes) c = char(rng());
  Put(p, bytes);
  const std::string msg = MessageOf([&] { TVideoFrames v(p); });
  // rfind at position 0 returning 0 means the message starts with the expected prefix and path.
  EXPECT_EQ(msg.rfind("Cannot open the video file:\n" + p, 0), 0u) << msg;
}

TEST_F(VideoErrors, AMissingFileGivesAClearMessage) {
  const std::string p = Path("gone.mov");
  const std::string msg = MessageOf([&] { TVideoFrames v(p); });
  EXPECT_EQ(msg.rfind("Cannot open the video file:\n" + p, 0), 0u) << msg;
}

TEST_F(VideoErrors, AVideoCutShortOpensWithTheFramesItStillHolds) {
  const std::string whole = NumberedVideo(".avi");
  ASSERT_FALSE(whole.empty());
  const std::string bytes = Slurp(whole);
  const std::string p = Path("cut.avi");
  // Keeps the first half of the file's bytes, so the index or trailer may be gone.
  Put(p, bytes.substr(0, bytes.size() / 2));
  TVideoFrames v(p);
  EXPECT_GT(v.FrameCount(), 10);
  EXPECT_LT(v.FrameCount(), 100);
  const int last = v.FrameCount() - 1;
  // The reported count must match frames that can really be decoded, down to the last one.
  EXPECT_EQ(FrameNumberOf(v.Frame(last)), last);
}

TEST_F(VideoErrors, AFrameThatCannotBeDecodedGivesAClearMessageAndTheOthersStillShow) {
  // The bad frame is at 0-based index 10, which the message reports as frame 11.
  const std::string p = VideoWithBadFrame(Path("bad.avi"), 10);
  ASSERT_FALSE(p.empty());
  TVideoFrames v(p);
  EXPECT_EQ(v.FrameCount(), 100);
  EXPECT_EQ(FrameNumberOf(v.Frame(9)), 9);
  EXPECT_EQ(MessageOf([&] { v.Frame(10); }), "Frame 11 of the video cannot be decoded:\n" + p);
  EXPECT_EQ(FrameNumberOf(v.Frame(11)), 11);
  EXPECT_EQ(FrameNumberOf(v.Frame(3)), 3);
  // Asking again after other frames gives the same error, and frame 12 still decodes.
  EXPECT_EQ(MessageOf([&] { v.Frame(10); }), "Frame 11 of the video cannot be decoded:\n" + p);
  EXPECT_EQ(FrameNumberOf(v.Frame(12)), 12);
}

TEST_F(VideoErrors, AFrameOutsideTheVideoIsRefusedWithItsNumber) {
  TVideoFrames v(NumberedVideo(".mp4"));
  EXPECT_EQ(MessageOf([&] { v.Frame(100); }),
            "Frame 101 is not in the video:\n" + NumberedVideo(".mp4"));
  // Frame -1 is reported as frame 0, the index plus one.
  EXPECT_EQ(MessageOf([&] { v.Frame(-1); }),
            "Frame 0 is not in the video:\n" + NumberedVideo(".mp4"));
}

}  // namespace
