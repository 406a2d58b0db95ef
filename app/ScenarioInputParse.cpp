// The "input" list of a scenario file: one timed action per entry.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/Scenario.h"
#include "app/ScenarioCheck.h"

namespace openride::app {

using Json = nlohmann::json;

namespace {

// Ties the key an entry uses to the kind it selects; readAction uses the same key to fetch the
// value.
struct Action {
  const char* key;
  ScenarioInput::Kind kind;
};

constexpr Action kActions[] = {
    {"press", ScenarioInput::Kind::Press},       {"release", ScenarioInput::Kind::Release},
    {"click", ScenarioInput::Kind::Click},       {"type", ScenarioInput::Kind::Type},
    {"focus", ScenarioInput::Kind::Focus},       {"scroll", ScenarioInput::Kind::Scroll},
    {"place", ScenarioInput::Kind::Place},       {"joystick", ScenarioInput::Kind::Joystick},
    {"keyDown", ScenarioInput::Kind::KeyDown},   {"keyUp", ScenarioInput::Kind::KeyUp},
};
// Repeats the keys of kActions for messages. A new action needs an entry in both and a case in
// readAction.
constexpr const char* kActionList = "press, release, click, type, focus, scroll, place, joystick, keyDown, keyUp";

// Matches the exact spelling, so "keydown" is not found. The result points into the constant table
// and stays valid; null means unknown.
const Action* findAction(std::string_view key) {
  for (const Action& a : kActions) {
    if (key == a.key) return &a;
  }
  return nullptr;
}

// The type test must come first, as get throws on a value that is not a string.
bool isName(const Json& v) { return v.is_string() && !v.get<std::string>().empty(); }

// Reads the value of the entry's one action into `in`; false after a failure.
bool readAction(const Json& e, const std::string& p, const Action& action, ScenarioCheck& check,
                const ScenarioNames& names, ScenarioInput& in) {
  // Indexing a const object requires the key to exist. It does here, because readScenarioInput
  // found the action among this entry's own keys.
  const Json& v = e[action.key];
  const std::string vp = p + "/" + action.key;
  in.kind = action.kind;
  switch (action.kind) {
    case ScenarioInput::Kind::Joystick: {
      // The size is checked before the elements are touched, since indexing past the end of a
      // const list is undefined.
      bool ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
      if (ok) {
        in.joystick = {v[0].get<float>(), v[1].get<float>()};
        // Each axis is limited on its own, so [1, 1] passes although its length is about 1.41. A
        // refused value is already in `in`, but the caller drops that entry.
        ok = std::fabs(in.joystick.x) <= 1 && std::fabs(in.joystick.y) <= 1;
      }
      if (!ok) check.fail(vp, "expects [horizontal, vertical], each from -1 to 1, got " + shortText(v));
      return ok;
    }
    case ScenarioInput::Kind::Type: {
      if (!v.is_string()) {
        check.fail(vp, "expects the text to type, got " + shortText(v));
        return false;
      }
      auto into = e.find("into");
      if (into == e.end() || !isName(*into)) {
        // A missing "into" is reported at the entry, a bad one at its own pointer. The typed text
        // may be empty; the field's name may not.
        check.fail(into == e.end() ? p : p + "/into",
                   into == e.end() ? "needs \"into\": the input field to type into"
                                   : "\"into\" expects an element name, got " + shortText(*into));
        return false;
      }
      in.text = v.get<std::string>();
      in.name = into->get<std::string>();
      return true;
    }
    case ScenarioInput::Kind::Focus:
      if (!v.is_boolean()) {
        check.fail(vp, "expects true (focus regained) or false (focus lost), got " + shortText(v));
        return false;
      }
      in.focused = v.get<bool>();
      return true;
    case ScenarioInput::Kind::Scroll: {
      // Both ends count as valid, and the comparison is made on the double before it is narrowed
      // to float.
      bool ok = v.is_array() && v.size() == 2 && isName(v[0]) && v[1].is_number() && v[1].get<double>() >= 0 &&
                v[1].get<double>() <= 1;
      if (!ok) {
        check.fail(vp, "expects [ELEMENT, position from 0 (bottom) to 1 (top)], got " + shortText(v));
        return false;
      }
      in.name = v[0].get<std::string>();
      in.scroll = v[1].get<float>();
      return true;
    }
    case ScenarioInput::Kind::Place: {
      bool ok = v.is_array() && (v.size() == 4 || v.size() == 5);
      // `ok` in the loop condition stops at the first bad element, and get runs only on numbers.
      // With four values the pitch stays 0.
      for (std::size_t i = 0; ok && i < v.size(); ++i) ok = v[i].is_number() && std::isfinite(v[i].get<double>());
      if (!ok) {
        check.fail(vp, "expects [x, y, z, yaw in degrees] or [x, y, z, yaw, pitch in degrees], got " + shortText(v));
        return false;
      }
      in.position = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
      in.yaw = v[3].get<float>();
      if (v.size() == 5) in.pitch = v[4].get<float>();
      return true;
    }
    case ScenarioInput::Kind::KeyDown:
    case ScenarioInput::Kind::KeyUp:
    case ScenarioInput::Kind::Press:
    case ScenarioInput::Kind::Release:
    case ScenarioInput::Kind::Click:
      if (!isName(v)) {
        check.fail(vp, "expects a name, got " + shortText(v));
        return false;
      }
      in.name = v.get<std::string>();
      // Only key names can be checked at this point. Element names are left for findElement to
      // resolve in the running scenes.
      if ((action.kind == ScenarioInput::Kind::KeyDown || action.kind == ScenarioInput::Kind::KeyUp) &&
          names.isKey && !names.isKey(in.name)) {
        check.fail(vp, "no key named \"" + in.name + "\"");
        return false;
      }
      return true;
  }
  // Each kind returns inside the switch, so only a value outside the enum would get here.
  return false;
}

}  // namespace

// Needs out.seconds already read, as it limits every "at". Stops at the first failure, leaving the
// entries before it in `out` unsorted for parseScenario to discard.
void readScenarioInput(const Json& input, ScenarioCheck& check, const ScenarioNames& names, Scenario& out) {
  if (!input.is_array()) {
    check.fail("/input", "expects a list of timed inputs, got " + shortText(input));
    return;
  }
  for (std::size_t i = 0; i < input.size(); ++i) {
    std::string p = "/input/" + std::to_string(i);
    const Json& e = input[i];
    if (!e.is_object()) {
      check.fail(p, "expects an object like {\"at\": 1.5, \"press\": \"Throttle\"}, got " + shortText(e));
      return;
    }
    ScenarioInput in;
    // Kept because ScenarioInputPlayer puts this line in front of the problems it meets during the
    // run.
    in.line = check.line(p);
    auto at = check.number(e, p, "at", true, 0, out.seconds, "from 0 to the scenario's \"seconds\"");
    if (!at) return;
    in.at = *at;
    const Action* action = nullptr;
    int actions = 0;
    for (auto& [key, value] : e.items()) {
      (void)value;
      // These two accompany an action and are not counted as one.
      if (key == "at" || key == "into") continue;
      const Action* a = findAction(key);
      if (!a) {
        check.fail(p + "/" + escapePointerToken(key), "unknown input \"" + key + "\" (use " + kActionList + ")");
        return;
      }
      // With several actions this holds the last one seen, but the count below refuses such an
      // entry before it is used.
      action = a;
      ++actions;
    }
    // Past this test `action` is known to be non-null, which the code below relies on.
    if (actions != 1) {
      check.fail(p, actions == 0 ? std::string("needs one of ") + kActionList
                                 : "has more than one action; give each its own entry");
      return;
    }
    if (e.contains("into") && action->kind != ScenarioInput::Kind::Type) {
      check.fail(p + "/into", "\"into\" belongs to a \"type\" input");
      return;
    }
    if (!readAction(e, p, *action, check, names, in)) return;
    out.input.push_back(std::move(in));
  }
  // queueDue walks the list with one index and stops at the first input not yet due, so an early
  // input behind a late one would be held back. Times 2, 0.5, 2 become 0.5, 2, 2, with the two
  // equal ones still in file order.
  std::stable_sort(out.input.begin(), out.input.end(),
                   [](const ScenarioInput& a, const ScenarioInput& b) { return a.at < b.at; });
}

}  // namespace openride::app
