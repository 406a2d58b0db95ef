#include "app/Scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/JsonLineMap.h"

namespace openride::app {

using Json = nlohmann::json;

long Scenario::frameCount() const { return static_cast<long>(std::llround(seconds / frameDelta)); }

namespace {

std::string shortText(const Json& j) {
  std::string s = j.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Collects the first problem found, located by its JSON pointer.
class Checker {
 public:
  Checker(const std::string& file, const JsonLineMap& lines) : file_(file), lines_(lines) {}

  bool failed() const { return !message_.empty(); }
  const std::string& message() const { return message_; }
  int line(const std::string& pointer) const { return lines_.lineOf(pointer); }

  void fail(const std::string& pointer, const std::string& what) {
    if (failed()) return;
    message_ = file_ + ":" + std::to_string(lines_.lineOf(pointer)) + ": " + (pointer.empty() ? "/" : pointer) +
               ": " + what;
  }

  std::optional<double> number(const Json& parent, const std::string& pointer, const char* key, bool required,
                               double lo, double hi, const char* range) {
    auto it = parent.find(key);
    std::string p = pointer + "/" + key;
    if (it == parent.end()) {
      if (required) fail(pointer, std::string("needs \"") + key + "\" (a number " + range + ")");
      return std::nullopt;
    }
    if (!it->is_number()) {
      fail(p, std::string("expects a number ") + range + ", got " + shortText(*it));
      return std::nullopt;
    }
    double v = it->get<double>();
    if (!(v >= lo && v <= hi)) {
      fail(p, std::string("expects a number ") + range + ", got " + shortText(*it));
      return std::nullopt;
    }
    return v;
  }

 private:
  std::string file_;
  const JsonLineMap& lines_;
  std::string message_;
};

void readPrefs(const Json& prefs, Checker& check, Scenario& out) {
  if (!prefs.is_object()) {
    check.fail("/prefs", "expects an object of preference keys and values, got " + shortText(prefs));
    return;
  }
  for (auto& [key, value] : prefs.items()) {
    std::string p = "/prefs/" + escapePointerToken(key);
    ScenarioPref pref;
    pref.key = key;
    if (value.is_number_integer()) {
      long long v = value.get<long long>();
      if (v < INT32_MIN || v > INT32_MAX) {
        check.fail(p, "an int preference must fit 32 bits, got " + shortText(value));
        return;
      }
      pref.type = ScenarioPref::Type::Int;
      pref.intValue = static_cast<int>(v);
    } else if (value.is_number()) {
      pref.type = ScenarioPref::Type::Float;
      pref.floatValue = value.get<float>();
    } else if (value.is_string()) {
      pref.type = ScenarioPref::Type::String;
      pref.stringValue = value.get<std::string>();
    } else {
      check.fail(p, "a preference is an int, a float or a text, got " + shortText(value));
      return;
    }
    out.prefs.push_back(std::move(pref));
  }
}

void readWatch(const Json& watch, Checker& check, const ScenarioNames& names, Scenario& out) {
  if (!watch.is_array()) {
    check.fail("/watch", "expects a list of \"Class.field\" texts, got " + shortText(watch));
    return;
  }
  for (std::size_t i = 0; i < watch.size(); ++i) {
    std::string p = "/watch/" + std::to_string(i);
    const Json& w = watch[i];
    if (!w.is_string()) {
      check.fail(p, "expects a \"Class.field\" text, got " + shortText(w));
      return;
    }
    std::string s = w.get<std::string>();
    auto dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size() || s.back() == '.' ||
        s.find("..") != std::string::npos) {
      check.fail(p, "expects \"Class.field\", got \"" + s + "\"");
      return;
    }
    std::string cls = s.substr(0, dot);
    if (names.isComponent && !names.isComponent(cls)) {
      check.fail(p, "no component type named \"" + cls + "\"");
      return;
    }
    out.watch.push_back(s);
  }
}

void readInput(const Json& input, Checker& check, const ScenarioNames& names, Scenario& out) {
  if (!input.is_array()) {
    check.fail("/input", "expects a list of timed inputs, got " + shortText(input));
    return;
  }
  static const char* kActions[] = {"press", "release", "joystick", "keyDown", "keyUp"};
  for (std::size_t i = 0; i < input.size() && !check.failed(); ++i) {
    std::string p = "/input/" + std::to_string(i);
    const Json& e = input[i];
    if (!e.is_object()) {
      check.fail(p, "expects an object like {\"at\": 1.5, \"press\": \"Throttle\"}, got " + shortText(e));
      return;
    }
    ScenarioInput in;
    in.line = check.line(p);
    auto at = check.number(e, p, "at", true, 0, out.seconds, "from 0 to the scenario's \"seconds\"");
    if (!at) return;
    in.at = *at;
    std::vector<std::string> actions;
    for (auto& [key, value] : e.items()) {
      (void)value;
      if (key == "at") continue;
      if (std::find_if(std::begin(kActions), std::end(kActions), [&](const char* a) { return key == a; }) ==
          std::end(kActions)) {
        check.fail(p + "/" + escapePointerToken(key),
                   "unknown input \"" + key + "\" (use press, release, joystick, keyDown or keyUp)");
        return;
      }
      actions.push_back(key);
    }
    if (actions.size() != 1) {
      check.fail(p, actions.empty() ? "needs one of press, release, joystick, keyDown, keyUp"
                                    : "has more than one action; give each its own entry");
      return;
    }
    const std::string& action = actions[0];
    const Json& v = e[action];
    std::string vp = p + "/" + action;
    if (action == "joystick") {
      bool ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
      if (ok) {
        in.joystick = {v[0].get<float>(), v[1].get<float>()};
        ok = std::fabs(in.joystick.x) <= 1 && std::fabs(in.joystick.y) <= 1;
      }
      if (!ok) {
        check.fail(vp, "expects [horizontal, vertical], each from -1 to 1, got " + shortText(v));
        return;
      }
      in.kind = ScenarioInput::Kind::Joystick;
    } else {
      if (!v.is_string() || v.get<std::string>().empty()) {
        check.fail(vp, "expects a name, got " + shortText(v));
        return;
      }
      in.name = v.get<std::string>();
      if (action == "press") in.kind = ScenarioInput::Kind::Press;
      else if (action == "release") in.kind = ScenarioInput::Kind::Release;
      else {
        in.kind = action == "keyDown" ? ScenarioInput::Kind::KeyDown : ScenarioInput::Kind::KeyUp;
        if (names.isKey && !names.isKey(in.name)) {
          check.fail(vp, "no key named \"" + in.name + "\"");
          return;
        }
      }
    }
    out.input.push_back(std::move(in));
  }
  std::stable_sort(out.input.begin(), out.input.end(),
                   [](const ScenarioInput& a, const ScenarioInput& b) { return a.at < b.at; });
}

}  // namespace

Result<Scenario> parseScenario(const std::string& text, const std::string& fileName, const ScenarioNames& names) {
  std::string error;
  const auto refused = [&error] { return Result<Scenario>::failure("scenario", error); };
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The byte offset points just past the offending character.
    std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    std::string what = e.what();
    auto colon = what.find("syntax error");
    error = fileName + ":" + std::to_string(JsonLineMap::lineAtOffset(text, at)) + ": not valid JSON: " +
            (colon != std::string::npos ? what.substr(colon) : what);
    return refused();
  }
  JsonLineMap lines(text);
  Checker check(fileName, lines);
  Scenario out;
  if (!doc.is_object()) {
    check.fail("", "a scenario is an object like {\"seconds\": 10, \"input\": [...]}, got " + shortText(doc));
    error = check.message();
    return refused();
  }
  static const std::set<std::string> kKeys = {"seconds", "frameDelta", "every", "prefs", "watch", "input"};
  for (auto& [key, value] : doc.items()) {
    (void)value;
    if (!kKeys.count(key)) {
      check.fail("/" + escapePointerToken(key),
                 "unknown key \"" + key + "\" (a scenario has seconds, frameDelta, every, prefs, watch, input)");
      error = check.message();
      return refused();
    }
  }
  if (auto s = check.number(doc, "", "seconds", true, 1e-9, 1e6, "of seconds above 0")) out.seconds = *s;
  if (!check.failed()) {
    if (auto d = check.number(doc, "", "frameDelta", false, 1e-4, 1.0, "of seconds from 0.0001 to 1"))
      out.frameDelta = *d;
  }
  if (!check.failed() && doc.contains("every")) {
    const Json& e = doc["every"];
    if (!e.is_number_integer() || e.get<long long>() < 1 || e.get<long long>() > 1000000) {
      check.fail("/every", "expects a whole number of frames, at least 1, got " + shortText(e));
    } else {
      out.every = e.get<int>();
    }
  }
  if (!check.failed() && out.frameCount() < 1) check.fail("/seconds", "is shorter than one frame");
  if (!check.failed() && doc.contains("prefs")) readPrefs(doc["prefs"], check, out);
  if (!check.failed() && doc.contains("watch")) readWatch(doc["watch"], check, names, out);
  if (!check.failed() && doc.contains("input")) readInput(doc["input"], check, names, out);
  if (check.failed()) {
    error = check.message();
    return refused();
  }
  return out;
}

Result<Scenario> loadScenario(const std::string& path, const ScenarioNames& names) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<Scenario>::failure("scenario", path + ": cannot open the scenario file");
  std::stringstream text;
  text << in.rdbuf();
  return parseScenario(text.str(), path, names);
}

}  // namespace openride::app
