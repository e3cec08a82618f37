/*
 * Turns an asset into JSON text and back by running its Fields through a writer or a reader, and
 * finds its type name by its dynamic class.
 */
#include "engine/core/DataAsset.h"

#include "engine/core/FieldIO.h"
#include "engine/core/JsonText.h"

namespace engine {

const std::string& DataAsset::TypeName() const {
  static const std::string unknown = "(unregistered asset)";
  const DataAssetType* t = DataAssetRegistry::Global().Find(typeid(*this));
  return t ? t->name : unknown;
}

std::string DataAsset::ToJson() {
  NoRefContext ctx;
  JsonFieldWriter w(ctx);
  Fields(w);
  return w.Result().dump();
}

void DataAsset::FromJson(std::string_view text) {
  const Json j = ParseJsonText(text, name_);
  if (!j.is_object()) throw ContentError(name_ + ": the JSON form of an asset is one object");
  NoRefContext ctx;
  JsonFieldReader r(j, ctx);
  try {
    // Fields are read straight into the asset, so those visited before a bad one keep their new
    // values when this throws.
    Fields(r);
  } catch (const FieldError& e) {
    throw ContentError(name_ + ": " + e.what());
  }
}

DataAssetRegistry& DataAssetRegistry::Global() {
  static DataAssetRegistry registry;
  return registry;
}

}  // namespace engine
