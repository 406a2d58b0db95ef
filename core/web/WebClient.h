#pragma once
// Web downloads: a GET of a text or of a picture. The platform installs a
// WebClient (and a PictureDecoder) as engine services; game code calls Web.
// Everything downloaded is outside input: bodies are capped, redirects are
// limited, and a failure completes the task with an error, never a partial body.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/gui/Picture.h"
#include "core/time/Task.h"

namespace openride::web {

/// The error kinds a download fails with.
inline constexpr const char* kConnectionError = "connection";  // no answer, refused, timed out, too big
inline constexpr const char* kProtocolError = "protocol";      // an answer that is not a page (404, redirect loop)

struct WebRequest {
  std::string address;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct WebLimits {
  std::size_t maxBodyBytes = 4 * 1024 * 1024;
  int maxRedirects = 5;
  /// Whole request, connection included (seconds).
  long timeoutSeconds = 10;
};

struct WebReply {
  int status = 0;
  std::string body;
  std::string contentType;
};

class WebClient {
 public:
  virtual ~WebClient() = default;
  /// Completes on the main thread: the reply of a 2xx answer, else a connection or protocol error.
  virtual Task<WebReply> get(const WebRequest& request) = 0;
};

class PictureDecoder {
 public:
  virtual ~PictureDecoder() = default;
  /// The picture in `bytes` (PNG); an error for anything that does not decode or is too large.
  virtual Result<gui::PicturePtr> decode(const std::string& bytes, const std::string& source) const = 0;
};

/// What game code calls: the installed client and decoder of the current engine.
class Web {
 public:
  static Task<std::string> getText(const std::string& address,
                                   std::vector<std::pair<std::string, std::string>> headers = {});
  static Task<gui::PicturePtr> getPicture(const std::string& address);
};

}  // namespace openride::web
