#pragma once
// The one table of keys the game keeps in the preference store, with the
// value a read falls back to when the key was never written. Flags are on
// exactly when 1. Components read and write through these, never a literal.
#include <cstdint>
#include <string>

#include "engine/prefs/PrefStore.h"

namespace Zandrel {

struct IntKey {
  const char* name;
  int32_t fallback;
  int32_t Read(const engine::PrefStore& prefs) const { return prefs.GetInt(name, fallback); }
  bool On(const engine::PrefStore& prefs) const { return Read(prefs) == 1; }
  void Write(engine::PrefStore& prefs, int32_t value) const { prefs.SetInt(name, value); }
};

struct FloatKey {
  const char* name;
  float fallback;
  float Read(const engine::PrefStore& prefs) const { return prefs.GetFloat(name, fallback); }
  void Write(engine::PrefStore& prefs, float value) const { prefs.SetFloat(name, value); }
};

// A family: a prefix and the item's index in decimal.
struct KeyFamily {
  const char* prefix;
  std::string operator()(int index) const { return prefix + std::to_string(index); }
};

namespace keys {
inline constexpr IntKey kPlayerCoins{"playerCoins", 100};
inline constexpr IntKey kCurrLevel{"currLevel", 1};
inline constexpr IntKey kSound{"Sound", 1};
inline constexpr IntKey kMusic{"Music", 1};
inline constexpr IntKey kHaptic{"Haptic", 1};
inline constexpr FloatKey kGiftFillAmount{"giftFillAmount", 0};
inline constexpr IntKey kCurrBallSkin{"currBallSkin", 0};
inline constexpr IntKey kCurrPlayerSkin{"currPlayerSkin", 0};
inline constexpr IntKey kCurrPlayerAddon{"currPlayerAddon", 0};
inline constexpr IntKey kCurrOpenBall{"currOpenBall", 0};
inline constexpr IntKey kCurrOpenCharacter{"currOpencharacter", 0};
inline constexpr IntKey kInAppReviewAsked{"IN_APP_REVIEW_ASKED", 0};
inline constexpr IntKey kNewGame{"newGame", 1};
// The grid store's prices default to each item's configured price; 0 is owned.
inline constexpr KeyFamily kBallPrices{"ballPrices_"};
inline constexpr KeyFamily kPlayerSkinPrices{"playerSkinPrices_"};
inline constexpr KeyFamily kPlayerAddonPrices{"playerAddonPrices_"};
// The carousel store's owned flags (default 0), for items 1 and above.
inline constexpr KeyFamily kBallStatus{"ballStatus_"};
inline constexpr KeyFamily kCharacterStatus{"characterStatus_"};

// The settings and progress a run starts from (what a replay restores).
inline constexpr IntKey kRunInts[] = {kPlayerCoins, kCurrLevel, kSound, kMusic, kHaptic,
                                      kCurrBallSkin, kCurrPlayerSkin, kCurrPlayerAddon};
inline constexpr FloatKey kRunFloats[] = {kGiftFillAmount};
}  // namespace keys

}  // namespace Zandrel
