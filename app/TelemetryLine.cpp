#include "app/TelemetryLine.h"

#include <cmath>

#include "core/physics/RigidBody.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneJson.h"
#include "core/scene/SceneObject.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::app {

namespace {

// Single-precision values printed as doubles show float noise
// (0.3400000035762787); a millionth is finer than anything a ride measures.
double tidy(float v) { return std::round(static_cast<double>(v) * 1e6) / 1e6; }

Json vec(const Vec3& v) { return Json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    auto at = s.find(sep, start);
    out.push_back(s.substr(start, at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

Component* firstOfType(const SceneObject& root, const std::string& typeName) {
  for (Component* c : root.componentsInSubtree<Component>(true)) {
    if (typeName == c->typeName()) return c;
  }
  return nullptr;
}

}  // namespace

Json watchedValue(const SceneObject& root, const std::string& watch) {
  auto parts = split(watch, '.');
  if (parts.size() < 2) return nullptr;
  const ComponentType* type = ComponentRegistry::instance().find(parts[0]);
  Component* c = type ? firstOfType(root, parts[0]) : nullptr;
  if (!c) return nullptr;
  Json fields;
  FieldWriter writer(slotOf(fields), FieldContext{nullptr, "/" + root.name() + ": " + parts[0], nullptr, ""});
  type->write(*c, writer);
  const Json* at = &fields;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (!at->is_object()) return nullptr;
    auto it = at->find(parts[i]);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return *at;
}

Json telemetryLine(double t, long frame, const bike::fisicaBIKES* bike, const std::vector<std::string>& watch) {
  Json line = Json::object();
  line["t"] = t;
  line["frame"] = frame;
  if (bike) {
    const Transform& tr = bike->transform();
    Vec3 velocity;
    if (physics::RigidBody* body = bike->rb.get()) velocity = body->velocity();
    line["pos"] = vec(tr.position());
    line["vel"] = vec(velocity);
    line["speed"] = tidy(velocity.length());
    line["euler"] = vec(tr.toEuler());
    line["gear"] = bike->engineSettings.currentGear;
    line["gearRatio"] = tidy(bike->engineSettings.gearRatio);
    line["airborne"] = bike->isAirborne;
    line["wheelie"] = bike->isOnWheelie;
    line["stunt"] = bike->stuntMode;
  } else {
    for (const char* k : {"pos", "vel", "speed", "euler", "gear", "gearRatio", "airborne", "wheelie", "stunt"})
      line[k] = nullptr;
  }
  Json watched = Json::object();
  for (const std::string& w : watch) watched[w] = bike ? watchedValue(bike->object(), w) : Json(nullptr);
  line["watch"] = watched;
  return line;
}

}  // namespace openride::app
