#pragma once
// Assets of one kind from a named folder of content/, in natural file-name
// order ("Level2" before "Level10").
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/SceneLoader.h"

namespace engine {

class Resources {
 public:
  // Files directly in content/FOLDER with the given ending, natural order.
  static std::vector<std::filesystem::path> List(const std::string& folder, std::string_view ending);
  // Every object template (*.json) in the folder.
  static std::vector<std::shared_ptr<const Template>> LoadAll(const std::string& folder);
  static std::shared_ptr<const Template> LoadTemplate(const std::string& pathWithoutEnding);

  // Every data asset (*.asset) in the folder; "" searches all of content/.
  static std::vector<std::shared_ptr<DataAsset>> LoadAssets(const std::string& folder);
  template <class T>
  static std::vector<std::shared_ptr<T>> LoadAssets(const std::string& folder) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& a : LoadAssets(folder))
      if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
    return out;
  }

  static bool NaturalLess(std::string_view a, std::string_view b);

  // The asset content/PATH.asset, loaded once per file and then shared by
  // every scene field that names it, so components see one another's
  // changes to it. Throws ContentError when the file is missing or bad.
  static std::shared_ptr<DataAsset> SharedAsset(const std::string& pathWithoutEnding);
  // The path a shared asset was loaded by; empty for any other asset.
  static std::string SharedAssetPath(const DataAsset* asset);
};

// Scene fields name a data asset by its path under content/, without ".asset".
template <>
struct FieldTraits<std::shared_ptr<DataAsset>> {
  static void Read(const Json& j, std::shared_ptr<DataAsset>& a, FieldContext&);
  static Json Write(const std::shared_ptr<DataAsset>& a, FieldContext&);
};

}  // namespace engine
