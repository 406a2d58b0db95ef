/*
 * Keeps baked meshes in two layers, a map in memory and one file per key in a folder. A lookup
 * tries the map, then the file, and moves what it read into the map; storing fills both. A file is
 * magic, key, polygon count, data size, mesh data and a hash of that data, as raw values in the
 * machine's own byte order, so reader and writer must change together.
 */
#include "platform/recast/NavMeshCache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/log/Log.h"

namespace openride::recast {

namespace {

// Bump when the file layout or what a bake makes of the same input changes.
constexpr char kMagic[8] = {'O', 'R', 'N', 'A', 'V', 'M', '0', '1'};

// Running hash: xor a byte in, then multiply. State carries over between add() calls, so several
// buffers hash as one stream. File names and stored sums both depend on these constants.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
};

template <class T> void put(std::string& out, const T& v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
// Moves `at` only on success. `at` must not pass the end of `in`, as the subtraction is unsigned
// and would wrap. The copy avoids reading a value at an unaligned address.
template <class T> bool take(const std::string& in, std::size_t& at, T& v) {
  if (in.size() - at < sizeof v) return false;
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return true;
}

}  // namespace

// Hashes raw bytes, so the same triangles listed in another order get another key. The settings
// are all four-byte members without padding; a member that brought padding in would let stray
// bytes change the key.
std::uint64_t NavMeshCache::keyOf(const std::vector<float>& vertices, const std::vector<int>& triangles,
                                  const NavBuildSettings& settings) {
  Fnv f;
  f.add(vertices.data(), vertices.size() * sizeof(float));
  f.add(triangles.data(), triangles.size() * sizeof(int));
  f.add(&settings, sizeof settings);  // plain numbers only
  return f.h;
}

// Key 0x1f gives 000000000000001f.navmesh, 24 characters and a terminator. An empty result tells
// the reader and the writer that there is no folder.
std::string NavMeshCache::fileFor(std::uint64_t key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
  return folder_.empty() ? std::string() : (std::filesystem::path(folder_) / name).string();
}

// The pointer stays valid while other keys are added, because std::map never moves its nodes;
// storing the same key again replaces the entry behind it.
const NavMeshCache::Entry* NavMeshCache::find(std::uint64_t key) {
  if (auto it = memory_.find(key); it != memory_.end()) return &it->second;
  std::optional<Entry> read = readFile(key);
  return read ? &(memory_[key] = std::move(*read)) : nullptr;
}

// The file comes first, since the entry is moved from on the next line.
void NavMeshCache::store(std::uint64_t key, Entry entry) {
  writeFile(key, entry);
  memory_[key] = std::move(entry);
}

std::optional<NavMeshCache::Entry> NavMeshCache::readFile(std::uint64_t key) const {
  const std::string path = fileFor(key);
  if (path.empty()) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  char magic[sizeof kMagic];
  std::uint64_t storedKey = 0, sum = 0;
  std::int32_t polygons = 0;
  std::uint32_t size = 0;
  const bool header = take(bytes, at, magic) && take(bytes, at, storedKey) && take(bytes, at, polygons) &&
                      take(bytes, at, size);
  Entry entry;
  // The length must match exactly: a size of 1000 needs 1008 bytes left, the last 8 being the sum.
  // This also keeps the copy below inside the buffer.
  bool whole = header && std::memcmp(magic, kMagic, sizeof kMagic) == 0 && storedKey == key && polygons > 0 &&
               bytes.size() - at == size + sizeof sum;
  if (whole) {
    entry.meshData.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
    Fnv f;
    f.add(entry.meshData.data(), entry.meshData.size());
    whole = take(bytes, at, sum) && sum == f.h;
  }
  if (!whole) {
    log::warn("navigation: ", path, " is not a whole navigation mesh; baking it again");
    return std::nullopt;
  }
  entry.polygons = polygons;
  return entry;
}

void NavMeshCache::writeFile(std::uint64_t key, const Entry& entry) const {
  const std::string path = fileFor(key);
  if (path.empty()) return;
  std::string bytes;
  bytes.append(kMagic, sizeof kMagic);
  put(bytes, key);
  put(bytes, static_cast<std::int32_t>(entry.polygons));
  put(bytes, static_cast<std::uint32_t>(entry.meshData.size()));
  bytes.append(reinterpret_cast<const char*>(entry.meshData.data()), entry.meshData.size());
  Fnv f;
  f.add(entry.meshData.data(), entry.meshData.size());
  put(bytes, f.h);
  // Written beside the final name and renamed over it: a game killed mid-write leaves no half file under it.
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const std::string partial = path + ".partial";
  {
    // The enclosing braces close the stream before the rename.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      log::warn("navigation: cannot write ", partial, "; the next start bakes again");
      std::filesystem::remove(partial, error);
      return;
    }
  }
  std::filesystem::rename(partial, path, error);
  if (error) log::warn("navigation: cannot keep ", path, ": ", error.message());
}

}  // namespace openride::recast
