/*
 * Draws the world seen by one camera into whichever framebuffer is bound. draw gathers live
 * renderers and lights, splits the renderers into still batches, moving batches or single draws,
 * and passes that list to the shadow pass and then the lit pass. Sky comes before the solid
 * surfaces and particles after them, because each step relies on the depth state left by the one
 * before. init must succeed first, and the passes add to one SceneStats as they go.
 */
#include "platform/gl/GlSceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/render/Camera.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/render/ParticleSystem.h"
#include "core/render/DrawSettings.h"
#include "core/scene/Engine.h"
#include "platform/gl/GlShaders.h"

namespace openride::gl {

namespace {
// draw trims the lamps to this number before filling the indexed uPoint uniforms, so the lit
// shader's arrays need at least as many entries.
constexpr int kMaxPointLights = 8;

// One corner of a particle's quad. The six vertices of a particle share position, colour and size
// and differ only in corner; init describes this layout to OpenGL, so a changed field needs its
// attribute changed too.
struct BillboardVertex {
  Vec3 position;
  Vec2 corner;
  Color color;
  float size;
};

// Alpha is dropped and nothing is clamped: a channel of 0.5 with k = 4 is sent as 2.
void setColor3(GLint loc, const Color& c, float k = 1) { glUniform3f(loc, c.r * k, c.g * k, c.b * k); }

// glDrawElements takes a byte offset in the form of a pointer: index 300 becomes 1200. Widening
// before the multiplication keeps large offsets from wrapping at 32 bits on a 64-bit build.
const void* indexOffset(std::uint32_t firstIndex) {
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * sizeof(std::uint32_t));
}

void drawBatch(const GlStaticBatches::Batch& b) {
  glBindVertexArray(b.vao);
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.part.indexCount), GL_UNSIGNED_INT,
                          indexOffset(b.part.firstIndex), b.instances);
}
}  // namespace

// Names stay 0 if init stopped early or no shadow was ever drawn, so each is tested first.
GlSceneRenderer::~GlSceneRenderer() {
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  if (particleVbo_) glDeleteBuffers(1, &particleVbo_);
  if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
}

Result<Done> GlSceneRenderer::init() {
  if (Result<Done> r = lit_.build("lit", shaders::kLitVertex, shaders::kLitFragment); !r) return r;
  if (Result<Done> r = depth_.build("shadow", shaders::kDepthVertex, shaders::kDepthFragment); !r) return r;
  if (Result<Done> r = sky_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment); !r) return r;
  if (Result<Done> r = billboard_.build("particles", shaders::kBillboardVertex, shaders::kBillboardFragment); !r) return r;
  // The core profile refuses to draw without a bound vertex array, even when the shader reads no
  // attributes, as for the sky.
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  // The layout is recorded once, against the buffer's name. drawParticles can then give that
  // buffer new storage each frame without setting the pointers again.
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  const auto stride = static_cast<GLsizei>(sizeof(BillboardVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BillboardVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BillboardVertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BillboardVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BillboardVertex, size)));
  glBindVertexArray(0);
  return Result<Done>::success();
}

// Replaces the depth texture when the quality level's resolution changes and keeps the
// framebuffer. It may leave the shadow framebuffer bound, so draw has to restore its own target.
void GlSceneRenderer::ensureShadowMap(int size) {
  if (size == shadowSize_) return;
  if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Clamping makes lookups beyond the map read its edge instead of wrapping round to the opposite
  // side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  // There is no colour attachment, and OpenGL 3.3 treats a framebuffer as incomplete if its draw
  // or read buffer names a missing one.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  shadowSize_ = size;
}

