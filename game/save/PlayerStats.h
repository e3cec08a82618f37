#pragma once
// The player's record: levels played and won, the current and the best run
// of wins. A data asset, so the data-asset saver keeps it across runs.
#include "engine/core/DataAsset.h"

namespace Zandrel {

class PlayerStats : public engine::DataAsset {
 public:
  int levelsPlayed = 0;
  int levelsWon = 0;
  int currentStreak = 0;
  int bestStreak = 0;

  void RecordLevel(bool won);
  void Fields(engine::FieldVisitor& v) override;
};

}  // namespace Zandrel
