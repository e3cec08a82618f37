#pragma once
// The stores' ball pictures: a lit sphere in each material's colour,
// registered under the matching picture name so images and tiles can show
// it, and drawn the first time one does (not on the way to the first frame,
// never headless). There are no picture files to ship.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace Zandrel {

class StorePictures : public engine::Component {
 public:
  std::vector<engine::MaterialHandle> materials;
  std::vector<std::string> pictures;  // one name per material
  int size = 128;

  // A lit ball of that colour, size × size pixels.
  static engine::TextureHandle DrawBall(const std::string& name, engine::Color color, int size);

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;
};

}  // namespace Zandrel
