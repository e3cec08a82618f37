#pragma once
// How a surface looks: a colour, an optional picture multiplied in, and
// whether light and shadow apply. Materials are data assets, so a content
// folder of NAME.asset files ({"type": "Material", "color": "#ff8800"}) loads
// with Resources::LoadAssets<Material>(folder), and scene fields name them.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/DataAsset.h"
#include "engine/core/Fields.h"
#include "engine/render/Texture.h"

namespace engine {

class Material : public DataAsset {
 public:
  Material() = default;
  explicit Material(Color c) : color(c) {}

  Color color{1, 1, 1, 1};
  std::string texture;  // a picture name (see Texture::Find); empty: none
  bool unlit = false;   // colour as is, no light or shadow

  void Fields(FieldVisitor& v) override {
    v("color", color);
    v("texture", texture);
    v("unlit", unlit);
  }

  // The picture, resolved on first use (and again if the name changes).
  TextureHandle GetTexture();
  bool transparent() const { return color.a < 0.999f; }

  // Scene fields write a material as a text:
  //  "BallMaterials/Ball2"  the file content/BallMaterials/Ball2.asset (shared, loaded once)
  //  "Court"                content/materials/Court.asset
  //  "#rrggbb[aa]"          a new material of that colour
  //  "runtime:N"            a material made while running (copies keep sharing it)
  // Find throws ContentError for a name that finds nothing.
  static std::shared_ptr<Material> Find(std::string_view name);
  static std::string NameOf(const std::shared_ptr<Material>& material);

 private:
  std::string textureName_;
  TextureHandle texture_;
};

using MaterialHandle = std::shared_ptr<Material>;

template <>
struct FieldTraits<MaterialHandle> {
  static void Read(const Json& j, MaterialHandle& m, FieldContext&);
  static Json Write(const MaterialHandle& m, FieldContext&);
  // Read back by its name, a material is the same one.
  static void Copy(const MaterialHandle& from, MaterialHandle& to, FieldContext&) { to = from; }
};

}  // namespace engine
