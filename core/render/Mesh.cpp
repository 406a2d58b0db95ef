/*
 * Builds triangle meshes and hands them out by name. The primitives come from three helpers that
 * append to a mesh: addQuad for flat faces, lathe for round surfaces and cap for the discs of a
 * cylinder. OBJ text goes through fromObj, which splits faces into triangles and fills in normals.
 * Every builder ends with computeBounds, since nothing updates the bounds as vertices are added.
 * MeshLibrary::get picks the builder for a name and remembers the outcome, null included, for
 * later calls.
 */
#include "core/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/log/Log.h"
#include "core/math/MathUtil.h"

namespace openride::render {

void Mesh::computeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = {};
    return;
  }
  // Starting from a real vertex instead of zero keeps the origin out of the box when the mesh lies
  // away from it.
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    boundsMin = {std::min(boundsMin.x, v.position.x), std::min(boundsMin.y, v.position.y),
                 std::min(boundsMin.z, v.position.z)};
    boundsMax = {std::max(boundsMax.x, v.position.x), std::max(boundsMax.y, v.position.y),
                 std::max(boundsMax.z, v.position.z)};
  }
}

namespace {
// The cross product of u and v must point along `normal`, or the triangles wind the wrong way: {1,
// 0, 0} and {0, 1, 0} go with {0, 0, 1}. Each quad gets four vertices of its own, so faces meeting
// at an edge keep separate normals.
void addQuad(Mesh& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal) {
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({origin, normal, {0, 0}});
  m.vertices.push_back({origin + u, normal, {1, 0}});
  m.vertices.push_back({origin + u + v, normal, {1, 1}});
  m.vertices.push_back({origin + v, normal, {0, 1}});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// A surface of revolution about y from a profile of (radius, height, normal-in-plane) rings.
struct Ring {
  float radius, y, nr, ny, v;
};
void lathe(Mesh& m, const std::vector<Ring>& rings, int segments) {
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const Ring& r : rings) {
    // Runs to `segments` inclusive: the last vertex sits where the first does but has u = 1
    // instead of 0, so a texture doesn't run backwards across the closing strip.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
      float c = std::cos(a), sn = std::sin(a);
      m.vertices.push_back({{r.radius * c, r.y, r.radius * sn}, Vec3{r.nr * c, r.ny, r.nr * sn}.normalized(),
                            {static_cast<float>(s) / static_cast<float>(segments), r.v}});
    }
  }
  auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t i = 0; i + 1 < rings.size(); ++i) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      // With 24 segments the stride is 25, so from base 0 the first cell has a = 0, b = 1, c = 25,
      // d = 26 and gives the triangles 0, 25, 1 and 1, 25, 26.
      std::uint32_t a = base + i * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // Rings run bottom to top and angles turn from +x towards +z: this winding faces outwards.
      for (std::uint32_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
    }
  }
}

// Doesn't reuse the lathe's rim vertices, since the disc needs a vertical normal where the side
// has a horizontal one.
void cap(Mesh& m, float y, float radius, bool up, int segments) {
  auto centre = static_cast<std::uint32_t>(m.vertices.size());
  Vec3 n{0, up ? 1.f : -1.f, 0};
  m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n,
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    std::uint32_t a = centre + 1 + s, b = a + 1;
    // Angles turn clockwise seen from above, so the upward disc takes each rim pair in reverse
    // order to face outwards.
    if (up) {
      for (std::uint32_t k : {centre, b, a}) m.indices.push_back(k);
    } else {
      for (std::uint32_t k : {centre, a, b}) m.indices.push_back(k);
    }
  }
}
}  // namespace

Mesh Mesh::box() {
  Mesh m;
  m.name = "box";
  const float h = 0.5f;
  addQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});     // front (+z)
  addQuad(m, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});   // back
  addQuad(m, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});     // right
  addQuad(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});   // left
  addQuad(m, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});     // top
  addQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});   // bottom
  m.computeBounds();
  return m;
}

Mesh Mesh::plane() {
  Mesh m;
  m.name = "plane";
  addQuad(m, {-5, 0, 5}, {10, 0, 0}, {0, 0, -10}, {0, 1, 0});
  m.computeBounds();
  return m;
}

Mesh Mesh::sphere(int rings, int segments) {
  Mesh m;
  m.name = "sphere";
  std::vector<Ring> profile;
  for (int i = 0; i <= rings; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rings);
    // Goes from the bottom pole to the top one, as lathe needs: with 16 rings, i = 8 gives phi =
    // 0, the equator with radius 0.5 at y = 0.
    float phi = -math::kPi * 0.5f + math::kPi * t;
    float r = std::cos(phi), y = std::sin(phi);
    profile.push_back({0.5f * r, 0.5f * y, r, y, t});
  }
  lathe(m, profile, segments);
  m.computeBounds();
  return m;
}

