#pragma once
// Percent-encoded text as browsers send it: paths, and the name=value pairs of a query.
#include <map>
#include <string>
#include <string_view>

namespace openride::services {

/// %XX decoded (a broken escape stays as written); in a query '+' is a space too.
std::string percentDecode(std::string_view text, bool plusIsSpace);

/// "a=1&b=x%20y" as {a: "1", b: "x y"}; a repeated name keeps its first value.
std::map<std::string, std::string> parseQuery(std::string_view query);

}  // namespace openride::services
