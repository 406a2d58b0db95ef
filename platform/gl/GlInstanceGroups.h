#pragma once
// Renderers gathered into instanced draws: one group per mesh part, picture
// and shadow flags, holding every copy's model matrix and colours. The still
// batches are built from these once; moving renderers are grouped anew every
// frame, so both draw in as many calls as there are distinct looks.
#include <string>
#include <vector>

#include "core/render/Mesh.h"
#include "platform/gl/GlMeshes.h"

namespace openride::render {
class MeshRenderer;
}  // namespace openride::render

namespace openride::gl {

/// How one part of a renderer's mesh looks: its material's colour, emission and picture.
struct PartLook {
  Color color = Color::white();
  Color emission{0, 0, 0, 0};
  std::string texture;  // empty for none
};
/// Part i takes material i; parts beyond the list take the last material, none is plain white.
PartLook lookOfPart(const render::MeshRenderer& renderer, std::size_t part);
/// The renderer's world matrix.
Mat4 modelMatrix(const render::MeshRenderer& renderer);

/// What the copies in one instanced draw share: a mesh part, a picture and the shadow flags.
struct InstanceLook {
  const render::Mesh* mesh = nullptr;
  render::SubMesh part;
  std::string texture;
  bool castShadows = true;
  bool receiveShadows = true;
};

/// Every copy of one mesh part with the same look.
struct InstanceGroup : InstanceLook {
  std::vector<InstanceData> instances;
};

/// Groups the renderers' parts (live, with a mesh), in a fixed order of mesh, part, picture and flags.
std::vector<InstanceGroup> groupInstances(const std::vector<render::MeshRenderer*>& renderers);

}  // namespace openride::gl