Mesh Mesh::cylinder(int segments) {
  Mesh m;
  m.name = "cylinder";
  lathe(m, {{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, segments);
  cap(m, 1, 0.5f, true, segments);
  cap(m, -1, 0.5f, false, segments);
  m.computeBounds();
  return m;
}

Mesh Mesh::capsule(int rings, int segments) {
  Mesh m;
  m.name = "capsule";
  std::vector<Ring> profile;
  // Lower half-sphere, the straight part between, upper half-sphere; radius 0.5, total height 2.
  for (int i = 0; i <= rings; ++i) {
    float phi = -math::kPi * 0.5f + math::kPi * 0.5f * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi),
                       0.25f * static_cast<float>(i) / static_cast<float>(rings)});
  }
  for (int i = 0; i <= rings; ++i) {
    float phi = math::kPi * 0.5f * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::cos(phi), std::sin(phi),
                       0.75f + 0.25f * static_cast<float>(i) / static_cast<float>(rings)});
  }
  // The lower half ends at y = -0.5 and the upper starts at y = 0.5, so lathe's strip between
  // those two rings is the straight part.
  lathe(m, profile, segments);
  m.computeBounds();
  return m;
}

Mesh Mesh::torus(float across, int tubeSegments, int segments) {
  Mesh m;
  m.name = "torus";
  // The ring radius gives way to the tube so that ring + tube stays 0.5: the default 0.25 across
  // gives tube 0.125 and ring 0.375. At 0.5 both are 0.25 and the hole closes to a point.
  const float tube = std::clamp(across, 0.001f, 0.5f) * 0.5f, ring = 0.5f - tube;
  std::vector<Ring> profile;
  // Round the tube's cross-section counter-clockwise from its outer edge, so the
  // lathe's winding faces away from the tube's core circle all the way round.
  for (int i = 0; i <= tubeSegments; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(tubeSegments);
    float a = 2 * math::kPi * t;
    profile.push_back({ring + tube * std::cos(a), tube * std::sin(a), std::cos(a), std::sin(a), t});
  }
  lathe(m, profile, segments);
  m.computeBounds();
  return m;
}

