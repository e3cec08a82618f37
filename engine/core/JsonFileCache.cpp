#include "engine/core/JsonFileCache.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/ContentError.h"
#include "engine/core/FileIO.h"
#include "engine/core/JsonText.h"

namespace engine {

namespace {
using FileTime = std::filesystem::file_time_type;

// Coarser than any file system's timestamps here (FAT keeps 2 s).
constexpr auto kTrustAfter = std::chrono::seconds(3);

struct Entry {
  FileTime written{};
  uintmax_t size = 0;
  FileTime readAt{};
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
  std::error_code ec1, ec2;
  const FileTime written = std::filesystem::last_write_time(file, ec1);
  const uintmax_t size = std::filesystem::file_size(file, ec2);
  auto it = cache.byFile.find(key);
  const bool same = !ec1 && !ec2 && it != cache.byFile.end() && it->second.written == written &&
                    it->second.size == size;
  if (same && written + kTrustAfter < it->second.readAt) return it->second.json;

  const FileTime readAt = FileTime::clock::now();
  ++cache.counts.reads;
  std::optional<std::string> text = ReadWholeFile(file);
  if (!text) {
    if (it != cache.byFile.end()) cache.byFile.erase(it);
    throw ContentError(file.string() + ": cannot open the file");
  }
  if (it != cache.byFile.end() && it->second.text == *text) {
    it->second.written = written;
    it->second.size = size;
    it->second.readAt = readAt;
    return it->second.json;
  }
  ++cache.counts.parses;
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
