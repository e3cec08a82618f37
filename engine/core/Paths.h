#pragma once
// Where the program's files live: the persistent data folder (saves,
// preference stores, analytics) and the read-only content folder.
#include <filesystem>

namespace engine {

class Paths {
 public:
  // The data folder; created on first use. Defaults to SDL's per-user
  // preference path when the platform layer sets it, else ./zandrel-data.
  static const std::filesystem::path& DataDir();
  static void SetDataDir(const std::filesystem::path& dir);

  static const std::filesystem::path& ContentDir();
  static void SetContentDir(const std::filesystem::path& dir);
};

}  // namespace engine