// Stops at the first malformed statement it meets and reports its line number. Each face corner
// becomes a vertex of its own, so vertices aren't shared between faces.
Result<Mesh> Mesh::fromObj(const std::string& text, const std::string& name) {
  Mesh m;
  m.name = name;
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    return Result<Mesh>::failure("mesh", name + ":" + std::to_string(lineNo) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string tag;
    if (!(ls >> tag) || tag[0] == '#') continue;
    if (tag == "v" || tag == "vn") {
      Vec3 p;
      if (!(ls >> p.x >> p.y >> p.z)) return fail("expects three numbers after `" + tag + "`");
      (tag == "v" ? positions : normals).push_back(p);
    } else if (tag == "vt") {
      Vec2 t;
      if (!(ls >> t.x >> t.y)) return fail("expects two numbers after `vt`");
      uvs.push_back(t);
    } else if (tag == "f") {
      std::vector<std::uint32_t> face;
      std::string corner;
      while (ls >> corner) {
        int idx[3] = {0, 0, 0};
        std::istringstream cs(corner);
        std::string part;
        // `5//2` leaves the middle part empty, so idx becomes 5, 0, 2; 0 stands for not given, as
        // OBJ counts from 1.
        for (int k = 0; k < 3 && std::getline(cs, part, '/'); ++k) {
          if (part.empty()) continue;
          try {
            idx[k] = std::stoi(part);
          } catch (...) {
            return fail("bad face corner `" + corner + "`");
          }
        }
        // Positive indices count from 1 and negative ones back from the latest element read: with
        // 8 positions, 1 gives 0 and -1 gives 7.
        auto resolve = [](int i, std::size_t n) { return i < 0 ? static_cast<long>(n) + i : static_cast<long>(i) - 1; };
        long p = resolve(idx[0], positions.size()), t = resolve(idx[1], uvs.size()), n = resolve(idx[2], normals.size());
        if (idx[0] == 0 || p < 0 || p >= static_cast<long>(positions.size())) {
          return fail("face refers to a missing position in `" + corner + "`");
        }
        MeshVertex v;
        v.position = positions[static_cast<std::size_t>(p)];
        // Unlike a position, a texture coordinate or normal index out of range isn't an error; the
        // corner keeps its default.
        if (idx[1] != 0 && t >= 0 && t < static_cast<long>(uvs.size())) v.uv = uvs[static_cast<std::size_t>(t)];
        if (idx[2] != 0 && n >= 0 && n < static_cast<long>(normals.size())) {
          v.normal = normals[static_cast<std::size_t>(n)];
        }
        face.push_back(static_cast<std::uint32_t>(m.vertices.size()));
        m.vertices.push_back(v);
      }
      if (face.size() < 3) return fail("a face needs at least three corners");
      // A fan from the first corner, which suits convex polygons: corners 0, 1, 2, 3 give 0, 1, 2
      // and 0, 2, 3.
      for (std::size_t k = 1; k + 1 < face.size(); ++k) {
        m.indices.insert(m.indices.end(), {face[0], face[k], face[k + 1]});
      }
    } else if (tag == "usemtl") {
      // A new material: what follows is the next part (an empty part before it is dropped).
      auto at = static_cast<std::uint32_t>(m.indices.size());
      // The material's name isn't read, so parts are numbered by order of appearance alone and a
      // repeated name can start another part.
      if (!m.subMeshes.empty() && m.subMeshes.back().firstIndex == at) continue;
      // Faces before the first `usemtl` become a part too: with 6 indices so far this stores {0,
      // 6}, and the new part starts as {6, 0} until a later `usemtl` or the end of the text sets
      // its count.
      if (m.subMeshes.empty() && at > 0) m.subMeshes.push_back({0, at});
      if (!m.subMeshes.empty()) m.subMeshes.back().indexCount = at - m.subMeshes.back().firstIndex;
      m.subMeshes.push_back({at, 0});
    }
    // Other statements (o, g, s, mtllib) don't change the shape.
  }
  if (m.indices.empty()) return Result<Mesh>::failure("mesh", name + ": no faces");
  if (!m.subMeshes.empty()) {
    m.subMeshes.back().indexCount = static_cast<std::uint32_t>(m.indices.size()) - m.subMeshes.back().firstIndex;
    std::erase_if(m.subMeshes, [](const SubMesh& p) { return p.indexCount == 0; });
  }
  // Corners without a normal take their face's.
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    MeshVertex* tri[3] = {&m.vertices[m.indices[i]], &m.vertices[m.indices[i + 1]], &m.vertices[m.indices[i + 2]]};
    Vec3 n = Vec3::cross(tri[1]->position - tri[0]->position, tri[2]->position - tri[0]->position).normalized();
    for (MeshVertex* v : tri) {
      // The triangles of one polygon share corners, so the first to reach a corner sets its normal
      // and later ones leave it.
      if (v->normal.sqrLength() == 0) v->normal = n;
    }
  }
  m.computeBounds();
  return m;
}

MeshLibrary& MeshLibrary::instance() {
  static MeshLibrary library;
  return library;
}

MeshPtr MeshLibrary::get(const std::string& name) {
  // Compares the exact name, so `box` and `cube` end up as two entries. A remembered null is
  // returned here as well, without another attempt to load.
  for (const Entry& e : entries_) {
    if (e.name == name) return e.mesh;
  }
  MeshPtr mesh;
  if (name == "box" || name == "cube") mesh = std::make_shared<Mesh>(Mesh::box());
  else if (name == "plane") mesh = std::make_shared<Mesh>(Mesh::plane());
  else if (name == "sphere") mesh = std::make_shared<Mesh>(Mesh::sphere());
  else if (name == "cylinder") mesh = std::make_shared<Mesh>(Mesh::cylinder());
  else if (name == "capsule") mesh = std::make_shared<Mesh>(Mesh::capsule());
  else if (name == "torus") mesh = std::make_shared<Mesh>(Mesh::torus());
  else if (name.rfind("torus:", 0) == 0) {
    char* end = nullptr;
    const float tube = std::strtof(name.c_str() + 6, &end);
    // The whole rest of the name has to be a number: `torus:0.08x` stops at the x and is refused.
    if (end && *end == '\0' && tube > 0 && tube <= 0.5f) mesh = std::make_shared<Mesh>(Mesh::torus(tube));
    else log::error("mesh: `", name, "` wants a tube width after `torus:` above 0 and at most 0.5");
  }
  else if (!name.empty()) {
    std::string path = name[0] == '/' ? name : root_ + "/" + name;
    std::ifstream f(path);
    if (!f) {
      log::error("mesh: cannot read ", path, " (give a primitive name or an OBJ file under ", root_, ")");
    } else {
      std::stringstream ss;
      ss << f.rdbuf();
      Result<Mesh> parsed = Mesh::fromObj(ss.str(), path);
      if (parsed) mesh = std::make_shared<Mesh>(std::move(parsed.value()));
      else log::error("mesh: ", parsed.error().message);
    }
  }
  entries_.push_back({name, mesh});  // failures too: logged once, not every frame
  return mesh;
}

}  // namespace openride::render
