#pragma once
// A new, empty data folder for one run (a first install: no saved coins,
// level or settings), removed when the run ends.
#include <filesystem>

namespace Zandrel {

class FreshDataDir {
 public:
  FreshDataDir();  // throws std::runtime_error when no folder can be made
  ~FreshDataDir();
  FreshDataDir(const FreshDataDir&) = delete;
  FreshDataDir& operator=(const FreshDataDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace Zandrel
