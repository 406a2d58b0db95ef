#pragma once
// Decodes downloaded PNG pictures with libpng, refusing oversized ones before
// their pixels are allocated.
#include "core/web/WebClient.h"

namespace openride::png {

class PngPictureDecoder : public web::PictureDecoder {
 public:
  /// Longest side accepted (pixels).
  static constexpr int kMaxSide = 4096;
  Result<gui::PicturePtr> decode(const std::string& bytes, const std::string& source) const override;
};

}  // namespace openride::png
