/*
 * Turns the program's arguments into an Options value, or into an error whose text can be shown to
 * the player as it stands. The parser walks argv once, left to right; options that take a value
 * pull the next word through one helper, and numeric ones then pass a shared range check. The
 * first bad argument ends the parse, so a caller gets either complete options or one message. The
 * list of setting keys is shared by the help text and the check on --set, which keeps the two in
 * step.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace openride::app {

namespace {
std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    // The separator goes in front of each word but the first, told by the still empty result, so
    // the list has no trailing comma. This relies on the first word not being empty.
    if (!out.empty()) out += ", ";
    out += w;
  }
  return out;
}
}  // namespace

// The raw string literal is printed exactly as laid out here, line breaks and indentation
// included. The setting names are appended at run time from knownSettingKeys(), so a new key shows
// up in the help without an edit to this text.
std::string usageText() {
  return std::string(R"(openride - an open-city motorbike riding game

Usage: openride [options]

  --scene NAME          start in this scene (default: the first of content/scenes/list.json)
  --headless            no window, no sound device; runs frames as fast as it can
  --seconds S           stop after S seconds of game time, windowed or headless (headless default: 10)
  --frames N            stop after N frames, windowed or headless
  --frame-delta S       seconds per frame in headless and screenshot runs (default 0.0166667)
  --scenario FILE.json  run a scripted ride and print telemetry, one JSON object per line
  --dump                print the object tree with every component's fields as JSON, then exit
  --screenshot FILE.png render frame N (--frames) to a PNG and exit
  --window WxH          window (or headless screen) size in pixels (default 1280x720)
  --demo                the headless demo ride on TestTrack (what scripts/play runs without a display)
  --content DIR         content folder (scenes/, templates/, ...)
  --settings FILE.json  operator settings (advert unit ids, web addresses, services address)
  --set KEY=VALUE       override one setting (repeatable)
  --data DIR            folder of the player's saved preferences
  --no-save             keep preferences in memory only (the default for headless, scripted,
                        screenshot and --frames/--seconds runs without --data)
  --version             print the version
  --help                this text

In a window, Ctrl+Q quits; closing the window saves and quits.

Settings keys: )") + joined(knownSettingKeys()) + ".\n";
}

const std::vector<std::string>& knownSettingKeys() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid for callers that hold it.
  static const std::vector<std::string> keys = {
      "dataFolder",         "contentFolder",    "servicesAddress", "servicesListen", "bannerAdUnit",
      "interstitialAdUnit", "rewardedAdUnit",   "privacyPolicyUrl", "crossPromoUrl", "storePageUrl",
      "servicesOperatorKeyFile", "servicesLogRequests"};
  return keys;
}

namespace {

bool parseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  // The whole word must be consumed: "5s" stops at the "s" and fails. An empty word also ends at
  // '\0', so the end != text test is what refuses it.
  return end && *end == '\0' && end != text;
}

// Twelve significant digits keep the limits in plain notation: 1e6 reads 1000000, where the
// stream's default of six digits would give 1e+06.
std::string formatNumber(double value) {
  std::ostringstream s;
  s << std::setprecision(12) << value;
  return s.str();
}

/// What a numeric option accepts.
struct NumberRange {
  double low;
  double high;
  bool lowIncluded;  // false: above `low` only (any positive number of seconds)
  bool whole;        // frame counts
};

// Refuses what the run could not use: not a number, infinite, out of range,
// or a fraction of a frame. The range check comes before any conversion to an
// integer, which would be undefined outside long's range.
bool readNumber(const std::string& flag, const char* text, const NumberRange& r, double& out, std::string& error) {
  // Parsed into a local first, so `out` is left untouched when the value is refused.
  double n = 0;
  // Parsing must come first, since it fills n for the tests after it. With {1, 1e9, true, true},
  // 2.5 is finite and in range but differs from its floor of 2, so it is refused.
  const bool ok = parseNumber(text, n) && std::isfinite(n) && (r.lowIncluded ? n >= r.low : n > r.low) &&
                  n <= r.high && (!r.whole || n == std::floor(n));
  if (ok) {
    out = n;
    return true;
  }
  // The wording follows the range's flags: "--seconds 0" yields "--seconds expects a number above
  // 0 and at most 1000000, got "0"", while an inclusive range reads "from 1 to 1000000000".
  error = flag + " expects " + (r.whole ? "a whole number" : "a number") + (r.lowIncluded ? " from " : " above ") +
          formatNumber(r.low) + (r.lowIncluded ? " to " : " and at most ") + formatNumber(r.high) + ", got \"" + text +
          "\"";
  return false;
}

}  // namespace

Result<Options> parseCommandLine(int argc, char** argv) {
  Options o;
  std::string error;
  // Captures the message by reference, so it reports whatever `error` holds when called; set
  // `error` before calling it.
  const auto refused = [&error] { return Result<Options>::failure("app", error); };
  // Takes i by reference and steps it onto the value, so the main loop does not read that word
  // again as an option. The next word is taken whatever it looks like, even if it starts with
  // "--".
  auto needValue = [&](int& i, const std::string& flag) -> const char* {
    if (i + 1 >= argc) {
      error = flag + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  // Starts at 1 because argv[0] is the program's name. A repeated option overwrites its earlier
  // value, except --set, which accumulates. --help does not stop the loop, so a bad argument after
  // it is still an error.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = nullptr;
    double number = 0;
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--demo") o.demo = true;
    else if (a == "--dump") o.dump = true;
    else if (a == "--no-save") o.memoryPrefs = true;
    else if (a == "--scene") { if (!(v = needValue(i, a))) return refused(); o.scene = v; }
    else if (a == "--scenario") { if (!(v = needValue(i, a))) return refused(); o.scenario = v; }
    else if (a == "--screenshot") { if (!(v = needValue(i, a))) return refused(); o.screenshot = v; }
    else if (a == "--content") { if (!(v = needValue(i, a))) return refused(); o.contentDir = v; }
    else if (a == "--settings") { if (!(v = needValue(i, a))) return refused(); o.settingsFile = v; }
    else if (a == "--data") { if (!(v = needValue(i, a))) return refused(); o.dataDir = v; }
    else if (a == "--seconds") {
      // The || order matters: readNumber runs only once v is known not to be null.
      if (!(v = needValue(i, a)) || !readNumber(a, v, {0, NumberLimits::kMaxSeconds, false, false}, number, error))
        return refused();
      o.seconds = number;
    } else if (a == "--frames") {
      if (!(v = needValue(i, a)) || !readNumber(a, v, {1, NumberLimits::kMaxFrames, true, true}, number, error))
        return refused();
      // The upper limit of 1e9 fits even a 32-bit long, and the value is already known to be
      // whole, so the cast loses nothing.
      o.frames = static_cast<long>(number);
    } else if (a == "--frame-delta") {
      if (!(v = needValue(i, a)) ||
          !readNumber(a, v, {NumberLimits::kMinFrameDelta, NumberLimits::kMaxFrameDelta, true, false}, number, error))
        return refused();
      o.frameDelta = number;
    } else if (a == "--window") {
      if (!(v = needValue(i, a))) return refused();
      int w = 0, h = 0;
      char rest = 0;
      // The extra %c catches trailing text: "1280x720" converts two fields and passes, "1280x720p"
      // converts three and "1280x" one, so both are refused.
      if (std::sscanf(v, "%dx%d%c", &w, &h, &rest) != 2 || w <= 0 || h <= 0) {
        error = std::string("--window expects WIDTHxHEIGHT in pixels, got \"") + v + "\"";
        return refused();
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else if (a == "--set") {
      if (!(v = needValue(i, a))) return refused();
      const char* eq = std::strchr(v, '=');
      // A missing "=" or an empty key is refused, but "KEY=" is accepted and stores an empty
      // value. Splitting at the first "=" lets the value contain more of them.
      if (!eq || eq == v) {
        error = std::string("--set expects KEY=VALUE, got \"") + v + "\"";
        return refused();
      }
      std::string key(v, eq);
      const auto& known = knownSettingKeys();
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        error = "--set: unknown setting \"" + key + "\"; the settings are " + joined(known);
        return refused();
      }
      // Appended in command-line order with duplicates kept; which one wins is up to the code that
      // applies them.
      o.settings.emplace_back(std::move(key), std::string(eq + 1));
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return refused();
    }
  }
  return o;
}

}  // namespace openride::app
