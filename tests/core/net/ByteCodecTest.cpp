// Variable-length integers and bounds-checked reads: the packing of server
// request parameters and of every message.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"

namespace openride::net {
namespace {

// Checks that the byte writer and reader agree with each other, and that the reader turns bad
// input into a failed state. The tests write values with a ByteWriter, hand its bytes to a
// ByteReader and read them back in the same order, using atEnd() to show that nothing was left
// over. Bad input makes a read return zero or nothing and clears ok(), which the caller has to
// check after reading.
TEST(ByteCodec, VariableLengthIntegersRoundTripAtTheirSizes) {
  struct Case {
    std::uint64_t value;
    std::size_t bytes;
  };
  const Case cases[] = {{0, 1}, {127, 1}, {128, 2}, {16383, 2}, {16384, 3}, {3411413528u, 5},
                        {~std::uint64_t{0}, 10}};
  for (const Case& c : cases) {
    ByteWriter w;
    w.writeVarUInt(c.value);
    EXPECT_EQ(w.size(), c.bytes) << c.value;
    ByteReader r(w.bytes());
    EXPECT_EQ(r.readVarUInt(), c.value);
    EXPECT_TRUE(r.atEnd());
  }
  // Seven payload bits give 128 codes, so -64 and 63 are the ends of the signed range that could
  // fit in one byte.
  const std::int64_t signedCases[] = {0, -1, 1, -64, 63, -2147483648LL, 2147483647, INT64_MIN, INT64_MAX};
  for (std::int64_t v : signedCases) {
    ByteWriter w;
    w.writeVarInt(v);
    ByteReader r(w.bytes());
    EXPECT_EQ(r.readVarInt(), v);
    EXPECT_TRUE(r.atEnd());
  }
  // Reinterpreted as unsigned 64-bit, -1 would take ten bytes. One byte shows that small negatives
  // get small codes.
  ByteWriter small;
  small.writeVarInt(-1);
  EXPECT_EQ(small.size(), 1u);
}

TEST(ByteCodec, ReadsPastTheEndOrOverlongIntegersFail) {
  const std::vector<std::uint8_t> threeBytes{1, 2, 3};
  ByteReader r(threeBytes);
  EXPECT_EQ(r.readU32(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.readU8(), 0u);  // stays failed

  // Every 0xFF says that another byte follows, and a 64-bit value needs at most ten.
  const std::vector<std::uint8_t> elevenContinuations(11, 0xFF);
  ByteReader r2(elevenContinuations);
  r2.readVarUInt();
  EXPECT_FALSE(r2.ok());

  const std::vector<std::uint8_t> unterminated{0x80, 0x80};
  ByteReader r3(unterminated);
  r3.readVarUInt();
  EXPECT_FALSE(r3.ok());

  // 2^33 takes five bytes, as many as the largest 32-bit value, so the length alone can't reveal
  // the overflow.
  ByteWriter big;
  big.writeVarUInt(std::uint64_t{1} << 33);
  ByteReader r4(big.bytes());
  r4.readVarU32();
  EXPECT_FALSE(r4.ok());

  // The bytes 200, 1 decode as 72 + 128 = 200. That is under the 4096 limit, so it is the single
  // byte left that makes the read fail.
  const std::vector<std::uint8_t> claimsMore{200, 1, 'a'};
  ByteReader r5(claimsMore);
  EXPECT_TRUE(r5.readSizedBytes(4096).empty());
  EXPECT_FALSE(r5.ok());
}

TEST(ByteCodec, RequestParametersPackInOrder) {
  // SpawnPlayerServerRpc's parameters: client id, bike index, spawn point.
  ByteWriter w;
  w.writeVarUInt(2);
  w.writeVarInt(5);
  w.writeVarInt(1);
  EXPECT_EQ(w.size(), 3u);
  // The packed bytes carry no names or types, so reads must repeat the order and signedness of the
  // writes.
  ByteReader r(w.bytes());
  EXPECT_EQ(r.readVarUInt(), 2u);
  EXPECT_EQ(r.readVarI32(), 5);
  EXPECT_EQ(r.readVarI32(), 1);
  EXPECT_TRUE(r.atEnd());
}

TEST(ByteCodec, EveryFloatReadRefusesNumbersThatAreNotFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(ByteWriter&)> write;
    std::function<void(ByteReader&)> read;
  };
  const Case cases[] = {
      {"a NaN float", [&](ByteWriter& w) { w.writeFloat(nan); }, [](ByteReader& r) { r.readFloat(); }},
      {"a negative infinity", [&](ByteWriter& w) { w.writeFloat(-inf); }, [](ByteReader& r) { r.readFloat(); }},
      {"a vector's z", [&](ByteWriter& w) { w.writeVec3({1, 2, inf}); }, [](ByteReader& r) { r.readVec3(); }},
      {"a rotation's w", [&](ByteWriter& w) { w.writeQuat({0, 0, 0, nan}); }, [](ByteReader& r) { r.readQuat(); }},
      {"a colour's alpha", [&](ByteWriter& w) { w.writeColor({1, 1, 1, nan}); }, [](ByteReader& r) { r.readColor(); }},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    c.write(w);
    // Valid bytes follow the bad value, so the zero read below comes from the failed state and not
    // from running out of data.
    w.writeFloat(1.5f);
    ByteReader r(w.bytes());
    c.read(r);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_STREQ(r.failure(), "a number that is not finite") << c.what;
    EXPECT_EQ(r.readFloat(), 0.0f) << c.what << ": a failed reader yields zeros";
  }
  // The extremes that are still finite must pass. -0.0f equals 0.0f, so its sign is not checked
  // here.
  ByteWriter w;
  w.writeFloat(std::numeric_limits<float>::max());
  w.writeFloat(-0.0f);
  w.writeFloat(std::numeric_limits<float>::denorm_min());
  ByteReader r(w.bytes());
  EXPECT_EQ(r.readFloat(), std::numeric_limits<float>::max());
  EXPECT_EQ(r.readFloat(), 0.0f);
  EXPECT_EQ(r.readFloat(), std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(r.atEnd());
}

}  // namespace
}  // namespace openride::net
