#pragma once
// Copies of templates (content/templates/NAME.json) and of live objects. A
// copy's references inside its own tree point at the copies; references
// outside it at the same objects as the original's. Failures come back as
// Error{"content", ...} naming the file, object and field, one problem a line.
#include <string>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/reflect/TemplateRef.h"
#include "core/time/Result.h"

namespace openride {

class SceneObject;
class Transform;

/// A copy of a template file at a world position and rotation, under `parent`; returns its root.
Result<SceneObject*> instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                                 Transform* parent = nullptr);
Result<SceneObject*> instantiate(const TemplateRef& ref, const Vec3& position, const Quat& rotation,
                                 Transform* parent = nullptr);
/// A copy of a template under `parent`, placed by the template's own root pose in the parent's frame.
Result<SceneObject*> instantiate(const TemplateRef& ref, Transform& parent);
/// A copy of a live object and its children at a world position and rotation.
Result<SceneObject*> instantiate(SceneObject& original, const Vec3& position, const Quat& rotation,
                                 Transform* parent = nullptr);
/// A copy of a live object and its children with the original's local pose.
Result<SceneObject*> instantiate(SceneObject& original, Transform* parent = nullptr);

/// Whether the template file exists and reads as a template (parsed once, then cached).
Result<Done> findTemplate(const std::string& templateName);

}  // namespace openride
