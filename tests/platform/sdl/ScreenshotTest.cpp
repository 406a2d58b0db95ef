// A frame rendered under a virtual display shows the lit box and the button.
#include <gtest/gtest.h>

#include <unistd.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/VirtualDisplay.h"

namespace {

using openride::test::hasVirtualDisplay;
using openride::test::runOnVirtualDisplay;

struct Pixel {
  int r, g, b;
};

TEST(Screenshot, ShowsTheLitBoxAndTheButtonOverTheClearColour) {
  if (!hasVirtualDisplay()) GTEST_SKIP() << "xvfb-run is not installed";
  auto png = std::filesystem::temp_directory_path() / ("openride-shot-" + std::to_string(::getpid()) + ".png");
  int rc = runOnVirtualDisplay({OPENRIDE_SCREENSHOT_DEMO, png.string(), "3"}).exitCode;
  ASSERT_EQ(rc, 0) << "the demo failed under xvfb-run";
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr) << "no PNG at " << png;
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  auto at = [&](int x, int y) {  // y from the top, as the file stores rows
    const unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
    return Pixel{p[0], p[1], p[2]};
  };
  const Pixel clear{26, 51, 77};  // (0.1, 0.2, 0.3) of the demo's camera
  auto near = [](Pixel a, Pixel b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 6; };

  EXPECT_TRUE(near(at(20, 20), clear)) << "the top-left corner shows only the clear colour";
  Pixel box = at(640, 400);  // the box stands in the middle, a little below the centre
  EXPECT_FALSE(near(box, clear));
  EXPECT_GT(box.r, box.g + 40) << "the red box, lit";
  EXPECT_GT(box.r, 60) << "not black: the sun lights it";
  // The button: 240 x 80 at (40, 40) from the bottom-left; its label leaves the left end plain.
  Pixel button = at(60, 720 - 80);
  EXPECT_FALSE(near(button, clear));
  EXPECT_GT(button.g, button.r + 80) << "the green button face";
  // The label's white glyphs are somewhere across the button's middle row.
  bool white = false;
  for (int x = 40; x < 280 && !white; ++x) {
    Pixel p = at(x, 720 - 80);
    white = p.r > 200 && p.g > 200 && p.b > 200;
  }
  EXPECT_TRUE(white) << "the button's text is drawn";
  stbi_image_free(data);
  std::filesystem::remove(png);
}

TEST(Window, RunsFramesWithTheWallClockUntilQuit) {
  if (!hasVirtualDisplay()) GTEST_SKIP() << "xvfb-run is not installed";
  EXPECT_EQ(runOnVirtualDisplay({OPENRIDE_SCREENSHOT_DEMO, "--window", "30"}).exitCode, 0);
}

}  // namespace
