#pragma once
// Easing curves (Penner's formulas) and loop kinds for tweens.

namespace engine {

enum class Ease { Linear, InOutSine, InBack, OutBack };

// Restart jumps back to the start each loop; Yoyo plays every other loop backwards.
enum class LoopType { Restart, Yoyo };

// Eased progress for t in [0, 1]: 0 at 0 and 1 at 1; InBack dips below 0
// first, OutBack overshoots 1 before settling (a pop-in).
float EaseValue(Ease ease, float t);

}  // namespace engine
