#pragma once
// The store's pages of apps, for the update check and the store buttons.
//
// The "storePageUrl" setting is the store's address; an app's page is that
// address followed by "/" and the app id. The page is a small version
// document, one "key: value" a line:
//
//     package: com.example.game
//     version: 1.4.0
#include <string>

namespace openride::ui {

/// The page of `packageName`; empty when no store address is set.
std::string storePageOf(const std::string& packageName);

/// The value of `key` in a version document, or empty.
std::string versionDocumentValue(const std::string& document, const std::string& key);

}  // namespace openride::ui
