#pragma once
// A picture in memory (RGBA, 8 bits a channel, rows from the top), such as a
// downloaded image turned into something an image element can show.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace openride::gui {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  /// Where it came from, for logs (a file path or an address).
  std::string source;
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace openride::gui
