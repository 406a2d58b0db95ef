/*
 * Exercises the two-step use of a replay window, in which check only asks whether a counter is
 * acceptable and mark records it as seen.
 */
#include <gtest/gtest.h>

#include "core/net/ReplayWindow.h"

namespace openride::net {
namespace {

TEST(ReplayWindow, AcceptsEachCounterOnceWithinTheWindow) {
  ReplayWindow w;
  struct Step {
    std::uint64_t counter;
    bool accepted;
    const char* why;
  };
  const Step steps[] = {
      {0, false, "zero is never sent"},
      {1, true, "first"},
      {1, false, "replayed"},
      {5, true, "a jump ahead"},
      {3, true, "late but inside the window"},
      {3, false, "late and replayed"},
      {100, true, "far ahead"},
      {36, false, "64 behind the newest: too old"},
      {37, true, "63 behind: still inside"},
      {5, false, "long gone"},
  };
  // The steps share one window, so their order matters: 5 is refused last because marking 100 left
  // it 95 behind.
  for (const Step& s : steps) {
    const bool ok = w.check(s.counter);
    EXPECT_EQ(ok, s.accepted) << s.why;
    if (ok) w.mark(s.counter);
  }
}

TEST(ReplayWindow, CheckingAloneDoesNotMoveTheWindow) {
  ReplayWindow w;
  w.mark(10);
  EXPECT_TRUE(w.check(1'000'000));  // a forged datagram's counter, never marked
  EXPECT_TRUE(w.check(9));
  EXPECT_EQ(w.newest(), 10u);
}

}  // namespace
}  // namespace openride::net
