#pragma once
// The server's log: one line per HTTP request and per relay event, to stderr,
// written by a thread of its own so that no request waits on it.
// Tokens, keys and request bodies never reach it.
#include <sstream>
#include <string>

namespace openride::services {

void writeLogLine(const std::string& line);

template <class... Args>
void logLine(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  writeLogLine(out.str());
}

}  // namespace openride::services
