/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it with its
 * contents on destruction.
 */
#include "game/autoplay/FreshDataDir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace Zandrel {

FreshDataDir::FreshDataDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-run-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder in " + pattern);
  path_ = pattern;
}

FreshDataDir::~FreshDataDir() {
  // A failed removal lands in ec instead of throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace Zandrel
