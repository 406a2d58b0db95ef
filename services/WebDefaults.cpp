#include "services/WebDefaults.h"

#include <regex>

#ifndef OPENRIDE_VERSION
#define OPENRIDE_VERSION "0.0.0"
#endif

namespace openride::services {

std::optional<HttpReply> webDefaultPage(const HttpRequest& request) {
  if (request.path.rfind("/web/", 0) != 0) return std::nullopt;
  static const std::regex storePage(R"(/web/store/([A-Za-z0-9_.\-]{1,100}))");
  std::smatch m;
  if (request.method != "GET" || !std::regex_match(request.path, m, storePage)) {
    return HttpReply{404, "no such page\n", "text/plain; charset=utf-8"};
  }
  // This build's version is the latest one this server knows of.
  return HttpReply{200, "package: " + m[1].str() + "\nversion: " OPENRIDE_VERSION "\n", "text/plain; charset=utf-8"};
}

}  // namespace openride::services