SceneStats GlSceneRenderer::draw(Engine& engine, render::Camera& camera, int width, int height) {
  SceneStats stats;
  render::DrawSettings& settings = render::DrawSettings::current();
  const render::QualityLevel& quality = settings.quality();
  GLint target = 0;
  // Remembered because the shadow pass switches framebuffers; the caller's target is bound again
  // after it.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);

  // Gather what is visible this frame.
  std::vector<render::MeshRenderer*> renderers;
  for (render::MeshRenderer* r : engine.findAll<render::MeshRenderer>()) {
    // The passes below dereference meshData without testing it, so renderers without a mesh must
    // be dropped here.
    if (r->isLive() && r->meshData()) renderers.push_back(r);
  }
  // Switched off, the batches are kept as they were but not drawn, so switching back costs nothing.
  static const std::vector<GlStaticBatches::Batch> kNoBatches;
  // Both pointers start at an empty list, so the passes can loop over them without null checks.
  DrawList list{&kNoBatches, &kNoBatches, {}};
  if (batching_) {
    // The still batches see the whole list first, and the renderers they return are grouped as
    // moving. batches() is read only after that update, so it reflects this frame.
    list.moving = &moving_.update(batches_.update(renderers));
    list.still = &batches_.batches();
  } else {
    list.single = std::move(renderers);
  }
  render::Light* sun = nullptr;
  std::vector<render::Light*> lamps;
  for (render::Light* l : engine.findAll<render::Light>()) {
    if (!l->isLive()) continue;
    // The first live directional light becomes the sun; further ones are ignored.
    if (l->type == render::Light::Type::Directional && !sun) sun = l;
    else if (l->type == render::Light::Type::Point) lamps.push_back(l);
  }
  // The sky needs a direction even without a sun, hence the fixed one. It is normalised to match
  // the unit length of a forward vector.
  Vec3 sunDir = sun ? sun->transform().forward() : Vec3{0.3f, -1, 0.4f}.normalized();
  // A mode other than 0 implies that sun isn't null, which the shadow pass relies on when it reads
  // the sun's rotation.
  int shadowMode = sun && quality.shadows ? static_cast<int>(sun->shadows) : 0;

  const Transform& ct = camera.transform();
  // A street has more lamps than the shader takes: light with the ones nearest the camera.
  if (static_cast<int>(lamps.size()) > kMaxPointLights) {
    const Vec3 eyeAt = ct.position();
    auto nearer = [&eyeAt](const render::Light* a, const render::Light* b) {
      return Vec3::distance(a->transform().position(), eyeAt) < Vec3::distance(b->transform().position(), eyeAt);
    };
    // Only the first eight places are put in order. With 30 lamps, the other 22 stay unsorted
    // behind them and are cut off by the resize.
    std::partial_sort(lamps.begin(), lamps.begin() + kMaxPointLights, lamps.end(), nearer);
    lamps.resize(kMaxPointLights);
  }
  float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
  Mat4 view = Mat4::view(ct.position(), ct.rotation());
  // Read from right to left: world to view, then view to clip space.
  Mat4 viewProjection = Mat4::perspective(camera.fieldOfView, aspect, camera.nearClip, camera.farClip) * view;

  // The sun's shadow map covers a box ahead of the camera.
  Mat4 lightViewProjection;
  if (shadowMode) {
    ensureShadowMap(quality.shadowResolution);
    float extent = quality.shadowDistance;
    // With a shadow distance of 100, the centre lies 40 ahead and the box reaches 60 to each side,
    // so under an overhead sun it covers about 20 behind the camera to 100 ahead.
    Vec3 centre = ct.position() + ct.forward() * (extent * 0.4f);
    // The light's eye stands 250 back from the centre. With the depth range of 1 to 500, that puts
    // the centre near the middle, leaving room for casters on the sun's side and surfaces beyond.
    Mat4 lightView = Mat4::view(centre - sunDir * 250.f, sun->transform().rotation());
    lightViewProjection = Mat4::ortho(-extent * 0.6f, extent * 0.6f, -extent * 0.6f, extent * 0.6f, 1, 500) * lightView;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    // OpenGL writes depth only while the depth test is enabled, and the sky or interface may have
    // left it off.
    glEnable(GL_DEPTH_TEST);
    // Pushes the stored depths slightly away from the light so that lit surfaces don't shadow
    // themselves. It's switched off again before the visible surfaces are drawn.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    depth_.use();
    glUniformMatrix4fv(depth_.uniform("uLightViewProjection"), 1, GL_FALSE, lightViewProjection.data());
    drawShadowCasters(list, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }

  // The shadow pass left the viewport at the map's size.
  glViewport(0, 0, width, height);
  glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (camera.drawSky) drawSky(camera, aspect, sunDir);

  // drawSky turns the depth test off, so it has to be enabled after the sky. The sky wrote no
  // depth, and anything within the clip range can cover it.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // hand-made meshes may be open or wound either way
  lit_.use();
  glUniformMatrix4fv(lit_.uniform("uViewProjection"), 1, GL_FALSE, viewProjection.data());
  glUniformMatrix4fv(lit_.uniform("uLightViewProjection"), 1, GL_FALSE, lightViewProjection.data());
  setColor3(lit_.uniform("uAmbient"), settings.ambient);
  glUniform1i(lit_.uniform("uHasSun"), sun ? 1 : 0);
  glUniform3f(lit_.uniform("uSunDirection"), sunDir.x, sunDir.y, sunDir.z);
  if (sun) setColor3(lit_.uniform("uSunColor"), sun->color, sun->intensity);
  glUniform1i(lit_.uniform("uShadowMode"), shadowMode);
  glUniform1i(lit_.uniform("uTexture"), 0);
  glUniform1i(lit_.uniform("uShadowMap"), 1);
  glActiveTexture(GL_TEXTURE1);
  // Without shadows the map may not exist yet, so the white texture keeps unit 1 filled.
  glBindTexture(GL_TEXTURE_2D, shadowMode ? shadowTexture_ : textures_.white());
  // drawLit binds each surface's picture to the active unit, which must therefore be 0 again.
  glActiveTexture(GL_TEXTURE0);
  glUniform1i(lit_.uniform("uPointCount"), static_cast<int>(lamps.size()));
  for (std::size_t i = 0; i < lamps.size(); ++i) {
    std::string idx = "[";  // built by appending: GCC 12 misreads "[" + std::to_string(i) (-Wrestrict)
    idx += std::to_string(i);
    idx += ']';
    Vec3 p = lamps[i]->transform().position();
    // Names come out as uPointPosition[0] and so on. The program remembers their locations, so
    // later frames cost a map lookup, not a driver query.
    glUniform3f(lit_.uniform(("uPointPosition" + idx).c_str()), p.x, p.y, p.z);
    setColor3(lit_.uniform(("uPointColor" + idx).c_str()), lamps[i]->color, lamps[i]->intensity);
    glUniform1f(lit_.uniform(("uPointRange" + idx).c_str()), std::max(0.01f, lamps[i]->range));
  }
  Vec3 eye = ct.position();
  glUniform3f(lit_.uniform("uEye"), eye.x, eye.y, eye.z);
  glUniform1f(lit_.uniform("uFogEnd"), std::max(1.f, camera.farClip));
  // Fog fades to the sky's horizon colour, so a skybox material must be present even when the
  // camera doesn't draw the sky.
  const render::MaterialPtr& skyMat = settings.skybox();
  setColor3(lit_.uniform("uFogColor"), skyMat->colorProperty("_HorizonColor"));
  drawLit(list, stats);
  glBindVertexArray(0);
  // Particles come last because they blend over the colours already there and are hidden by the
  // solid surfaces' depth.
  drawParticles(engine, viewProjection, ct.rotation(), stats);
  return stats;
}

// Expects the depth program and shadow framebuffer to be current. Draw calls are counted here but
// triangles aren't, so the triangle figure covers the lit pass alone.
void GlSceneRenderer::drawShadowCasters(const DrawList& list, SceneStats& stats) {
  for (const auto* batches : {list.still, list.moving}) {
    for (const GlStaticBatches::Batch& b : *batches) {
      if (!b.castShadows) continue;
      drawBatch(b);
      ++stats.drawCalls;
    }
  }
  for (render::MeshRenderer* r : list.single) {
    if (!r->castShadows) continue;
    // Only the matrix varies in this pass; white and an empty emission fill the other fields.
    GlMeshes::setSingleInstance({modelMatrix(*r), Color::white(), Color{}});
    const GlMeshBuffers& g = meshes_.get(*r->meshData());
    glBindVertexArray(g.vao);
    // Materials make no difference to depth, so the whole mesh goes in one call instead of one per
    // part.
    glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
}

// Expects the lit program to be current with its frame uniforms set. Batches carry their colours
// in the instance buffer, while single renderers are drawn part by part with theirs set before
// each call.
void GlSceneRenderer::drawLit(const DrawList& list, SceneStats& stats) {
  auto setSurface = [&](const std::string& texture, bool receiveShadows) {
    glUniform1i(lit_.uniform("uReceiveShadows"), receiveShadows ? 1 : 0);
    glUniform1i(lit_.uniform("uHasTexture"), texture.empty() ? 0 : 1);
    // White is bound when there is no picture, so the previous surface's texture doesn't stay on
    // the unit.
    glBindTexture(GL_TEXTURE_2D, texture.empty() ? textures_.white() : textures_.file(texture));
  };
  for (const auto* batches : {list.still, list.moving}) {
    for (const GlStaticBatches::Batch& b : *batches) {
      setSurface(b.texture, b.receiveShadows);
      drawBatch(b);
      ++stats.drawCalls;
      // A part of 300 indices drawn for 5 instances adds 100 * 5 = 500 triangles.
      stats.triangles += static_cast<int>(b.part.indexCount / 3) * b.instances;
    }
  }
  for (render::MeshRenderer* r : list.single) {
    const Mat4 model = modelMatrix(*r);
    const render::Mesh& mesh = *r->meshData();
    // The parts share one vertex array and differ only in their index range, so it's bound once
    // per mesh.
    glBindVertexArray(meshes_.get(mesh).vao);
    std::vector<render::SubMesh> parts = mesh.parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      PartLook look = lookOfPart(*r, i);
      setSurface(look.texture, r->receiveShadows);
      GlMeshes::setSingleInstance({model, look.color, look.emission});
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(parts[i].indexCount), GL_UNSIGNED_INT,
                     indexOffset(parts[i].firstIndex));
      ++stats.drawCalls;
      stats.triangles += static_cast<int>(parts[i].indexCount / 3);
    }
  }
}

