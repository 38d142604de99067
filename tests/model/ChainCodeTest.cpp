// Chain-code steps and direction angles, the geometry the outline code shares.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/ChainCode.h"

namespace {

// Codes run counterclockwise from +x in steps of 45 degrees. -1 gives the step for 7 and 9 gives
// the step for 1, so codes wrap modulo 8.
TEST(ChainCodes, StepAndAngle) {
  struct Step {
    int c, x, y;
  };
  for (const Step& s : std::vector<Step>{{0, 1, 0},
                                         {1, 1, 1},
                                         {2, 0, 1},
                                         {3, -1, 1},
                                         {4, -1, 0},
                                         {5, -1, -1},
                                         {6, 0, -1},
                                         {7, 1, -1},
                                         {-1, 1, -1},
                                         {9, 1, 1}}) {
    int x = 0, y = 0;
    EXPECT_TRUE(ChainStep(s.c, x, y));
    EXPECT_EQ(x, s.x) << s.c;
    EXPECT_EQ(y, s.y) << s.c;
  }
  int x = 5, y = 5;
  // Steps 0, 2, 4 and 6 go right, down, left and up, returning to the start.
  for (int c : {0, 2, 4, 6}) ChainStep(c, x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  const double pi = std::acos(-1.0);
  EXPECT_DOUBLE_EQ(DirectionAngle(1, 1), pi / 4);
  EXPECT_DOUBLE_EQ(DirectionAngle(-1, 0), pi);
  EXPECT_DOUBLE_EQ(DirectionAngle(-1, -1), -3 * pi / 4);
  EXPECT_DOUBLE_EQ(DirectionAngle(-1, 1), 3 * pi / 4);
  // For non-zero vectors the angle matches atan2(dy, dx). The zero vector gives -π/2.
  EXPECT_DOUBLE_EQ(DirectionAngle(0, 0), -pi / 2);
  EXPECT_DOUBLE_EQ(DirectionAngle(0, 2), pi / 2);
}

}  // namespace
