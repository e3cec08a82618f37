/*
 * The states a match can be in, and their names.
 */
#pragma once

namespace Zandrel {

enum class GameState { Started = 0, Playing = 1, Paused = 2, GameOver = 3, LevelCompleted = 4 };

const char* GameStateName(GameState s);

}  // namespace Zandrel
