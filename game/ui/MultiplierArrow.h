#pragma once
// The arrow that sweeps over the multiplier slots of the win panel. Its 2D
// trigger tints the slot it enters and works out the multiplied reward
// (the level reward times the slot's factor, by its tag).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Text;
}

namespace Zandrel {

class MultiplierArrow : public engine::Component {
 public:
  engine::Ref<engine::Text> multipliedCoins;
  int coins = 0;

  // "2x" 2, "3x" 3, "5x" 5, anything else (or no slot yet) 1.
  int ScoreMultiplier() const;
  static int FactorOf(const std::string& tag);
  engine::SceneObject* multiplierSlot() const { return multiplier.get(); }

  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerExit2D(engine::Collider2D& other) override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;

  static constexpr engine::Color kSlotOn{1, 1, 1, 1};
  static constexpr engine::Color kSlotOff{0.7294118f, 0.6509804f, 0.6509804f, 1};

 private:
  static void Tint(engine::Collider2D& slot, const engine::Color& c);
  engine::Ref<engine::SceneObject> multiplier;
};

}  // namespace Zandrel
