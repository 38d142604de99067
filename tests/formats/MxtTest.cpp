/*
 * Checks the text that WriteMxt and WriteMxtFile produce. For each specimen it expects a quoted
 * comment line with the specimen's number and ID, a header of counts, a line of landmark labels
 * and one of axis labels, then one line per landmark with five decimals. The fixture puts counters
 * into the CursorPush and CursorPop hooks for its lifetime, so every test can check that a write
 * pushes and pops the busy cursor in pairs, also when it throws. Further tests cover the
 * missing-value code, the decimal separator, lists that do not match and yielding to the message
 * loop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WriterTestUtil.h"

namespace {

// How often the writer called each cursor hook during one test.
struct TCursorCount {
  int pushes = 0, pops = 0;
};

class MxtWrite : public ::testing::Test {
 protected:
  TCursorCount cursor;
  // The hook scopes live as long as the fixture, so the counting lambdas capture this and write
  // into cursor.
  THookScope<std::function<void()>> push{CoreHooks().CursorPush, [this] { ++cursor.pushes; }};
  THookScope<std::function<void()>> pop{CoreHooks().CursorPop, [this] { ++cursor.pops; }};
};

// The header ends in "1 9999" only for the specimen that has a missing landmark; the scale
// multiplies each coordinate: (10, 20) becomes (5, 10) and 3.5 × 0.5 gives 1.75.
TEST_F(MxtWrite, ScaledSpecimenAndAnUnscaledOne) {
  TdataList data;
  TSpecimen& a = *Add2D(data, {{10, 20}, {-1, -1}, {3.5, 0.123456789}});
  a.SetScale(0.5);
  a.SetID("7");
  Add2D(data, {{1, 2}, {3, 4}, {5, 6}})->SetID("b ");
  // The missing landmark is the missing-value code that the header names, not (-1, -1) scaled.
  EXPECT_EQ(WriteMxt(data), CrLf({"\" Specimen 1, ID = 7", "1 3L 2L 1 9999", "LM1 LM2 LM3 ", "X Y ",
                                  "5.00000 10.00000 ", "9999.00000 9999.00000 ",
                                  "1.75000 0.06173 ",  // 0.0617284 to 6 digits, then 5 decimals
                                  "\" Specimen 2, ID = b ", "1 3L 2L 0", "LM1 LM2 LM3 ", "X Y ",
                                  "1.00000 2.00000 ", "3.00000 4.00000 ", "5.00000 6.00000 "}));
  // A whole list is written with a single push and a single pop.
  EXPECT_EQ(cursor.pushes, 1);
  EXPECT_EQ(cursor.pops, 1);
}

// Because 9999 is a real x value here, the writer picks 99999 as the missing-value code and uses
// it both in the header and for the missing landmark.
TEST_F(MxtWrite, TheMissingValueCodeIsNeverARealValueOfTheMatrix) {
  TdataList data;
  Add2D(data, {{9999, 1}, {-1, -1}})->SetID("x");
  EXPECT_EQ(WriteMxt(data), CrLf({"\" Specimen 1, ID = x", "1 2L 2L 1 99999", "LM1 LM2 ", "X Y ",
                                  "9999.00000 1.00000 ", "99999.00000 99999.00000 "}));
}

// Under a comma separator every number uses the comma, and 1234567 is written in exponent form
// with six significant digits, as 1,23457E+06.
TEST_F(MxtWrite, ThreeDimensionsWithTheSeparatorInForce) {
  TDecimalScope comma(',');
  TdataList data;
  Add3D(data, {{1, 2, 3}, {4, 5, 1234567}})->SetID("x");
  EXPECT_EQ(WriteMxt(data), CrLf({"\" Specimen 1, ID = x", "1 2L 3L 0", "LM1 LM2 ", "X Y Z ",
                                  "1,00000 2,00000 3,00000 ", "4,00000 5,00000 1,23457E+06 "}));
}

// The third specimen differs from the first two in landmark count or in dimensions; WriteMxtFile
// must throw ElmkException with the message of the case.
TEST_F(MxtWrite, MismatchedListsWriteNothing) {
  struct TCase {
    bool dims;
    const char* message;
  } cases[] = {{false, "All specimens must have\nsame number of landmarks."},
               {true, "All specimens must have\nsame number of dimensions."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TdataList data;
    Add2D(data, {{1, 2}, {3, 4}, {5, 6}});
    Add2D(data, {{1, 2}, {3, 4}, {5, 6}});
    if (c.dims)
      Add3D(data, {{1, 2, 3}, {3, 4, 5}, {5, 6, 7}});
    else
      Add2D(data, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    TTextOut out;
    try {
      WriteMxtFile(out, data);
      ADD_FAILURE() << "no error";
    } catch (const ElmkException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // Nothing reaches the output, not even the two matching specimens, so the list is checked
    // before any line is written.
    EXPECT_EQ(out.Text(), "");
  }
  // Two cases, each with one push and a pop despite the throw.
  EXPECT_EQ(cursor.pushes, 2);
  EXPECT_EQ(cursor.pops, 2);
}

// The CR and the LF of the ID each become a blank, so "a\r\nb" is written as "a  b"; a specimen
// without landmarks gets "0L" and an empty label line.
TEST_F(MxtWrite, LineBreakInAnIdStaysOnTheCommentLine) {
  TdataList data;
  Add2D(data, {})->SetID("a\r\nb");
  EXPECT_EQ(WriteMxt(data), CrLf({"\" Specimen 1, ID = a  b", "1 0L 2L 0", "", "X Y "}));
}

// An empty list yields not even a header.
TEST_F(MxtWrite, EmptyListWritesNothing) {
  TdataList data;
  EXPECT_EQ(WriteMxt(data), "");
}

// A NaN coordinate makes the write throw, and the single pop shows that the cursor is restored on
// the way out.
TEST_F(MxtWrite, NotANumberIsRefused) {
  TdataList data;
  Add2D(data, {{1, std::nan("")}});
  EXPECT_THROW(WriteMxt(data), ElmkException);
  EXPECT_EQ(cursor.pops, 1);
}

}  // namespace

namespace {

// The ProcessMessages hook is called once per 200 specimens written, so 401 specimens give calls
// after the 200th and the 400th: 2.
TEST_F(MxtWrite, YieldsAfterEvery200thSpecimen) {
  int yields = 0;
  THookScope hook(CoreHooks().ProcessMessages, std::function<void()>([&] { ++yields; }));
  TdataList data;
  for (int i = 0; i < 401; ++i) Add2D(data, {{1, 2}});
  WriteMxt(data);
  EXPECT_EQ(yields, 2);
}

}  // namespace