// Covers the view with a single triangle whose corners must come from the shader, as the bound
// array has no attributes. Leaves the depth test off for the caller to restore.
void GlSceneRenderer::drawSky(render::Camera& camera, float aspect, const Vec3& sunDir) {
  const Transform& ct = camera.transform();
  const render::MaterialPtr& m = render::DrawSettings::current().skybox();
  glDisable(GL_DEPTH_TEST);
  sky_.use();
  Vec3 r = ct.right(), u = ct.up(), f = ct.forward();
  glUniform3f(sky_.uniform("uCameraRight"), r.x, r.y, r.z);
  glUniform3f(sky_.uniform("uCameraUp"), u.x, u.y, u.z);
  glUniform3f(sky_.uniform("uCameraForward"), f.x, f.y, f.z);
  // Half the view's extent at distance 1. A 60 degree field at 16:9 gives about 0.577 upwards and
  // 0.577 * 1.778, or 1.026, sideways.
  float tanHalf = std::tan(camera.fieldOfView * 0.5f * 0.017453292f);
  glUniform2f(sky_.uniform("uTanHalf"), tanHalf * aspect, tanHalf);
  setColor3(sky_.uniform("uSkyTint"), m->colorProperty("_SkyTint"));
  setColor3(sky_.uniform("uHorizon"), m->colorProperty("_HorizonColor"));
  setColor3(sky_.uniform("uGround"), m->colorProperty("_GroundColor"));
  glUniform1f(sky_.uniform("uRotation"), m->floatProperty("_Rotation") * 0.017453292f);
  glUniform1f(sky_.uniform("uExposure"), m->floatProperty("_Exposure", 1));
  glUniform3f(sky_.uniform("uSunDirection"), sunDir.x, sunDir.y, sunDir.z);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

// Collects the particles of all systems into one vertex list and draws them in one call. It relies
// on the depth test still being on from the lit pass.
void GlSceneRenderer::drawParticles(Engine& engine, const Mat4& viewProjection, const Quat& cameraRotation,
                                    SceneStats& stats) {
  std::vector<BillboardVertex> verts;
  for (render::ParticleSystem* ps : engine.findAll<render::ParticleSystem>()) {
    for (const render::Particle& p : ps->particles()) {
      Color c = ps->colorOf(p);
      float s = ps->sizeOf(p);
      // Two triangles share the diagonal from lower left to upper right. Corners lie half a unit
      // from the middle, so the quad is 1 across before its size is applied.
      const Vec2 corners[6] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
      for (const Vec2& k : corners) verts.push_back({p.position, k, c, s});
    }
  }
  if (verts.empty()) return;
  stats.particles += static_cast<int>(verts.size() / 6);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Particles are still tested against depth but don't write it, so a transparent quad can't cut
  // out those drawn after it.
  glDepthMask(GL_FALSE);
  billboard_.use();
  glUniformMatrix4fv(billboard_.uniform("uViewProjection"), 1, GL_FALSE, viewProjection.data());
  // The camera's own axes in world space, along which the quads are spread so that they face the
  // viewer.
  Vec3 right = cameraRotation * Vec3{1, 0, 0}, up = cameraRotation * Vec3{0, 1, 0};
  glUniform3f(billboard_.uniform("uCameraRight"), right.x, right.y, right.z);
  glUniform3f(billboard_.uniform("uCameraUp"), up.x, up.y, up.z);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(BillboardVertex)), verts.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
  ++stats.drawCalls;
  glBindVertexArray(0);
  // glClear obeys the depth mask, so leaving it off would keep the next frame's depth from being
  // cleared. Blending is turned off so that solid surfaces don't mix with what lies behind them.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace openride::gl
