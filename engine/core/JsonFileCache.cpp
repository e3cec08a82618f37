/*
 * Serves parsed JSON documents from one process-wide map, with a mutex held for the whole of a
 * read. A read first compares the file's time and size with the stored entry, then if needed its
 * bytes, and parses only when those differ too. Callers share ownership of a const document, so
 * one they hold outlives its replacement in the map.
 */
#include "engine/core/JsonFileCache.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/ContentError.h"
#include "engine/core/FileIO.h"
#include "engine/core/JsonText.h"

namespace engine {

namespace {
// Wall-clock nanoseconds, the clock of files' modification times.
using Nanos = int64_t;

// Coarser than any file system's timestamps here (FAT keeps 2 s).
constexpr Nanos kTrustAfter = 3'000'000'000;

Nanos Realtime() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * Nanos{1'000'000'000} + t.tv_nsec;
}

struct Entry {
  Nanos written = 0;
  uintmax_t size = 0;
  Nanos readAt = 0;
  std::string text;
  std::shared_ptr<const Json> json;
};

struct Cache {
  std::mutex mutex;
  std::map<std::string, Entry> byFile;
  JsonFileCache::Counts counts;
};

Cache& TheCache() {
  static Cache c;
  return c;
}
}  // namespace

std::shared_ptr<const Json> JsonFileCache::Read(const std::filesystem::path& file) {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  const std::string key = file.string();
  // One stat for both: every level load asks for the files of its pieces.
  struct stat st {};
  const bool statted = ::stat(key.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const Nanos written = statted ? st.st_mtim.tv_sec * Nanos{1'000'000'000} + st.st_mtim.tv_nsec : 0;
  const uintmax_t size = statted ? static_cast<uintmax_t>(st.st_size) : 0;
  auto it = cache.byFile.find(key);
  const bool same = statted && it != cache.byFile.end() && it->second.written == written && it->second.size == size;
  // A file written at 10 s and read at 12 s is read again; had it been read at 14 s, the entry
  // would be returned here.
  if (same && written + kTrustAfter < it->second.readAt) return it->second.json;

  // Taken before the bytes are read, so the file's age at the read is never overstated.
  const Nanos readAt = Realtime();
  ++cache.counts.reads;
  std::optional<std::string> text = ReadWholeFile(file);
  if (!text) {
    if (it != cache.byFile.end()) cache.byFile.erase(it);
    throw ContentError(file.string() + ": cannot open the file");
  }
  // Fresh stamps on unchanged bytes let a later call pass the quick test above.
  if (it != cache.byFile.end() && it->second.text == *text) {
    it->second.written = written;
    it->second.size = size;
    it->second.readAt = readAt;
    return it->second.json;
  }
  ++cache.counts.parses;
  // A parse error throws before the map is touched, so the old entry keeps its old stamps.
  auto json = std::make_shared<const Json>(ParseJsonText(*text, key));
  cache.byFile[key] = Entry{written, size, readAt, std::move(*text), json};
  return json;
}

JsonFileCache::Counts JsonFileCache::counts() {
  Cache& cache = TheCache();
  std::lock_guard lock(cache.mutex);
  return cache.counts;
}

}  // namespace engine
