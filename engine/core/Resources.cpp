/*
 * Finds content files, turns them into templates or data assets, and keeps one shared instance of
 * those that scene fields name. The bulk loaders list files, sort them in natural order and parse
 * each into a new object on every call. SharedAsset instead goes through a process-wide table,
 * which the field traits use to turn a path into an asset and back. Both routes for data assets
 * end in LoadAssetFile, so they report the same errors.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/Paths.h"

namespace engine {

// Walks both names together, taking a run of digits on both sides as one number and other
// characters without regard to case. "Level2" comes before "Level10" because, once "level" has
// matched, the number 2 has fewer digits than 10. Comparing lengths and then digits needs no
// conversion, so long numbers cannot overflow.
bool Resources::NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t ie = i, je = j;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      // Compare the numbers without leading zeros: by length, then digits.
      std::string_view na = a.substr(i, ie - i), nb = b.substr(j, je - j);
      while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ie;
      j = je;
      continue;
    }
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[j]));
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  // A name that is the start of the other comes first. Names that differ just in case or leading
  // zeros, such as "a02" and "a2", fall through to a plain comparison, which keeps the order
  // strict for std::sort.
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  return a < b;
}

std::vector<std::filesystem::path> Resources::List(const std::string& folder, std::string_view ending) {
  std::vector<std::filesystem::path> files;
  const auto dir = Paths::ContentDir() / folder;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return files;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    // The size test leaves out a file whose whole name is the ending, such as ".json".
    if (e.is_regular_file() && n.size() > ending.size() && n.ends_with(ending)) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) {
    return NaturalLess(x.filename().string(), y.filename().string());
  });
  return files;
}

std::vector<std::shared_ptr<const Template>> Resources::LoadAll(const std::string& folder) {
  std::vector<std::shared_ptr<const Template>> out;
  for (auto& f : List(folder, ".json")) out.push_back(std::make_shared<Template>(SceneLoader::LoadTemplate(f)));
  return out;
}

std::shared_ptr<const Template> Resources::LoadTemplate(const std::string& pathWithoutEnding) {
  return std::make_shared<Template>(SceneLoader::LoadTemplate(Paths::ContentDir() / (pathWithoutEnding + ".json")));
}

namespace {
std::shared_ptr<DataAsset> LoadAssetFile(const std::filesystem::path& f) {
  Json j = SceneLoader::ReadJsonFile(f);
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
    throw ContentError(f.string() + ": an asset must be an object with a \"type\" text");
  const std::string type = j["type"].get<std::string>();
  const DataAssetType* t = DataAssetRegistry::Global().Find(type);
  if (!t) throw ContentError(f.string() + ": unknown asset type '" + type + "'");
  auto asset = std::shared_ptr<DataAsset>(t->create());
  std::string stem = f.filename().string();
  // "Level2.asset" becomes "Level2". The subtraction relies on callers passing names that end in
  // ".asset"; a shorter name would wrap around.
  asset->SetName(stem.substr(0, stem.size() - std::string(".asset").size()));
  // The type chose the class above and is no field of the asset, so the asset is given the rest.
  j.erase("type");
  try {
    asset->FromJson(j.dump());
  } catch (const ContentError& e) {
    // The asset does not know its file, so the name is added here.
    throw ContentError(f.string() + ": " + e.what());
  }
  return asset;
}
}  // namespace

std::vector<std::shared_ptr<DataAsset>> Resources::LoadAssets(const std::string& folder) {
  std::vector<std::shared_ptr<DataAsset>> out;
  if (!folder.empty()) {
    for (auto& f : List(folder, ".asset")) out.push_back(LoadAssetFile(f));
    return out;
  }
  // The whole content tree, folders and files in natural order.
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // If the content folder cannot be opened, the iterator starts at its end and the list stays
  // empty.
  for (auto& e : std::filesystem::recursive_directory_iterator(Paths::ContentDir(), ec))
    if (e.is_regular_file() && e.path().extension() == ".asset") files.push_back(e.path());
  std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) {
    return Resources::NaturalLess(x.generic_string(), y.generic_string());
  });
  for (auto& f : files) out.push_back(LoadAssetFile(f));
  return out;
}

}  // namespace engine

namespace engine {

namespace {
// Nothing is erased from either map. byFile therefore keeps each asset alive, and the raw pointers
// that key paths cannot dangle or be reused by another asset.
struct SharedAssets {
  std::map<std::string, std::shared_ptr<DataAsset>> byFile;  // keyed by file: tests swap content folders
  std::map<const DataAsset*, std::string> paths;
};
SharedAssets& Shared() {
  static SharedAssets s;
  return s;
}
}  // namespace

std::shared_ptr<DataAsset> Resources::SharedAsset(const std::string& pathWithoutEnding) {
  const auto file = Paths::ContentDir() / (pathWithoutEnding + ".asset");
  auto& lib = Shared();
  if (auto it = lib.byFile.find(file.string()); it != lib.byFile.end()) return it->second;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw ContentError("no asset file " + file.string());
  auto asset = LoadAssetFile(file);
  // Recorded only after a successful load, so a file that failed is tried again at the next
  // request.
  lib.byFile.emplace(file.string(), asset);
  lib.paths[asset.get()] = pathWithoutEnding;
  return asset;
}

std::string Resources::SharedAssetPath(const DataAsset* asset) {
  auto& lib = Shared();
  auto it = lib.paths.find(asset);
  return it == lib.paths.end() ? std::string() : it->second;
}

void FieldTraits<std::shared_ptr<DataAsset>>::Read(const Json& j, std::shared_ptr<DataAsset>& a, FieldContext&) {
  if (j.is_null()) {
    a = nullptr;
    return;
  }
  if (!j.is_string()) FieldFail("expected an asset path, got " + j.dump());
  try {
    a = Resources::SharedAsset(j.get<std::string>());
  } catch (const ContentError& e) {
    // Passed on as a field error, which lets the scene loader add the object and component that
    // hold the path.
    FieldFail(e.what());
  }
}

Json FieldTraits<std::shared_ptr<DataAsset>>::Write(const std::shared_ptr<DataAsset>& a, FieldContext&) {
  if (!a) return nullptr;
  return Resources::SharedAssetPath(a.get());
}

}  // namespace engine
