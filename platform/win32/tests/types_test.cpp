// Win32 base types: widths and parameter packing as the window procedure reads them.
#include <gtest/gtest.h>

#include "platform/win32.h"

// Checks that values packed into message parameters come back with their 16-bit signs, and that
// result codes split into success and failure at zero.
TEST(Win32Types, PackedPointsAreSigned16Bit) {
  struct Case {
    int x, y;
  } cases[] = {{0, 0}, {100, 200}, {-1, -1}, {-32768, 32767}, {1919, -5}};
  for (const Case& c : cases) {
    LPARAM lp = MAKELPARAM(c.x, c.y);
    EXPECT_EQ(GET_X_LPARAM(lp), c.x);
    EXPECT_EQ(GET_Y_LPARAM(lp), c.y);
  }
}

TEST(Win32Types, WheelDeltaInHighWord) {
  // As a WORD, -240 is 0xFF10; the cast to short in the reading macro makes it -240 again.
  WPARAM wp = MAKEWPARAM(0x0001, (WORD)(short)-240);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wp), -240);
  EXPECT_EQ(GET_KEYSTATE_WPARAM(wp), 1);
}

TEST(Win32Types, FailedIsNegative) {
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}
