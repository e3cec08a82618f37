#pragma once
// The aim arrow: a flat stem and head rebuilt every frame from four sizes,
// with its pivot (the parent) kept on the player's ball. The player
// controller sets the stem length, turns the pivot and shows or hides it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/MeshLibrary.h"

namespace Zandrel {

class ArrowGenerator : public engine::Component {
 public:
  float stemLength = 0;
  float stemWidth = 0;
  float tipLength = 0;
  float tipWidth = 0;
  std::vector<engine::vec3> verticesList;
  std::vector<int> trianglesList;
  engine::MeshHandle mesh;
  engine::Ref<engine::SceneObject> playerBall;
  float yOffset = 0;
  float xOffset = 0;

  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;

  void GenerateArrow();
};

}  // namespace Zandrel
