#pragma once
// The pages a game reads from the web, served here so that a fresh install
// works with no other server: the store's version document of an app
// ("/web/store/<app id>") and the cross-promotion list with its pictures
// ("/web/promo/links.txt", "/web/promo/0.png", ...).
#include <optional>

#include "services/HttpApi.h"

namespace openride::services {

/// The page for a GET under "/web/", or nothing for every other request.
std::optional<HttpReply> webDefaultPage(const HttpRequest& request);

}  // namespace openride::services
