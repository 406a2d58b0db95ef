#pragma once
// Reads the bike's lamps as the renderer would see them: a lamp glows while
// its material has "_EMISSION" on.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/render/MeshRenderer.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"
#include "game/vehicle_fx/PiscaAlertaSetasSystem.h"

namespace openride::vehicle_fx::test {

inline bool glows(const render::MeshRenderer& mr, std::size_t index = 0) {
  return mr.materials().at(index)->hasKeyword("_EMISSION");
}

/// Whether the lamp object `name` (a child of the bike, at any depth) glows.
inline bool lampGlows(SceneObject& bike, const std::string& name) {
  for (auto* mr : bike.componentsInSubtree<render::MeshRenderer>())
    if (mr->object().name() == name) return glows(*mr);
  ADD_FAILURE() << "no lamp " << name;
  return false;
}

struct SignalLamps {
  bool frontLeft, rearLeft, frontRight, rearRight;
  bool operator==(const SignalLamps&) const = default;
};

inline SignalLamps signalLamps(SceneObject& bike) {
  return {lampGlows(bike, "FrontLeftSignal"), lampGlows(bike, "RearLeftSignal"), lampGlows(bike, "FrontRightSignal"),
          lampGlows(bike, "RearRightSignal")};
}

inline std::ostream& operator<<(std::ostream& os, const SignalLamps& l) {
  return os << "{front left " << l.frontLeft << ", rear left " << l.rearLeft << ", front right " << l.frontRight
            << ", rear right " << l.rearRight << "}";
}

constexpr SignalLamps kDark{false, false, false, false};
constexpr SignalLamps kLeftLit{true, true, false, false};
constexpr SignalLamps kRightLit{false, false, true, true};
constexpr SignalLamps kAllLit{true, true, true, true};

}  // namespace openride::vehicle_fx::test
