// The workshop's colour values on the wire: the colour-with-index record, and
// the piece colours a peer receives. A record that is short, long, not a
// number or out of 0..1 is refused and changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"
#include "core/net/Replicated.h"
#include "game/workshop/ColorIndex.h"

namespace openride::workshop::test {
namespace {

std::vector<std::uint8_t> floats(std::initializer_list<float> values) {
  net::ByteWriter out;
  for (float v : values) out.writeFloat(v);
  return out.bytes();
}

TEST(ColorIndexWire, IsTwelveLittleEndianBytesOfRedGreenBlueAndLeavesTheIndexOut) {
  net::ByteWriter out;
  ColorIndex{0.25f, 0.5f, 1.0f, 7}.serialize(out);
  // 0.25f = 0x3E800000, 0.5f = 0x3F000000, 1.0f = 0x3F800000, lowest byte first.
  EXPECT_EQ(out.bytes(), (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00,
                                                     0x80, 0x3F}));
  ColorIndex back{0, 0, 0, 3};
  ASSERT_TRUE(decodeColorIndex(out.bytes(), back));
  EXPECT_FLOAT_EQ(back.r, 0.25f);
  EXPECT_FLOAT_EQ(back.g, 0.5f);
  EXPECT_FLOAT_EQ(back.b, 1.0f);
  EXPECT_EQ(back.index, 3) << "the index is not on the wire: the receiver keeps its own";
}

TEST(ColorIndexWire, MalformedOrOutOfRangeRecordsAreRefusedAndChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"two floats", floats({0.1f, 0.2f})},
      {"one byte short", [] { auto b = floats({0.1f, 0.2f, 0.3f}); b.pop_back(); return b; }()},
      {"an alpha that is not part of the record", floats({0.1f, 0.2f, 0.3f, 1.0f})},
      {"red not a number", floats({nan, 0.2f, 0.3f})},
      {"blue infinite", floats({0.1f, 0.2f, inf})},
      {"green above 1", floats({0.1f, 1.5f, 0.3f})},
      {"red below 0", floats({-0.01f, 0.2f, 0.3f})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ColorIndex value{0.9f, 0.8f, 0.7f, 2};
    EXPECT_FALSE(decodeColorIndex(c.bytes, value));
    EXPECT_FLOAT_EQ(value.r, 0.9f);
    EXPECT_FLOAT_EQ(value.g, 0.8f);
    EXPECT_FLOAT_EQ(value.b, 0.7f);
  }
}

TEST(ColorIndexWire, ValuesWithTheSameIndexAreTheSameWhateverTheirColour) {
  EXPECT_EQ((ColorIndex{1, 0, 0, 4}), (ColorIndex{0, 0, 1, 4}));
  EXPECT_NE((ColorIndex{1, 0, 0, 4}), (ColorIndex{1, 0, 0, 5}));
  // As the networking layer compares it: setting a recoloured value of the same index is no change.
  EXPECT_TRUE(net::NetValueTraits<ColorIndex>::equal({1, 0, 0, 4}, {0, 1, 0, 4}));
}

TEST(PieceColourWire, AColourTravelsAsRedGreenBlueAlphaAndOneOutsideZeroToOneIsRefused) {
  // The piece colours' registration, exactly as a receiving peer decodes them.
  using Traits = net::NetValueTraits<Color>;
  net::ByteWriter out;
  Traits::write(out, {0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_EQ(out.bytes(), floats({0.1f, 0.2f, 0.3f, 0.4f}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  } cases[] = {
      {"in range", floats({0.1f, 0.2f, 0.3f, 1}), true},
      {"the range's ends", floats({0, 1, 0, 1}), true},
      {"red above 1", floats({1.01f, 0.2f, 0.3f, 1}), false},
      {"alpha below 0", floats({0.1f, 0.2f, 0.3f, -1}), false},
      {"blue not a number", floats({0.1f, 0.2f, nan, 1}), false},
      {"three floats", floats({0.1f, 0.2f, 0.3f}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net::ByteReader in(c.bytes);
    Color value{0.5f, 0.5f, 0.5f, 1};
    const bool read = Traits::read(in, value);
    EXPECT_EQ(read, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(value, (Color{0.5f, 0.5f, 0.5f, 1})) << "a refused colour changes nothing";
    }
  }
}

}  // namespace
}  // namespace openride::workshop::test
