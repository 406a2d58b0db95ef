#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace openride::app {

const char* usageText() {
  return R"(openride - an open-city motorbike riding game

Usage: openride [options]

  --scene NAME          start in this scene (default: the first of content/scenes/list.json)
  --headless            no window, no sound device; runs frames as fast as it can
  --seconds S           stop after S seconds of game frames (headless default: 10)
  --frames N            stop after N frames
  --frame-delta S       seconds per frame in headless runs (default 0.0166667)
  --scenario FILE.json  run a scripted ride and print telemetry, one JSON object per line
  --dump                print the object tree with every component's fields as JSON, then exit
  --screenshot FILE.png render frame N (--frames) to a PNG and exit
  --window WxH          window (or headless screen) size in pixels (default 1280x720)
  --demo                the headless demo ride on TestTrack (what scripts/play runs without a display)
  --content DIR         content folder (scenes/, templates/, ...)
  --settings FILE.json  operator settings (advert unit ids, web addresses, services address)
  --set KEY=VALUE       override one setting (repeatable)
  --data DIR            folder of the player's saved preferences
  --no-save             keep preferences in memory only (the default for headless runs)
  --help                this text

Settings keys: dataFolder, contentFolder, servicesAddress, servicesListen, bannerAdUnit, interstitialAdUnit, rewardedAdUnit,
privacyPolicyUrl, crossPromoUrl, storePageUrl.
)";
}

namespace {
bool parseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text;
}
}  // namespace

Result<Options> parseCommandLine(int argc, char** argv) {
  Options o;
  std::string error;
  const auto refused = [&error] { return Result<Options>::failure("app", error); };
  auto needValue = [&](int& i, const char* flag) -> const char* {
    if (i + 1 >= argc) {
      error = std::string(flag) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = nullptr;
    double number = 0;
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--demo") o.demo = true;
    else if (a == "--dump") o.dump = true;
    else if (a == "--no-save") o.memoryPrefs = true;
    else if (a == "--scene") { if (!(v = needValue(i, "--scene"))) return refused(); o.scene = v; }
    else if (a == "--scenario") { if (!(v = needValue(i, "--scenario"))) return refused(); o.scenario = v; }
    else if (a == "--screenshot") { if (!(v = needValue(i, "--screenshot"))) return refused(); o.screenshot = v; }
    else if (a == "--content") { if (!(v = needValue(i, "--content"))) return refused(); o.contentDir = v; }
    else if (a == "--settings") { if (!(v = needValue(i, "--settings"))) return refused(); o.settingsFile = v; }
    else if (a == "--data") { if (!(v = needValue(i, "--data"))) return refused(); o.dataDir = v; }
    else if (a == "--seconds" || a == "--frames" || a == "--frame-delta") {
      if (!(v = needValue(i, a.c_str()))) return refused();
      if (!parseNumber(v, number) || number <= 0 || (a == "--frames" && number != static_cast<long>(number))) {
        error = a + " expects a positive number, got \"" + v + "\"";
        return refused();
      }
      if (a == "--seconds") o.seconds = number;
      else if (a == "--frames") o.frames = static_cast<long>(number);
      else o.frameDelta = number;
    } else if (a == "--window") {
      if (!(v = needValue(i, "--window"))) return refused();
      int w = 0, h = 0;
      char rest = 0;
      if (std::sscanf(v, "%dx%d%c", &w, &h, &rest) != 2 || w <= 0 || h <= 0) {
        error = std::string("--window expects WIDTHxHEIGHT in pixels, got \"") + v + "\"";
        return refused();
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else if (a == "--set") {
      if (!(v = needValue(i, "--set"))) return refused();
      const char* eq = std::strchr(v, '=');
      if (!eq || eq == v) {
        error = std::string("--set expects KEY=VALUE, got \"") + v + "\"";
        return refused();
      }
      o.settings.emplace_back(std::string(v, eq), std::string(eq + 1));
    } else {
      error = "unknown argument \"" + a + "\" (see --help)";
      return refused();
    }
  }
  return o;
}

}  // namespace openride::app
