// The prefs command line: the input is its words, one a line, run on a
// fresh database each time.
#include <sstream>

#include "engine/core/Paths.h"
#include "fuzz/FuzzSupport.h"
#include "prefsdb/tool/PrefsTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::Init();
  const auto dir = fuzz_support::ScratchDir() / "prefs";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  engine::Paths::SetDataDir(dir);
  // Several commands, separated by empty lines, run one after another.
  std::vector<std::vector<std::string>> commands(1);
  std::string word;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '\n') {
      if (word.empty()) {
        if (!commands.back().empty()) commands.emplace_back();
      } else {
        commands.back().push_back(word);
      }
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (commands.size() > 16) commands.resize(16);
  for (auto& args : commands) {
    std::ostringstream out, err;
    const int rc = RunPrefsTool(args, out, err);
    if (rc < 0 || rc > 2) __builtin_trap();  // the documented exit codes only
  }
  return 0;
}
