#pragma once
// Runs the game for the tools that need a whole match: --autoplay (the
// player's side played by AutoPlayer), --record (the run written to a
// replay file) and --replay (a replay file run again: watched in a window
// at its recorded pace where there is a display, else headless). Prints the
// match log and, at the end, the hash of the final state.
//
// A run with none of --data-dir given, and every replay, starts from a
// fresh data folder, so the same seed and input reach the same state.
#include "game/RunOptions.h"

namespace Zandrel {

class MatchRunner {
 public:
  enum Exit { kOk = 0, kNoResult = 3, kReplayDiffers = 4 };

  // Throws engine::ContentError for a bad replay file or scene content.
  static int Run(const RunOptions& options);
};

}  // namespace Zandrel
