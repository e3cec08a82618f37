#pragma once
// Base of a data asset of which exactly one is expected among the content's
// assets. The first read of Instance() loads every asset of type T from all
// of content/ and keeps the first (natural path order); later reads return it
// without loading. The type's full name is the one T is registered under in
// DataAssetRegistry ("Namespace.Class").
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/ContentError.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace MyUtilities {

namespace detail {
// Registered name, else the C++ name written with dots ("MyUtilities.BGMConfig").
inline std::string AssetTypeName(const std::type_info& type) {
  if (const engine::DataAssetType* t = engine::DataAssetRegistry::Global().Find(type)) return t->name;
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : type.name();
  std::free(raw);
  for (size_t i; (i = name.find("::")) != std::string::npos;) name.replace(i, 2, ".");
  return name;
}
}  // namespace detail

template <class T>
class SingletonDataAssets : public engine::DataAsset {
 public:
  SingletonDataAssets() = default;

  // Throws ContentError "No File Found of Type: <name>" when content has no
  // asset of type T; nothing is stored then, so the next read tries again.
  static T& Instance() {
    if (instance) return *instance;
    auto found = engine::Resources::LoadAssets<T>("");
    if (found.empty()) throw engine::ContentError("No File Found of Type: " + detail::AssetTypeName(typeid(T)));
    if (found.size() > 1) engine::Log::Warning("More than 1 File of Type: " + detail::AssetTypeName(typeid(T)));
    instance = found.front();
    return *instance;
  }

 private:
  static inline std::shared_ptr<T> instance;
};

}  // namespace MyUtilities
