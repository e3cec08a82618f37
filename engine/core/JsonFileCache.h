#pragma once
// Parsed content files, kept for the life of the process: every level load
// places the same few templates, and a level template is read once, not
// once per load. A file that changed on disk is read and parsed again.
//
// A change is seen by size and modification time. A file written shortly
// before it was read could be written again within the clock's grain with
// the same size, so such a file is read again each time and compared byte
// for byte (a parse is still saved when the bytes match); a file last
// written well before its read is trusted by its time and size alone.
#include <filesystem>
#include <memory>

#include "engine/core/Fields.h"

namespace engine {

class JsonFileCache {
 public:
  // The document in `file`; a ContentError naming the file when it cannot
  // be read or is not valid JSON.
  static std::shared_ptr<const Json> Read(const std::filesystem::path& file);
  // Files read from disk and documents parsed since the start (for tests).
  struct Counts {
    long reads = 0, parses = 0;
  };
  static Counts counts();
};

}  // namespace engine
