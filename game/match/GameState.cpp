/*
 * Gives each game state a fixed text for the trace, or "?" for a value outside the enumeration.
 */
#include "game/match/GameState.h"

namespace Zandrel {

const char* GameStateName(GameState s) {
  switch (s) {
    case GameState::Started: return "Started";
    case GameState::Playing: return "Playing";
    case GameState::Paused: return "Paused";
    case GameState::GameOver: return "GameOver";
    case GameState::LevelCompleted: return "LevelCompleted";
  }
  return "?";
}

}  // namespace Zandrel
