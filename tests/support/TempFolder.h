#pragma once
// A fresh folder under $TMPDIR (or /tmp) for one test, removed with everything in it.
#include <filesystem>
#include <string>

namespace openride::test {

class TempFolder {
 public:
  /// `label` names the folder ("openride-<label>-XXXXXX") so a leftover shows whose it was.
  explicit TempFolder(const std::string& label = "test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::filesystem::path root() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace openride::test
