/*
 * Builds the JSON a scripted run prints. A component is read by writing its fields into a JSON
 * record through its registered type, and a dotted path is then walked through that record, so any
 * field the type writes can be watched. The same walk serves the check on default instances before
 * the run and the reading of live components during it. `reported_` links the two: a watch that
 * has already had an error stays quiet from then on, while its value goes on being printed, as
 * null if need be.
 */
#include "app/TelemetryLine.h"

#include <climits>
#include <cmath>
#include <memory>
#include <optional>

#include "app/ScenarioElements.h"
#include "core/audio/AudioSource.h"
#include "core/render/ParticleSystem.h"
#include "core/physics/RigidBody.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneJson.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"
#include "game/bike/fisicaBIKES.h"
#include "game/multiplayer/Console.h"

namespace openride::app {

namespace {

// Single-precision values printed as doubles show float noise
// (0.3400000035762787); a millionth is finer than anything a ride measures.
double tidy(float v) { return std::round(static_cast<double>(v) * 1e6) / 1e6; }

Json vec(const Vec3& v) { return Json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

// Empty pieces are kept, so "a..b" gives "a", "" and "b". The result has at least one piece, which
// lets callers read parts[0] without a check.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    auto at = s.find(sep, start);
    // At the last piece `at` is npos and the count becomes huge; substr cuts it off at the end of
    // the string.
    out.push_back(s.substr(start, at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// What a scene file cannot set but a script wants to see: whether a sound or
// an effect is playing right now.
void addLiveStates(Component& c, Json& fields) {
  if (auto* sound = dynamic_cast<audio::AudioSource*>(&c)) fields["playing"] = sound->isPlaying();
  if (auto* effect = dynamic_cast<render::ParticleSystem*>(&c)) fields["playing"] = effect->isPlaying();
}

// The live states go in after the type's own fields, on default instances too, so a watch on
// "playing" passes the check before the run.
Json fieldsOf(Component& c, const ComponentType& type) {
  Json fields;
  FieldWriter writer(slotOf(fields), FieldContext{nullptr, "watch: " + type.name, nullptr, ""});
  type.write(c, writer);
  addLiveStates(c, fields);
  return fields;
}

// "Class:NAME.field" read as "Class.field", the form the field lookup walks.
std::vector<std::string> componentPath(const ComponentOnObjectWatch& on) {
  std::vector<std::string> parts = split(on.field, '.');
  parts.insert(parts.begin(), on.type);
  return parts;
}

struct Lookup {
  Json value;           // null when absent
  std::string missing;  // the field the record lacks, when the path is wrong
};

// Walks "record.field" (and list indices) through a component's fields.
// Lists and unset values may hold more at run time than they do now, so only
// a record without the key is a wrong path.
Lookup lookUp(const Json& fields, const std::vector<std::string>& parts) {
  const Json* at = &fields;
  // Starts at 1 because parts[0] is the component type, which the record does not contain. A path
  // of the type alone gives back the whole record.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (at->is_object()) {
      auto it = at->find(parts[i]);
      if (it == at->end()) return {nullptr, parts[i]};
      at = &*it;
    } else if (at->is_array()) {
      char* end = nullptr;
      unsigned long index = std::strtoul(parts[i].c_str(), &end, 10);
      // strtoul stops at the first character that is no digit, so "2x" is refused as an index.
      // Empty text needs its own test, since there the end pointer already rests on the
      // terminator.
      if (parts[i].empty() || *end != '\0') return {nullptr, parts[i]};
      // Null without a missing field: index 2 in a list of two may be filled later, so no error
      // follows.
      if (index >= at->size()) return {};
      at = &(*at)[index];
    } else if (at->is_null()) {
      return {};
    } else {
      // A plain value has nothing beneath it, so going on past a number or a string is a wrong
      // path.
      return {nullptr, parts[i]};
    }
  }
  return {*at, ""};
}

// Compares the exact type name and passes over components already marked for destruction.
Component* firstOfType(const std::vector<Component*>& components, const std::string& typeName) {
  for (Component* c : components) {
    if (!c->destroyRequested() && typeName == c->typeName()) return c;
  }
  return nullptr;
}

// The store keeps one typed value per key without saying which type, so a
// value is recognised by reading it with two different defaults.
Json preferenceValue(const std::string& key) {
  if (!prefs::Preferences::hasKey(key)) return nullptr;
  int i = prefs::Preferences::getInt(key, INT_MIN);
  // A stored 7 differs from the first default and is taken at once. A stored INT_MIN looks like
  // that default, so the second read, with INT_MAX, tells it from a key that holds no int. The
  // float test below works the same way around -1.5, and what is left is read as a string.
  if (i != INT_MIN || prefs::Preferences::getInt(key, INT_MAX) == INT_MIN) return i;
  float f = prefs::Preferences::getFloat(key, -1.5f);
  if (f != -1.5f || prefs::Preferences::getFloat(key, 2.5f) == -1.5f) return tidy(f);
  return prefs::Preferences::getString(key);
}

Json bikeEntry(const bike::fisicaBIKES& b, const bike::fisicaBIKES* local) {
  return {{"owner", b.ownerClientId()},
          {"local", &b == local},
          {"name", b.playerName.value().str()},
          {"pos", vec(b.transform().position())}};
}

void addLocalBike(Json& line, const bike::fisicaBIKES* bike) {
  if (!bike) {
    // The keys are written even without a bike, so a reader finds the same set on every line.
    for (const char* k : {"pos", "vel", "speed", "euler", "gear", "gearRatio", "airborne", "wheelie", "stunt"})
      line[k] = nullptr;
    return;
  }
  const Transform& tr = bike->transform();
  Vec3 velocity;
  if (physics::RigidBody* body = bike->rb.get()) velocity = body->velocity();
  line["pos"] = vec(tr.position());
  line["vel"] = vec(velocity);
  // Taken from the unrounded velocity: (3, 0, 4) gives 5.
  line["speed"] = tidy(velocity.length());
  line["euler"] = vec(tr.toEuler());
  line["gear"] = bike->engineSettings.currentGear;
  line["gearRatio"] = tidy(bike->engineSettings.gearRatio);
  line["airborne"] = bike->isAirborne;
  line["wheelie"] = bike->isOnWheelie;
  line["stunt"] = bike->stuntMode;
}

}  // namespace

bike::fisicaBIKES* localBike(Engine& engine) {
  if (bike::fisicaBIKES* owner = bike::fisicaBIKES::Owner.get()) return owner;
  for (bike::fisicaBIKES* b : engine.findAll<bike::fisicaBIKES>()) {
    if (b->isOwner()) return b;
  }
  return nullptr;
}

Json errorLine(double t, const std::string& message) { return {{"t", t}, {"error", message}}; }

Telemetry::Telemetry(const Scenario& scenario, std::string file) : scenario_(scenario), file_(std::move(file)) {}

std::vector<std::string> Telemetry::checkWatches() {
  std::vector<std::string> errors;
  for (const ScenarioWatch& w : scenario_.watch) {
    // Object watches have no type to check, and their object may belong to a scene loaded later.
    if (watchedObjectName(w.name)) continue;
    const auto onObject = watchedComponentOnObject(w.name);
    auto parts = onObject ? componentPath(*onObject) : split(w.name, '.');
    const ComponentType* type = ComponentRegistry::instance().find(parts[0]);
    if (!type) {
      // Not entered in `reported_`: during the run an unknown type just reads as null, with no
      // second message of this kind.
      errors.push_back(file_ + ":" + std::to_string(w.line) + ": watch \"" + w.name + "\": no component type \"" +
                       parts[0] + "\"");
      continue;
    }
    // A default instance may have empty lists and unset values, so a path leading through them
    // passes here and is tested again on the live component.
    std::unique_ptr<Component> fresh = type->create();
    Lookup found = lookUp(fieldsOf(*fresh, *type), parts);
    if (!found.missing.empty()) {
      reported_.insert(w.name);
      errors.push_back(file_ + ":" + std::to_string(w.line) + ": watch \"" + w.name + "\": " + parts[0] +
                       " has no field \"" + found.missing + "\"");
    }
  }
  return errors;
}

void Telemetry::reportOnce(const ScenarioWatch& w, const std::string& what, std::vector<std::string>& errors) {
  // Keyed by the watch's name alone, so its first problem also silences later ones of another
  // kind.
  if (!reported_.insert(w.name).second) return;
  errors.push_back(file_ + ":" + std::to_string(w.line) + ": watch \"" + w.name + "\": " + what);
}

Json Telemetry::watched(Engine& engine, const ScenarioWatch& w, bike::fisicaBIKES* bike,
                        std::vector<std::string>& errors) {
  if (auto objectName = watchedObjectName(w.name)) {
    FoundObject found = findSceneObject(engine, *objectName);
    // False means the object exists but is inactive; null means it was not found.
    if (found.object) return found.object->isActiveInTree();
    // Missing now is no mistake (a later scene may have it); a name that picks no single object is.
    if (found.ambiguous) reportOnce(w, found.error, errors);
    return nullptr;
  }
  if (auto onObject = watchedComponentOnObject(w.name)) return watchedOnObject(engine, w, *onObject, errors);
  auto parts = split(w.name, '.');
  const ComponentType* type = ComponentRegistry::instance().find(parts[0]);
  if (!type) return nullptr;
  // The local bike is searched before the whole scene, so with several bikes about, a type they
  // all carry is read from the rider's own.
  Component* c = bike ? firstOfType(bike->object().componentsInSubtree<Component>(true), parts[0]) : nullptr;
  if (!c) c = firstOfType(engine.allComponents(), parts[0]);
  if (!c) return nullptr;
  Lookup found = lookUp(fieldsOf(*c, *type), parts);
  if (!found.missing.empty()) reportOnce(w, parts[0] + " has no field \"" + found.missing + "\"", errors);
  return found.value;
}

// Looks only at components sitting on the named object itself. Unlike a watch by type alone, it
// does not fall back to another object carrying the type.
Json Telemetry::watchedOnObject(Engine& engine, const ScenarioWatch& w, const ComponentOnObjectWatch& on,
                                std::vector<std::string>& errors) {
  const ComponentType* type = ComponentRegistry::instance().find(on.type);
  FoundObject found = findSceneObject(engine, on.object);
  if (!type || !found.object) {
    if (found.ambiguous) reportOnce(w, found.error, errors);
    return nullptr;
  }
  std::vector<Component*> own;
  for (const auto& c : found.object->components()) own.push_back(c.get());
  Component* c = firstOfType(own, on.type);
  if (!c) return nullptr;
  Lookup value = lookUp(fieldsOf(*c, *type), componentPath(on));
  if (!value.missing.empty()) reportOnce(w, on.type + " has no field \"" + value.missing + "\"", errors);
  return value.value;
}

Json Telemetry::line(Engine& engine, double t, long frame, std::vector<std::string>& errors) {
  // Looked up afresh for each line, since a scene load can replace the bike, and shared by all the
  // parts below so that they agree on which one is local.
  bike::fisicaBIKES* local = localBike(engine);
  Json line = Json::object();
  line["t"] = t;
  line["frame"] = frame;
  line["scene"] = engine.scenes().activeName();
  addLocalBike(line, local);
  Json bikes = Json::array();
  for (bike::fisicaBIKES* b : engine.findAll<bike::fisicaBIKES>()) bikes.push_back(bikeEntry(*b, local));
  line["bikes"] = bikes;
  // The key is left out, not null, when there is no console; "prefs" below is likewise left out
  // when no preference is watched.
  if (auto* console = engine.findFirst<multiplayer::Console>(true)) line["console"] = console->lines();
  Json watched = Json::object();
  // The local `watched` hides the method of that name, hence `this->`. Results are keyed by the
  // watch's text, so a watch listed twice appears once.
  for (const ScenarioWatch& w : scenario_.watch) watched[w.name] = this->watched(engine, w, local, errors);
  line["watch"] = watched;
  if (!scenario_.watchPrefs.empty()) {
    Json prefs = Json::object();
    for (const std::string& key : scenario_.watchPrefs) prefs[key] = preferenceValue(key);
    line["prefs"] = prefs;
  }
  return line;
}

}  // namespace openride::app
