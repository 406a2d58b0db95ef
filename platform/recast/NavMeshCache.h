#pragma once
// Baked navigation meshes kept by what they were baked from: the triangles
// and the build settings. Baking a city takes about a second; the same city
// comes back from memory when the scene is loaded again, and from a file in
// the cache folder on the next start of the game. A file that does not read
// back whole and for the same key is ignored and baked over.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/recast/NavBuildSettings.h"

namespace openride::recast {

class NavMeshCache {
 public:
  struct Entry {
    std::vector<unsigned char> meshData;  ///< Detour's tile data, as dtCreateNavMeshData made it
    int polygons = 0;
  };

  /// `folder` empty: memory only (tool and test runs).
  explicit NavMeshCache(std::string folder = {}) : folder_(std::move(folder)) {}

  static std::uint64_t keyOf(const std::vector<float>& vertices, const std::vector<int>& triangles,
                             const NavBuildSettings& settings);

  /// The mesh baked for `key` before, from memory or the folder (kept in
  /// memory from then on); null when there is none.
  const Entry* find(std::uint64_t key);
  /// Keeps a bake in memory and, with a folder, in a file (written whole or not at all).
  void store(std::uint64_t key, Entry entry);

  std::string fileFor(std::uint64_t key) const;

 private:
  std::optional<Entry> readFile(std::uint64_t key) const;
  void writeFile(std::uint64_t key, const Entry& entry) const;

  std::string folder_;
  std::map<std::uint64_t, Entry> memory_;
};

}  // namespace openride::recast
