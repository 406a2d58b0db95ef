#pragma once
// Finds what a scenario names in the running scenes: an interface element
// by its object's name, or by a path "Parent/Child" (any tail of its path
// from the root; a leading '/' anchors it at a root) where a name repeats.
// Hidden objects are found too, so that pressing a hidden button is a press
// that lands nowhere rather than a missing name.
#include <string>

namespace openride {
class Engine;
class SceneObject;
}  // namespace openride

namespace openride::app {

struct FoundObject {
  SceneObject* object = nullptr;
  std::string error;  // why nothing was found, when `object` is null
  bool ambiguous = false;  // the name fits several objects: a mistake wherever it is used
};

/// An object of the active or the kept-across-loads scene carrying an
/// interface element (a gui element or a rectangle layout).
FoundObject findElement(Engine& engine, const std::string& nameOrPath);
/// Any object of those scenes.
FoundObject findSceneObject(Engine& engine, const std::string& nameOrPath);

}  // namespace openride::app
