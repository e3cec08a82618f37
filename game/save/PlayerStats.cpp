/*
 * Counts finished levels; a loss resets the current streak but leaves the best one.
 */
#include "game/save/PlayerStats.h"

#include <algorithm>

namespace Zandrel {

void PlayerStats::RecordLevel(bool won) {
  ++levelsPlayed;
  if (won) {
    ++levelsWon;
    // The increment happens first, so a streak of 3 equal to the best makes both 4.
    bestStreak = std::max(bestStreak, ++currentStreak);
  } else {
    currentStreak = 0;
  }
}

void PlayerStats::Fields(engine::FieldVisitor& v) {
  v("levelsPlayed", levelsPlayed);
  v("levelsWon", levelsWon);
  v("currentStreak", currentStreak);
  v("bestStreak", bestStreak);
}

}  // namespace Zandrel
