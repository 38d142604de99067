// Scanner acquisition against SANE's own test backend.

#include "imaging/Scanner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/SaneTestConfig.h"

namespace {

bool Finish(TScanTask& t) {
  // Polls every 10 ms, up to 3000 times, for a limit of about 30 seconds. The return value says
  // whether the task finished.
  for (int i = 0; i < 3000 && !t.Done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return t.Done();
}

TEST(Scanner, ListsTheTestDevicesAndScansTheTestPicture) {
  UseSaneTestBackend();
  auto list = StartListScanDevices();
  ASSERT_TRUE(Finish(*list));
  ASSERT_TRUE(list->Ok()) << list->Error();
  const auto devices = list->Devices();
  ASSERT_GE(devices.size(), 1u);
  // rfind with position 0 checks only for a prefix, so every test device name has to begin with
  // "test:".
  EXPECT_EQ(devices[0].Name.rfind("test:", 0), 0u);
  auto scan = StartScan(devices[0].Name);
  ASSERT_TRUE(Finish(*scan));
  ASSERT_TRUE(scan->Ok()) << scan->Error();
  const TIEBitmap img = scan->Image();
  EXPECT_EQ(img.Width(), kSaneTestWidth);
  EXPECT_EQ(img.Height(), kSaneTestHeight);
  EXPECT_EQ(img.PixelFormat(), TIEPixelFormat::ie8g);
  // For 8-bit grey, one byte per pixel means the byte count equals width times height. The product
  // is taken in long long.
  EXPECT_EQ(scan->Received(), static_cast<long long>(kSaneTestWidth) * kSaneTestHeight);
}

TEST(Scanner, AnUnknownDeviceIsAClearError) {
  UseSaneTestBackend();
  auto scan = StartScan("nosuchbackend:7");
  ASSERT_TRUE(Finish(*scan));
  EXPECT_FALSE(scan->Ok());
  // Only the start of the error is fixed. The rest is whatever reason the SANE call gave.
  EXPECT_EQ(scan->Error().rfind("Cannot open the scanner nosuchbackend:7: ", 0), 0u)
      << scan->Error();
  EXPECT_TRUE(scan->Image().IsEmpty());
}

TEST(Scanner, ACancelledScanEndsWithoutAnImage) {
  UseSaneTestBackend();
  auto scan = StartScan("test:0");
  // Cancelling right after the start must still end the task, with its own message and no image.
  scan->Cancel();
  ASSERT_TRUE(Finish(*scan));
  EXPECT_FALSE(scan->Ok());
  EXPECT_EQ(scan->Error(), "Scan cancelled");
  EXPECT_TRUE(scan->Image().IsEmpty());
}

}  // namespace
