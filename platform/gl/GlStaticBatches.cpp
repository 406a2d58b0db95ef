#include "platform/gl/GlStaticBatches.h"

#include <algorithm>
#include <cstdint>

#include "core/render/MeshRenderer.h"
#include "core/scene/Transform.h"

namespace openride::gl {

namespace {

/// A running 64-bit combine of whole words: enough to notice
/// that a set or a pose changed, at a few instructions a word for thousands of objects a frame.
struct Stamp {
  std::uint64_t h = 0x84222325cbf29ce4ull;
  void add(std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
  void add(const void* p) { add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
};

/// Changes when the transform or any parent moves, or the object is re-parented.
std::uint64_t poseStamp(const Transform& t) {
  Stamp s;
  for (const Transform* p = &t; p; p = p->parent()) {
    s.add(p->instanceId());
    s.add(p->version());
  }
  return s.h;
}

/// Everything a batch copies out of a still renderer, so a change to any of it rebuilds.
void addLook(Stamp& s, const render::MeshRenderer& r) {
  s.add(r.instanceId());
  s.add(r.meshData().get());
  s.add(static_cast<std::uint64_t>(r.castShadows) | static_cast<std::uint64_t>(r.receiveShadows) << 1);
  for (const render::MaterialPtr& m : r.materials()) {
    s.add(m.get());
    s.add(m ? m->version() : 0);
  }
}

}  // namespace

GlStaticBatches::~GlStaticBatches() { releaseBatches(); }

std::vector<render::MeshRenderer*> GlStaticBatches::update(const std::vector<render::MeshRenderer*>& renderers) {
  ++frame_;
  std::vector<render::MeshRenderer*> still, moving;
  Stamp signature;
  for (render::MeshRenderer* r : renderers) {
    const std::uint64_t pose = poseStamp(r->transform());
    auto [it, first] = seen_.try_emplace(r->instanceId(), Seen{pose, false, frame_});
    Seen& seen = it->second;
    seen.frame = frame_;
    if (!first && pose != seen.pose) seen.moved = true;
    if (seen.moved) {
      moving.push_back(r);
      continue;
    }
    still.push_back(r);
    addLook(signature, *r);
  }
  if (signature.h != signature_) {
    signature_ = signature.h;
    rebuild(still);
  }
  // Forget renderers gone for a while, so the table does not grow with every spawn.
  if (seen_.size() > 2 * renderers.size() + 64) {
    std::erase_if(seen_, [&](const auto& entry) { return entry.second.frame != frame_; });
  }
  return moving;
}

void GlStaticBatches::rebuild(const std::vector<render::MeshRenderer*>& still) {
  releaseBatches();
  ++rebuilds_;
  for (InstanceGroup& group : groupInstances(still)) {
    Batch b;
    static_cast<InstanceLook&>(b) = std::move(static_cast<InstanceLook&>(group));
    b.instances = static_cast<GLsizei>(group.instances.size());
    const GlMeshBuffers& g = meshes_.get(*b.mesh);
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.instanceBuffer);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(group.instances.size() * sizeof(InstanceData)),
                 group.instances.data(), GL_STATIC_DRAW);
    GlMeshes::bindInstanceBuffer(b.instanceBuffer);
    GlMeshes::bindMeshAttributes(g);
    glBindVertexArray(0);
    batches_.push_back(std::move(b));
  }
}

void GlStaticBatches::releaseBatches() {
  for (Batch& b : batches_) {
    glDeleteBuffers(1, &b.instanceBuffer);
    glDeleteVertexArrays(1, &b.vao);
  }
  batches_.clear();
}

}  // namespace openride::gl
