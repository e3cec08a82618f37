#pragma once
// Data assets: named objects of plain fields, kept in content/ as
// NAME.asset files ({"type": "TypeName", fields...}). Their saved JSON form
// is one object of the fields by name, written without indentation; reading
// it overwrites only the fields the text names.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class DataAsset : public Object {
 public:
  virtual void Fields(FieldVisitor&) {}
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& TypeName() const;

  std::string ToJson();
  void FromJson(std::string_view text);  // throws ContentError on a bad text

 private:
  std::string name_;
};

struct DataAssetType {
  std::string name;  // full name, namespace included ("MyUtilities::Settings")
  std::type_index type;
  std::function<std::unique_ptr<DataAsset>()> create;
};

class DataAssetRegistry : public TypeRegistry<DataAssetType> {
 public:
  static DataAssetRegistry& Global();
  using TypeRegistry::Add;
  template <class T>
  void Add(std::string name) {
    Add(DataAssetType{std::move(name), typeid(T), [] { return std::make_unique<T>(); }});
  }
};

}  // namespace engine
