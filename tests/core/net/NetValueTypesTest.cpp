// The value types replicated variables hold: their wire form and their
// equality rules, which decide what counts as a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/net/NetValueTypes.h"

namespace openride::net {
namespace {

// Pins down how replicated values look on the wire and when two of them count as equal. bytesOf()
// and roundTrip() go through NetValueTraits, the same write and read used for every type, while
// the transform tests also call serialize() and deserialize() directly. Texts are cut to fit when
// constructed but refused when too long on the wire. Equality is exact for floats but has a
// tolerance for transforms.
template <class T> std::vector<std::uint8_t> bytesOf(const T& v) {
  ByteWriter w;
  NetValueTraits<T>::write(w, v);
  return w.take();
}

// Reading must succeed and use up every byte, so a type that writes more than it reads fails here
// even if its value matches. The checks are EXPECT because ASSERT can't be used in a function that
// returns a value.
template <class T> T roundTrip(const T& v) {
  const auto bytes = bytesOf(v);
  ByteReader r(bytes);
  T out{};
  EXPECT_TRUE(NetValueTraits<T>::read(r, out));
  EXPECT_TRUE(r.atEnd());
  return out;
}

// Does no bounds check of its own: the caller must know that four bytes exist at the offset, which
// is why the size is asserted first.
float floatAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  ByteReader r(b.data() + at, 4);
  return r.readFloat();
}

TEST(NetValueTypes, MemoryImagesHaveTheirSizesAndFieldOrder) {
  EXPECT_EQ(bytesOf(true), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(bytesOf(false), (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(bytesOf(1.5f).size(), 4u);

  const auto colour = bytesOf(Color{0.1f, 0.2f, 0.3f, 0.4f});
  ASSERT_EQ(colour.size(), 16u);
  EXPECT_EQ(floatAt(colour, 0), 0.1f);   // red
  EXPECT_EQ(floatAt(colour, 4), 0.2f);   // green
  EXPECT_EQ(floatAt(colour, 8), 0.3f);   // blue
  EXPECT_EQ(floatAt(colour, 12), 0.4f);  // alpha

  const auto vector = bytesOf(Vec3{1, 2, 3});
  ASSERT_EQ(vector.size(), 12u);
  EXPECT_EQ(floatAt(vector, 0), 1.f);
  EXPECT_EQ(floatAt(vector, 4), 2.f);
  EXPECT_EQ(floatAt(vector, 8), 3.f);
}

TEST(NetValueTypes, EveryRegisteredTypeRoundTrips) {
  EXPECT_EQ(roundTrip(true), true);
  EXPECT_EQ(roundTrip(-0.25f), -0.25f);
  EXPECT_EQ(roundTrip(Vec3{-1, 0.5f, 7}), (Vec3{-1, 0.5f, 7}));
  const Color c = roundTrip(Color{1, 0, 0.5f, 0.25f});
  EXPECT_TRUE(NetValueTraits<Color>::equal(c, Color{1, 0, 0.5f, 0.25f}));
  EXPECT_EQ(roundTrip(std::int32_t{-1}), -1);
  EXPECT_EQ(roundTrip(std::int32_t{2147483647}), 2147483647);
  EXPECT_EQ(roundTrip(std::uint64_t{18446744073709551615ull}), 18446744073709551615ull);
  EXPECT_EQ(roundTrip(FixedString32("Guest")).str(), "Guest");
  EXPECT_EQ(roundTrip(FixedString512("olá, tudo bem?")).str(), "olá, tudo bem?");
  NetTransformState s;
  s.position = {1, 2, 3};
  s.rotation = Quat::euler(10, 20, 30);
  s.scale = {2, 2, 2};
  // sameAs() is the comparison here, so this does not prove that the floats return bit for bit.
  EXPECT_TRUE(roundTrip(s).sameAs(s));
  // A bike at unit scale: the scale is one byte on the wire and comes back exactly 1.
  s.scale = {1, 1, 1};
  // Position takes 12 bytes, rotation 16 and the unit scale 1, so 29 in all; three scale floats
  // alone would take 12.
  ByteWriter unit;
  s.serialize(unit);
  EXPECT_EQ(unit.size(), 12u + 16u + 1u);
  const NetTransformState back = roundTrip(s);
  EXPECT_EQ(back.scale, (Vec3{1, 1, 1}));
}

TEST(NetValueTypes, FixedTextsCutAfterTheLastWholeCharacter) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t expectedBytes32;
  };
  // A FixedString32 holds 29 bytes of text. A character that would end past byte 29 is dropped
  // whole: 28 letters and a two-byte "é" make 30, so 28 bytes remain and not a lone lead byte.
  const std::string a40(40, 'a');
  const std::string a28e = std::string(28, 'a') + "é";     // é is two bytes: 30 in all
  const std::string a27euro = std::string(27, 'a') + "€";  // € is three bytes: 30 in all
  const std::string a26emoji = std::string(26, 'a') + "\xF0\x9F\x8F\x8D";  // 30 in all
  const std::string a27e = std::string(27, 'a') + "é";     // exactly 29
  const Case cases[] = {
      {"40 ASCII characters keep 29", a40, 29},
      {"a two-byte letter across the limit goes", a28e, 28},
      {"a three-byte sign across the limit goes", a27euro, 27},
      {"a four-byte emoji across the limit goes", a26emoji, 26},
      {"a text of exactly 29 bytes stays whole", a27e, 29},
      {"an empty text stays empty", "", 0},
  };
  for (const Case& c : cases) {
    FixedString32 s(c.text);
    EXPECT_EQ(s.byteLength(), c.expectedBytes32) << c.what;
    EXPECT_TRUE(isValidUtf8(s.str())) << c.what;
    // The kept text must be an unchanged prefix of the input, not merely valid text of the right
    // length.
    EXPECT_EQ(c.text.compare(0, s.byteLength(), s.str()), 0) << c.what;
  }
  const std::string chat(600, 'x');
  EXPECT_EQ(FixedString512(chat).byteLength(), 509u);
  // 508 + 2 = 510 bytes is one over the 509 limit, so the whole "ç" goes.
  const std::string chatAccent = std::string(508, 'x') + "ç";
  EXPECT_EQ(FixedString512(chatAccent).byteLength(), 508u);
}

TEST(NetValueTypes, FixedTextsRefuseOverlongOrBrokenWireForms) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // All 30 announced bytes are present, so only the text's own limit can refuse this one.
  std::vector<std::uint8_t> overlong{30};
  overlong.insert(overlong.end(), 30, 'a');
  const Case cases[] = {
      {"30 bytes in a 29-byte text", overlong},
      {"length beyond the data", {5, 'a', 'b'}},
      {"a stray continuation byte", {2, 'a', 0x80}},
      {"a sequence cut short", {2, 'a', 0xC3}},
  };
  for (const Case& c : cases) {
    ByteReader r(c.bytes);
    // A refused read must leave the old value in place, so the target starts with a text that no
    // case contains.
    FixedString32 out("kept");
    EXPECT_FALSE(NetValueTraits<FixedString32>::read(r, out)) << c.what;
    EXPECT_EQ(out.str(), "kept") << c.what;
  }
}

TEST(NetValueTypes, EqualityRules) {
  EXPECT_TRUE(NetValueTraits<float>::equal(0.5f, 0.5f));
  // Floats get no tolerance: even this tiny difference is a change.
  EXPECT_FALSE(NetValueTraits<float>::equal(0.5f, 0.5000001f));
  EXPECT_FALSE(NetValueTraits<Color>::equal(Color{1, 1, 1, 1}, Color{1, 1, 1, 0.99f}));
  EXPECT_TRUE(NetValueTraits<FixedString32>::equal(FixedString32("ab"), FixedString32("ab")));
  NetTransformState a, b;
  b.position = {0.0005f, 0, 0};  // half a millimetre: nobody sees it
  EXPECT_TRUE(NetValueTraits<NetTransformState>::equal(a, b));
  b.position = {0.01f, 0, 0};
  EXPECT_FALSE(NetValueTraits<NetTransformState>::equal(a, b));
  // Resets the position, so that the rotation is the only difference left.
  b = a;
  b.rotation = Quat::euler(0, 1, 0);
  EXPECT_FALSE(NetValueTraits<NetTransformState>::equal(a, b));
}

TEST(NetValueTypes, ABoolOtherThanZeroOrOneNonFinitePosesAndUnknownScaleFlagsAreRefused) {
  const std::vector<std::uint8_t> two{2};
  ByteReader r(two);
  bool b = false;
  EXPECT_FALSE(NetValueTraits<bool>::read(r, b));

  NetTransformState s;
  // serialize() writes the NaN without complaint; the refusal happens on the reading side.
  s.position = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
  ByteWriter w;
  s.serialize(w);
  ByteReader r2(w.bytes());
  NetTransformState out;
  EXPECT_FALSE(out.deserialize(r2));

  // A scale flag other than 0 or 1.
  ByteWriter w3;
  NetTransformState{}.serialize(w3);
  std::vector<std::uint8_t> badFlag = w3.bytes();
  // The last byte is the flag only while a default state has unit scale. Otherwise this would
  // overwrite part of a scale float.
  badFlag.back() = 2;
  ByteReader r3(badFlag);
  EXPECT_FALSE(out.deserialize(r3));
}

}  // namespace
}  // namespace openride::net
