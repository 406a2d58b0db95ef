/*
 * Copies objects into a scene, either from a template's parsed JSON or from a live object that is
 * first dumped to the same format. Both ways open a construction batch, then a LoadScope, and
 * build the entries with no parent. They end in finishCopy, which settles the scope, turns its
 * errors into a failed result, and only then attaches and places the root.
 */
#include "core/scene/Template.h"

#include "core/reflect/SceneFiles.h"
#include "core/reflect/SceneJson.h"
#include "core/scene/Engine.h"

namespace openride {

namespace {

using Made = Result<SceneObject*>;

std::string joinLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += (all.empty() ? "" : "\n") + l;
  return all;
}

Made finishCopy(LoadScope& scope, const Vec3& position, const Quat& rotation, Transform* parent,
                bool keepLocalPose) {
  scope.resolveAll();
  if (!scope.ok() || scope.roots().empty()) {
    // One error fails the whole copy, so every root built so far is destroyed and the scene keeps
    // no partial copy. Having no root fails too, since front() below needs one.
    for (SceneObject* r : scope.roots()) r->scene().engine().destroyNow(*r);
    return Made::failure("content", scope.ok() ? scope.file() + ": made no object" : joinLines(scope.errors()));
  }
  SceneObject* root = scope.roots().front();
  if (parent) root->transform().setParent(parent, false);
  // The pose is set after attaching, so the parent can't shift it afterwards.
  if (!keepLocalPose) {
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
  }
  return root;
}

// A null position means the copy keeps the pose it was dumped with; the default values passed on
// for it are then never applied.
Made copyLive(SceneObject& original, const Vec3* position, const Quat* rotation, Transform* parent) {
  Engine& engine = Engine::current();
  Json entry = dumpObject(original, &original);
  entry["active"] = original.isActiveOwn();
  Engine::ConstructionBatch batch(engine);
  LoadScope scope("copy of " + original.transform().path());
  Scene& scene = parent ? parent->object().scene() : engine.activeScene();
  buildObjects(Json::array({entry}), scene, nullptr, scope);
  return finishCopy(scope, position ? *position : Vec3{}, rotation ? *rotation : Quat{}, parent, !position);
}

}  // namespace

namespace {

Made copyTemplate(const std::string& templateName, const Vec3& position, const Quat& rotation, Transform* parent,
                  bool keepLocalPose) {
  Engine& engine = Engine::current();
  auto doc = templateJson(templateName);
  if (!doc) return Made::failure("content", "instantiate: " + doc.error().message);
  Engine::ConstructionBatch batch(engine);
  // The depth count starts below the parent, because buildObjects is given none: under a parent at
  // level 3 the copy starts at 4.
  LoadScope scope(Content::root() + "/templates/" + templateName + ".json", {templateName},
                  parent ? LoadScope::levelOf(*parent) + 1 : 0);
  Scene& scene = parent ? parent->object().scene() : engine.activeScene();
  buildObjects((*doc.value())["objects"], scene, nullptr, scope);
  // Only a surplus is reported here; a template that makes no object is caught in finishCopy.
  if (scope.roots().size() > 1) scope.error("/", "a template must have exactly one root object");
  return finishCopy(scope, position, rotation, parent, keepLocalPose);
}

}  // namespace

Made instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation, Transform* parent) {
  return copyTemplate(templateName, position, rotation, parent, false);
}

Made instantiate(const TemplateRef& ref, Transform& parent) {
  if (ref.empty()) return Made::failure("content", "instantiate: no template set");
  return copyTemplate(ref.name, {}, {}, &parent, true);
}

Made instantiate(const TemplateRef& ref, const Vec3& position, const Quat& rotation, Transform* parent) {
  if (ref.empty()) return Made::failure("content", "instantiate: no template set");
  return instantiate(ref.name, position, rotation, parent);
}

Made instantiate(SceneObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  return copyLive(original, &position, &rotation, parent);
}

Made instantiate(SceneObject& original, Transform* parent) { return copyLive(original, nullptr, nullptr, parent); }

// Parses the template without building anything, and leaves it cached for a later instantiate.
Result<Done> findTemplate(const std::string& templateName) {
  auto doc = templateJson(templateName);
  if (!doc) return doc.error();
  return Done{};
}

}  // namespace openride
