/*
 * Holds both folders in function-local statics, set on first call and overwritten by the setters,
 * so callers need no start-up order.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <system_error>

namespace engine {
namespace {

std::filesystem::path& DataDirSlot() {
  static std::filesystem::path dir = "zandrel-data";
  return dir;
}

std::filesystem::path& ContentDirSlot() {
  static std::filesystem::path dir = [] {
    if (const char* env = std::getenv("ZANDREL_CONTENT")) return std::filesystem::path(env);
    return std::filesystem::path(ZANDREL_CONTENT_DIR);
  }();
  return dir;
}

}  // namespace

const std::filesystem::path& Paths::DataDir() {
  auto& dir = DataDirSlot();
  // With an error code a folder that cannot be made does not throw here: the path is returned
  // regardless.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

void Paths::SetDataDir(const std::filesystem::path& dir) { DataDirSlot() = dir; }

const std::filesystem::path& Paths::ContentDir() { return ContentDirSlot(); }
void Paths::SetContentDir(const std::filesystem::path& dir) { ContentDirSlot() = dir; }

}  // namespace engine
