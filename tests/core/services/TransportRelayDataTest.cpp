/*
 * Converts relay connection details between the services' form, with a textual allocation id, and
 * the transport's form, with 16 raw bytes, and checks that unusable ids are refused in both
 * directions.
 */
#include <gtest/gtest.h>

#include "core/services/TransportRelayData.h"

using namespace openride;

TEST(TransportRelayData, RoundTripsTheAllocationIdAndKeepsTheRest) {
  services::RelayConnectionData c;
  c.host = "127.0.0.1";
  c.port = 7351;
  c.allocationId = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
  c.key = {1, 2, 3, 250};
  c.isHost = true;
  net::RelayServerData d = services::toTransportData(c);
  // The 32 hex digits pair up into 16 bytes with the dashes dropped: `0a` comes first and `f9`
  // last.
  ASSERT_EQ(d.allocationId.size(), 16u);
  EXPECT_EQ(d.allocationId.front(), 0x0a);
  EXPECT_EQ(d.allocationId.back(), 0xf9);
  EXPECT_EQ(d.connectionType, "dtls");
  services::RelayConnectionData back;
  ASSERT_TRUE(services::fromTransportData(d, back));
  EXPECT_EQ(back.allocationId, c.allocationId);
  EXPECT_EQ(back.key, c.key);
  EXPECT_EQ(back.port, c.port);
  EXPECT_TRUE(back.isHost);
}

TEST(TransportRelayData, RefusesAnIdOfTheWrongLength) {
  net::RelayServerData d;
  d.allocationId = {1, 2, 3};
  services::RelayConnectionData out;
  EXPECT_FALSE(services::fromTransportData(d, out));
  services::RelayConnectionData bad;
  bad.allocationId = "zz-not-hex";
  EXPECT_TRUE(services::toTransportData(bad).allocationId.empty());
}
