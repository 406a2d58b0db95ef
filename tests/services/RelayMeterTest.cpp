// The relay's traffic per second: what the console's relay chart is drawn from.
#include <gtest/gtest.h>

#include "services/RelayMeter.h"

namespace openride::services {
namespace {

struct Second {
  std::int64_t secondMs, datagrams, bytes;
  int allocations, boundPeers;
  bool operator==(const Second&) const = default;
};

// Copies each reported second into a comparable struct, so that a whole series can be checked in
// one EXPECT_EQ and a mismatch in length, order or field fails it.
std::vector<Second> plain(const RelayMeter& meter) {
  std::vector<Second> out;
  for (const RelaySecond& s : meter.seconds())
    out.push_back({s.secondMs, s.datagrams, s.bytes, s.allocations, s.boundPeers});
  return out;
}

TEST(RelayMeterTest, CountsLandInTheirSecondAndAStallLeavesEmptySeconds) {
  RelayMeter meter(4);
  meter.tick(10'200, 0, 0);
  meter.countForwarded(100);
  meter.countForwarded(50);
  meter.tick(10'900, 1, 2);
  EXPECT_TRUE(meter.seconds().empty()) << "the second under way is not reported";

  meter.tick(11'050, 1, 2);
  meter.countForwarded(10);
  // This tick closes seconds 11 and 12 together. Both take the peer count 1 given here, not the 2
  // of the tick at 11'050, while the datagram counted before it stays in second 11.
  meter.tick(13'400, 1, 1);  // the thread stalled through second 12
  EXPECT_EQ(plain(meter), (std::vector<Second>{{10'000, 2, 150, 1, 2},
                                               {11'000, 1, 10, 1, 1},
                                               {12'000, 0, 0, 1, 1}}));

  // The jump closes seconds 13 to 19, seven in all. The meter was built to hold four, so 16 to 19
  // remain and the earlier ones drop out.
  meter.tick(20'000, 0, 0);
  EXPECT_EQ(plain(meter), (std::vector<Second>{{16'000, 0, 0, 0, 0},
                                               {17'000, 0, 0, 0, 0},
                                               {18'000, 0, 0, 0, 0},
                                               {19'000, 0, 0, 0, 0}}))
      << "only the last four seconds are kept";
}

}  // namespace
}  // namespace openride::services
