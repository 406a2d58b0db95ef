#pragma once
// The engine's log. Lines go to stderr (and to any capture a test installs);
// they are diagnostics and never shown to the player.
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace openride::log {

enum class Level { Debug, Info, Warn, Error };

const char* levelName(Level level);

/// Writes one line. Safe from any thread: platform code that waits on I/O logs too.
void write(Level level, std::string_view line);

/// Lines below this level are dropped (default Info; OPENRIDE_LOG=debug lowers it).
void setMinimumLevel(Level level);
Level minimumLevel();

/// Sends lines to stderr or not (the headless runner keeps stdout for telemetry either way).
void setEchoToStderr(bool echo);

template <class... Args>
std::string concat(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

template <class... Args> void debug(const Args&... a) { write(Level::Debug, concat(a...)); }
template <class... Args> void info(const Args&... a) { write(Level::Info, concat(a...)); }
template <class... Args> void warn(const Args&... a) { write(Level::Warn, concat(a...)); }
template <class... Args> void error(const Args&... a) { write(Level::Error, concat(a...)); }

struct Line {
  Level level;
  std::string text;
};

/// Records every line written while it lives (all levels, debug included),
/// so a test can assert on what was logged.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<Line> lines() const;
  /// The texts of the lines of at least `level`, in order: what a test compares whole.
  std::vector<std::string> texts(Level level) const;
  /// True when some line of at least `level` contains `fragment`.
  bool contains(std::string_view fragment, Level level = Level::Debug) const;
  std::size_t count(std::string_view fragment) const;
  void clear();

 private:
  friend void write(Level, std::string_view);
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace openride::log
