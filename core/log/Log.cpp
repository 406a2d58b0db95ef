/*
 * Sends each log line to the live Capture objects and, if it passes the filter, to stderr.
 * Captures register themselves on construction and leave on destruction. One mutex guards that
 * registry and another guards each capture's lines; write takes the registry first, then the
 * capture, and readers take only the capture's own.
 */
#include "core/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace openride::log {
namespace {

// Built on first use, as are the list and the level, so logging works even from the constructors
// of other static objects.
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::vector<Capture*>& captures() {
  static std::vector<Capture*> c;
  return c;
}
// Read once, when the level is first needed; unset or unrecognised values give Info, and matching
// is case-sensitive.
Level initialLevel() {
  const char* env = std::getenv("OPENRIDE_LOG");
  if (env && std::strcmp(env, "debug") == 0) return Level::Debug;
  if (env && std::strcmp(env, "warn") == 0) return Level::Warn;
  if (env && std::strcmp(env, "error") == 0) return Level::Error;
  return Level::Info;
}
std::atomic<Level>& minLevel() {
  static std::atomic<Level> level{initialLevel()};
  return level;
}
std::atomic<bool> echo{true};

}  // namespace

const char* levelName(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
  }
  return "?";
}

void setMinimumLevel(Level level) { minLevel() = level; }
Level minimumLevel() { return minLevel(); }
void setEchoToStderr(bool on) { echo = on; }

void write(Level level, std::string_view line) {
  std::lock_guard lock(registryMutex());
  // Captures get every line whatever the minimum level; that setting and the echo switch affect
  // stderr only.
  for (Capture* c : captures()) {
    std::lock_guard inner(c->mutex_);
    c->lines_.push_back({level, std::string(line)});
  }
  if (echo && level >= minLevel()) {
    // A string_view need not end in a zero byte, so the length is passed along.
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(line.size()), line.data());
  }
}

Capture::Capture() {
  std::lock_guard lock(registryMutex());
  captures().push_back(this);
}

Capture::~Capture() {
  // Waits for a write in progress, so no writer is left holding a pointer to this capture once it
  // is gone.
  std::lock_guard lock(registryMutex());
  auto& all = captures();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<Line> Capture::lines() const {
  // Returns a copy made under the lock, so the caller can go through it while other threads keep
  // logging.
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> Capture::texts(Level level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const Line& l : lines_)
    if (l.level >= level) out.push_back(l.text);
  return out;
}

bool Capture::contains(std::string_view fragment, Level level) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) {
    return l.level >= level && l.text.find(fragment) != std::string::npos;
  });
}

std::size_t Capture::count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
    return l.text.find(fragment) != std::string::npos;
  }));
}

void Capture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace openride::log
