/*
 * Creates the folder with mkdtemp, which fills in the X's, and removes it recursively.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  // A failed removal lands in ec; a destructor must not throw.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
