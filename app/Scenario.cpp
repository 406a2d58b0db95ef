/*
 * Turns the text of a scenario file into a checked Scenario, or into one error that names the file
 * and, where it is known, the line. loadScenario reads the bytes and passes them to parseScenario,
 * which parses the JSON, then hands one shared ScenarioCheck to a reader for each section. That
 * check keeps the first problem, and once it holds one the remaining sections are skipped. The
 * Scenario is filled as a local and returned only if nothing failed, so callers don't see a
 * half-read one. Length and frame time come first because later checks depend on them.
 */
#include "app/Scenario.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/ScenarioCheck.h"

namespace openride::app {

using Json = nlohmann::json;

// Rounds to the nearest frame: 10 seconds at 1/60 gives 600. Less than half a frame gives 0, which
// parseScenario refuses.
long Scenario::frameCount() const { return static_cast<long>(std::llround(seconds / frameDelta)); }

std::string shortText(const Json& j) {
  // A dump of 41 characters keeps 37 and gains three dots, so a cut text is 40 long; one of
  // exactly 40 stays whole.
  std::string s = j.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

void ScenarioCheck::fail(const std::string& pointer, const std::string& what) {
  // An empty message_ means "no failure yet". The text built below has colons in it whatever the
  // arguments, so failed() is true from here on.
  if (failed()) return;
  message_ = file_ + ":" + std::to_string(lines_.lineOf(pointer)) + ": " + (pointer.empty() ? "/" : pointer) + ": " +
             what;
}

// Nullopt stands both for an absent optional key and for a recorded failure; a caller that must
// tell them apart asks failed(). `range` is only wording for the message and has to be kept in
// step with `lo` and `hi`.
std::optional<double> ScenarioCheck::number(const Json& parent, const std::string& pointer, const char* key,
                                            bool required, double lo, double hi, const char* range) {
  auto it = parent.find(key);
  std::string p = pointer + "/" + key;
  if (it == parent.end()) {
    // Reported at the parent, since an absent key has no line of its own; a bad value below is
    // reported at its own pointer.
    if (required) fail(pointer, std::string("needs \"") + key + "\" (a number " + range + ")");
    return std::nullopt;
  }
  // The type is tested before get, which throws on a value of the wrong type; the 0 is a filler
  // that the next test never lets through.
  double v = it->is_number() ? it->get<double>() : 0;
  if (!it->is_number() || !(v >= lo && v <= hi)) {
    fail(p, std::string("expects a number ") + range + ", got " + shortText(*it));
    return std::nullopt;
  }
  return v;
}

namespace {

constexpr const char* kObjectWatchPrefix = "Object:";
constexpr const char* kObjectWatchSuffix = ".active";

}  // namespace

// "Object:Gate.active" gives "Gate". "Object:Gate.speed" gives an empty text, and so does
// "Object:.active", whose name is missing, so the caller needs one test for both mistakes.
std::optional<std::string> watchedObjectName(const std::string& watch) {
  const std::string prefix = kObjectWatchPrefix, suffix = kObjectWatchSuffix;
  if (watch.rfind(prefix, 0) != 0) return std::nullopt;
  // Prefix and suffix are 7 characters each, so 14 is the least that can match; with that settled,
  // the subtractions of lengths here and in the return can't wrap below zero.
  if (watch.size() < prefix.size() + suffix.size() ||
      watch.compare(watch.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::string();
  return watch.substr(prefix.size(), watch.size() - prefix.size() - suffix.size());
}

// The first colon ends the type and the first dot after it ends the object name, so the name can't
// hold a dot while the field can: "Bike:Rider.pose.lean" has the field "pose.lean". Watches
// starting "Object:" are left to watchedObjectName.
std::optional<ComponentOnObjectWatch> watchedComponentOnObject(const std::string& watch) {
  const auto colon = watch.find(':');
  if (colon == std::string::npos || watch.rfind(kObjectWatchPrefix, 0) == 0) return std::nullopt;
  const auto dot = watch.find('.', colon + 1);
  // An empty type, object or field makes the whole watch malformed, returned with all parts empty;
  // readWatch recognises it by the empty type.
  if (colon == 0 || dot == std::string::npos || dot == colon + 1 || dot + 1 == watch.size()) return ComponentOnObjectWatch{};
  return ComponentOnObjectWatch{watch.substr(0, colon), watch.substr(colon + 1, dot - colon - 1), watch.substr(dot + 1)};
}

namespace {

// Stops at the first bad value. Entries already added stay in `out`, which parseScenario then
// discards.
void readPrefs(const Json& prefs, ScenarioCheck& check, Scenario& out) {
  if (!prefs.is_object()) {
    check.fail("/prefs", "expects an object of preference keys and values, got " + shortText(prefs));
    return;
  }
  for (auto& [key, value] : prefs.items()) {
    std::string p = "/prefs/" + escapePointerToken(key);
    ScenarioPref pref;
    pref.key = key;
    // Integers must be tested first, because is_number is true for them too. The way the number is
    // written picks the type: 3 becomes an Int, 3.0 a Float.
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
      // Reached by true, false, null, lists and objects.
      check.fail(p, "a preference is an int, a float or a text, got " + shortText(value));
      return;
    }
    out.prefs.push_back(std::move(pref));
  }
}

// Tries the "Object:" form, then "Class:NAME.field", then the plain "Class.field". The text is
// stored whole; its parts serve only these checks. Component types are checked by name, but
// objects and fields are not looked up here.
void readWatch(const Json& watch, ScenarioCheck& check, const ScenarioNames& names, Scenario& out) {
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
    // Three outcomes: nullopt moves on to the next form, an empty name is a malformed object
    // watch, and anything else is accepted.
    if (auto object = watchedObjectName(s)) {
      if (object->empty()) {
        check.fail(p, "an object is watched as \"Object:NAME.active\", got \"" + s + "\"");
        return;
      }
      out.watch.push_back({s, check.line(p)});
      continue;
    }
    if (auto on = watchedComponentOnObject(s)) {
      if (on->type.empty()) {
        check.fail(p, "a component on an object is watched as \"Class:NAME.field\", got \"" + s + "\"");
        return;
      }
      // An empty std::function throws when called, so it is tested first.
      if (names.isComponent && !names.isComponent(on->type)) {
        check.fail(p, "no component type named \"" + on->type + "\"");
        return;
      }
      out.watch.push_back({s, check.line(p)});
      continue;
    }
    auto dot = s.find('.');
    // Refuses ".speed", "Bike.", "Bike..speed" and "Bike.pose.", but lets "Bike.pose.lean"
    // through. An empty text stops at the npos test, before back(), which needs at least one
    // character.
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size() || s.back() == '.' ||
        s.find("..") != std::string::npos) {
      check.fail(p, "expects \"Class.field\", \"Class:NAME.field\" or \"Object:NAME.active\", got \"" + s + "\"");
      return;
    }
    std::string cls = s.substr(0, dot);
    if (names.isComponent && !names.isComponent(cls)) {
      check.fail(p, "no component type named \"" + cls + "\"");
      return;
    }
    out.watch.push_back({s, check.line(p)});
  }
}

void readWatchPrefs(const Json& keys, ScenarioCheck& check, Scenario& out) {
  // When this is false the loop is skipped and the failure is recorded after it. An empty list is
  // accepted.
  bool ok = keys.is_array();
  for (std::size_t i = 0; ok && i < keys.size(); ++i) {
    if (!keys[i].is_string()) {
      check.fail("/watchPrefs/" + std::to_string(i), "expects a preference key, got " + shortText(keys[i]));
      return;
    }
    out.watchPrefs.push_back(keys[i].get<std::string>());
  }
  if (!ok) check.fail("/watchPrefs", "expects a list of preference keys, got " + shortText(keys));
}

}  // namespace

Result<Scenario> parseScenario(const std::string& text, const std::string& fileName, const ScenarioNames& names) {
  std::string error;
  // Captures `error` by reference, so the message must be set before this is called.
  const auto refused = [&error] { return Result<Scenario>::failure("scenario", error); };
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The byte offset points just past the offending character.
    std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    // The library puts its own error id and position before "syntax error"; that part is cut
    // because the line is already given in front. Without the marker the whole text is kept.
    std::string what = e.what();
    auto colon = what.find("syntax error");
    error = fileName + ":" + std::to_string(JsonLineMap::lineAtOffset(text, at)) + ": not valid JSON: " +
            (colon != std::string::npos ? what.substr(colon) : what);
    return refused();
  } catch (const Json::exception& e) {
    // Not a syntax fault: a number no double holds (1e999), say.
    error = fileName + ": not a scenario the game can read: " + e.what();
    return refused();
  }
  // Must be declared before `check`, which keeps a reference to it.
  JsonLineMap lines(text);
  ScenarioCheck check(fileName, lines);
  Scenario out;
  if (!doc.is_object()) {
    check.fail("", "a scenario is an object like {\"seconds\": 10, \"input\": [...]}, got " + shortText(doc));
    error = check.message();
    return refused();
  }
  static const std::set<std::string> kKeys = {"seconds", "frameDelta", "every", "realtime", "prefs",
                                              "watch", "watchPrefs", "input"};
  for (auto& [key, value] : doc.items()) {
    (void)value;
    // Without this a misspelt optional key such as "frameDleta" would leave the default in force
    // unnoticed. A new key has to be added to kKeys and to the message as well as read below.
    if (!kKeys.count(key)) {
      check.fail("/" + escapePointerToken(key),
                 "unknown key \"" + key + "\" (a scenario has seconds, frameDelta, every, realtime, prefs, watch, "
                 "watchPrefs, input)");
      error = check.message();
      return refused();
    }
  }
  if (auto s = check.number(doc, "", "seconds", true, 1e-9, 1e6, "of seconds above 0")) out.seconds = *s;
  if (!check.failed()) {
    // When the key is absent the default of 1/60 stays.
    if (auto d = check.number(doc, "", "frameDelta", false, 1e-4, 1.0, "of seconds from 0.0001 to 1"))
      out.frameDelta = *d;
  }
  if (!check.failed() && doc.contains("every")) {
    const Json& e = doc["every"];
    // The type test comes first, so 2.0 is refused although its value is whole. The upper bound of
    // 1000000 keeps the value within an int.
    if (!e.is_number_integer() || e.get<long long>() < 1 || e.get<long long>() > 1000000) {
      check.fail("/every", "expects a whole number of frames, at least 1, got " + shortText(e));
    } else {
      out.every = e.get<int>();
    }
  }
  if (!check.failed() && doc.contains("realtime")) {
    if (!doc["realtime"].is_boolean()) check.fail("/realtime", "expects true or false, got " + shortText(doc["realtime"]));
    else out.realtime = doc["realtime"].get<bool>();
  }
  // Needs both times settled. With 1/60 per frame, 0.004 seconds is 0.24 frames and is refused,
  // while 0.01 is 0.6 frames and counts as one.
  if (!check.failed() && out.frameCount() < 1) check.fail("/seconds", "is shorter than one frame");
  if (!check.failed() && doc.contains("prefs")) readPrefs(doc["prefs"], check, out);
  if (!check.failed() && doc.contains("watch")) readWatch(doc["watch"], check, names, out);
  if (!check.failed() && doc.contains("watchPrefs")) readWatchPrefs(doc["watchPrefs"], check, out);
  // Has to follow "seconds", which is the upper limit for the time of each input.
  if (!check.failed() && doc.contains("input")) readScenarioInput(doc["input"], check, names, out);
  if (check.failed()) {
    error = check.message();
    return refused();
  }
  return out;
}

Result<Scenario> loadScenario(const std::string& path, const ScenarioNames& names) {
  // Binary mode keeps the bytes as they are in the file, so parser offsets and line lookups refer
  // to the same text. An empty file is then refused as invalid JSON.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<Scenario>::failure("scenario", path + ": cannot open the scenario file");
  std::stringstream text;
  text << in.rdbuf();
  return parseScenario(text.str(), path, names);
}

}  // namespace openride::app
