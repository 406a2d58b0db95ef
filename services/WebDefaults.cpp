/*
 * Answers paths under "/web/" with built-in texts and pictures, and returns nothing for other
 * paths so that the caller can handle them. The pictures are drawn by stripedPng, which assembles
 * a PNG in memory from chunks that each carry a length and a checksum. The fixed replies are built
 * at their first request and kept in static strings.
 */
#include "services/WebDefaults.h"

#include <array>
#include <cstdint>
#include <regex>

#ifndef OPENRIDE_VERSION
// Must be a string literal, because the store page joins it to its neighbours at compile time.
#define OPENRIDE_VERSION "0.0.0"
#endif

namespace openride::services {

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";

// ---- a small PNG writer: stored (uncompressed) deflate blocks are enough for
// pictures this size, and keep the server free of an image library.

std::uint32_t crc32(const std::string& bytes) {
  // Entry n is the checksum step for the single byte n, worked out once so that the loop below
  // handles a whole byte at a time.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // PNG's checksum starts with all bits set and is inverted at the end; readers reject a chunk
  // without both.
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers type and data. The type must be four
// characters long.
void chunk(std::string& png, const char* type, const std::string& data) {
  putBigEndian(png, static_cast<std::uint32_t>(data.size()));
  std::string typed = std::string(type) + data;
  png += typed;
  putBigEndian(png, crc32(typed));
}

/// A `width` x `height` RGB picture: diagonal stripes of two colours.
std::string stripedPng(int width, int height, std::array<std::uint8_t, 3> a, std::array<std::uint8_t, 3> b) {
  // Each row takes 1 + 3 * width bytes, so a 180 x 100 picture has 541 * 100 = 54100.
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      // Bands are 12 pixels wide along x + y: sums 0 to 11 give colour b, 12 to 23 give colour a.
      const auto& c = ((x + y) / 12) % 2 ? a : b;
      raw.append(reinterpret_cast<const char*>(c.data()), 3);
    }
  }
  std::string zlib = {0x78, 0x01};
  // A stored block has a 16-bit length, hence at most 65535 bytes each. The test for at == 0 still
  // writes one block when there is no data.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    // Set to 1 on the last block only; 54100 bytes fit in one block, which is then also the last.
    zlib.push_back(at + n >= raw.size() ? 1 : 0);
    zlib.push_back(static_cast<char>(n & 0xFF));
    zlib.push_back(static_cast<char>(n >> 8));
    // The format repeats the length with its bits inverted, again low byte first.
    zlib.push_back(static_cast<char>(~n & 0xFF));
    zlib.push_back(static_cast<char>((~n >> 8) & 0xFF));
    zlib.append(raw, at, n);
  }
  // Adler-32 over the uncompressed bytes, which ends a zlib stream. It is stored high byte first,
  // unlike the block lengths.
  std::uint32_t s1 = 1, s2 = 0;
  for (unsigned char c : raw) {
    s1 = (s1 + c) % 65521;
    s2 = (s2 + s1) % 65521;
  }
  putBigEndian(zlib, (s2 << 16) | s1);

  std::string header;
  putBigEndian(header, static_cast<std::uint32_t>(width));
  putBigEndian(header, static_cast<std::uint32_t>(height));
  // A list of bytes, since a string literal would end at its first zero.
  header += std::string{8, 2, 0, 0, 0};  // 8 bits a channel, RGB
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib);
  chunk(png, "IEND", "");
  return png;
}

}  // namespace

std::optional<HttpReply> webDefaultPage(const HttpRequest& request) {
  if (request.path.rfind("/web/", 0) != 0) return std::nullopt;
  // The name cannot contain a slash or a line break, so it stays one path segment and one line of
  // the reply.
  static const std::regex storePage(R"(/web/store/([A-Za-z0-9_.\-]{1,100}))");
  std::smatch m;
  // Comes after the prefix test, so another method under "/web/" gets a 404 and not an empty
  // result.
  if (request.method != "GET") return HttpReply{404, "no such page\n", kText};
  if (std::regex_match(request.path, m, storePage)) {
    // This build's version is the latest one this server knows of.
    return HttpReply{200, "package: " + m[1].str() + "\nversion: " OPENRIDE_VERSION "\n", kText};
  }
  // The cross-promotion: our own rides, each with its picture.
  if (request.path == "/web/promo/links.txt") {
    static const std::string links =
        "# OpenRide's rides, one store app id a line\norg.openride.city\norg.openride.harbour\n";
    return HttpReply{200, links, kText};
  }
  if (request.path == "/web/promo/0.png") {
    static const std::string city = stripedPng(180, 100, {242, 140, 30}, {51, 92, 168});
    return HttpReply{200, city, "image/png"};
  }
  if (request.path == "/web/promo/1.png") {
    static const std::string harbour = stripedPng(180, 100, {40, 160, 170}, {18, 23, 38});
    return HttpReply{200, harbour, "image/png"};
  }
  return HttpReply{404, "no such page\n", kText};
}

}  // namespace openride::services
