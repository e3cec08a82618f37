#pragma once

namespace Zandrel {

// The game's clips, synthesised: "ball", "goal", "levelComplete", "levelFail",
// "unlock", "playerHit", "enemyHit" and the looping "music".
void RegisterGameSounds();

}  // namespace Zandrel
