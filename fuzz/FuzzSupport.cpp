/*
 * Gives the fuzz targets files on disk and worlds to load them into. Everything sits under one
 * scratch folder named after the process id, made on first use and deleted at exit. Input files
 * are overwritten in place from run to run, while MakeWorld empties its data folder before each
 * new world.
 */
#include "fuzz/FuzzSupport.h"

#include <fstream>
#include <unistd.h>

#include "game/Bootstrap.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace fuzz_support {

namespace fs = std::filesystem;

namespace {
struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() / ("zandrel-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  ~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
}  // namespace

const fs::path& ScratchDir() {
  static Scratch s;
  return s.dir;
}

fs::path WriteInput(const uint8_t* data, size_t size, const std::string& name) {
  const fs::path p = ScratchDir() / name;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The stream flushes and closes on leaving scope, so the caller finds the file written out.
  return p;
}

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Log::SetConsoleEnabled(false);
  // A throwaway world: what is wanted are the entries left in the process-wide registries.
  engine::World world;
  Zandrel::Bootstrap(world);  // registers every component type
}

std::unique_ptr<engine::World> MakeWorld() {
  Init();
  const fs::path data = ScratchDir() / "data";
  std::error_code ec;
  fs::remove_all(data, ec);
  fs::create_directories(data);
  engine::Paths::SetDataDir(data);
  auto world = std::make_unique<engine::World>();
  Zandrel::Bootstrap(*world);
  return world;
}

fs::path ContentWith(const std::string& folder, const std::string& file, const uint8_t* data, size_t size) {
  static const fs::path real = ZANDREL_CONTENT_DIR;
  const fs::path root = ScratchDir() / "content";
  static bool linked = false;
  // The links are made once per process and leave out only this first folder, so later calls must
  // name the same one.
  if (!linked) {
    linked = true;
    fs::create_directories(root);
    for (auto& e : fs::directory_iterator(real))
      if (e.path().filename() != folder) fs::create_directory_symlink(e.path(), root / e.path().filename());
    fs::create_directories(root / folder);
  }
  std::ofstream out(root / folder / file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return root;
}

}  // namespace fuzz_support
