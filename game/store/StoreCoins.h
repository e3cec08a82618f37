#pragma once
// The store's side of the coin interface: the count-down of the coin label
// after a purchase and the 2-second insufficient-coins panel.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Text;
}

namespace Zandrel {

class StoreCoins {
 public:
  // Counts `label` from `from` to `to` over `seconds` of real time, one
  // step a frame, ending exactly on `to`.
  static engine::Routine TextCounter(engine::Ref<engine::Text> label, int from, int to, float seconds);
  // Shows the scene's "InsuffCoinsPanel" for 2 real seconds, started on `owner`.
  static void ShowInsuffCoinPanel(engine::Component& owner);
  // Lowers the balance by `price` at once and stores it; the coin label counts down over 1 second.
  static void CoinsDecrement(engine::Component& owner, int price);
};

}  // namespace Zandrel
