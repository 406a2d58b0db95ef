/*
 * Turns PNG bytes held in memory into an RGBA picture through libpng's simplified API. The header
 * is read first, its dimensions are checked, and only then is the pixel buffer sized and filled; a
 * failure at either stage returns an error that names the picture's source.
 */
#include "platform/png/PngPictureDecoder.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace openride::png {

Result<gui::PicturePtr> PngPictureDecoder::decode(const std::string& bytes, const std::string& source) const {
  const std::string where = "picture " + source + ": ";
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return Error{"protocol", where + "not a PNG picture (" + image.message + ")"};
  }
  // Only the header has been read so far. The limit keeps the buffer below at 4096 x 4096 x 4
  // bytes, 64 MiB, at most.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return Error{"protocol", where + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                 " is outside 1.." + std::to_string(kMaxSide) + " pixels a side"};
  }
  // Must be set before PNG_IMAGE_SIZE, which derives the byte count from it: 100 x 50 pixels at 4
  // bytes make 20,000.
  image.format = PNG_FORMAT_RGBA;
  auto picture = std::make_shared<gui::Picture>();
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  picture->source = source;
  picture->rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    return Error{"protocol", where + "cannot be decoded (" + why + ")"};
  }
  return gui::PicturePtr(std::move(picture));
}

}  // namespace openride::png
