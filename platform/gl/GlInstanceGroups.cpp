/*
 * Gathers mesh parts that can share one instanced draw: same mesh, index range, texture and shadow
 * flags. Colour and emission travel with each instance instead, so they don't split a group. Three
 * renderers of one two-part mesh with matching textures and flags give two groups of three
 * instances.
 */
#include "platform/gl/GlInstanceGroups.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "core/render/MeshRenderer.h"
#include "core/scene/Transform.h"

namespace openride::gl {

PartLook lookOfPart(const render::MeshRenderer& renderer, std::size_t part) {
  const std::vector<render::MaterialPtr>& materials = renderer.materials();
  // Parts beyond the last material reuse it: with 2 materials, part 5 takes index 1.
  render::MaterialPtr m = materials.empty() ? nullptr : materials[std::min(part, materials.size() - 1)];
  if (!m) return {};
  return {m->color(), m->emission(), m->texture()};
}

Mat4 modelMatrix(const render::MeshRenderer& renderer) {
  const Transform& t = renderer.transform();
  return Mat4::trs(t.position(), t.rotation(), t.worldScale());
}

std::vector<InstanceGroup> groupInstances(const std::vector<render::MeshRenderer*>& renderers) {
  using Key = std::tuple<const render::Mesh*, std::uint32_t, std::uint32_t, std::string, bool, bool>;
  std::map<Key, std::vector<InstanceData>> groups;
  for (render::MeshRenderer* r : renderers) {
    // Every renderer passed in must have a mesh.
    const render::Mesh& mesh = *r->meshData();
    const Mat4 model = modelMatrix(*r);
    std::vector<render::SubMesh> parts = mesh.parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      PartLook look = lookOfPart(*r, i);
      Key key{&mesh, parts[i].firstIndex, parts[i].indexCount, std::move(look.texture), r->castShadows,
              r->receiveShadows};
      groups[key].push_back({model, look.color, look.emission});
    }
  }
  std::vector<InstanceGroup> out;
  out.reserve(groups.size());
  for (auto& [key, instances] : groups) {
    InstanceGroup g;
    // The order must match Key: swapping the two flags or the two indices would still compile.
    std::tie(g.mesh, g.part.firstIndex, g.part.indexCount, g.texture, g.castShadows, g.receiveShadows) = key;
    g.instances = std::move(instances);
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace openride::gl
