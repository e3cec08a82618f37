/*
 * Enters the game's types in process-wide tables under fixed names. Components go into one
 * registry and the player statistics asset into another; the store and UI managers then add their
 * button operations, and the sounds and player components are added by functions of their own. No
 * world is needed, so this can run before any scene is loaded.
 */
#include "game/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataAsset.h"
#include "game/audio/BGMConfig.h"
#include "game/audio/GameSounds.h"
#include "game/audio/SoundManager.h"
#include "game/match/CourtBounds.h"
#include "game/match/GameManager.h"
#include "game/match/GoalManager.h"
#include "game/match/LevelManager.h"
#include "game/player/PlayerComponents.h"
#include "game/opponent/EnemyController.h"
#include "game/opponent/EnemyControllerOld.h"
#include "game/save/DataAssetSaveData.h"
#include "game/save/PlayerStats.h"
#include "game/save/PlayerStatsTracker.h"
#include "game/store/StoreManager.h"
#include "game/store/StoreManagerUpdated.h"
#include "game/store/StorePictures.h"
#include "game/services/AdIds.h"
#include "game/services/AdSimulationSettings.h"
#include "game/services/AdsManager.h"
#include "game/services/AdsMediation.h"
#include "game/services/InAppReviewManager.h"
#include "game/ui/MultiplierArrow.h"
#include "game/ui/UIManager.h"

namespace Zandrel {

void RegisterGameComponents() {
  auto& r = engine::ComponentRegistry::Global();
  // The string is the key, not the class name: a class can be renamed freely, but changing the
  // string breaks the scenes that use it.
  r.Add<GameManager>("GameManager");
  r.Add<CourtBounds>("CourtBounds");
  r.Add<LevelManager>("LevelManager");
  r.Add<GoalManager>("GoalManager");
  r.Add<UIManager>("UIManager");
  r.Add<MultiplierArrow>("MultiplierArrow");
  r.Add<AdsManager>("AdsManager");
  r.Add<AdIds>("AdIds");
  r.Add<AdsMediation>("AdsMediation");
  r.Add<AdSimulationSettings>("AdSimulationSettings");
  r.Add<InAppReviewManager>("InAppReviewManager");
  r.Add<SoundManager>("SoundManager");
  // The key leaves out the namespace, so this type shares one flat set of names with the Zandrel
  // components.
  r.Add<MyUtilities::BGMConfig>("BGMConfig");
  r.Add<EnemyController>("EnemyController");
  r.Add<EnemyControllerOld>("EnemyControllerOld");
  r.Add<MyUtilities::DataAssetSaveData>("DataAssetSaveData");
  r.Add<PlayerStatsTracker>("PlayerStatsTracker");
  // Data assets have their own registry, and here the key does carry a prefix:
  // "Zandrel.PlayerStats", not "PlayerStats".
  engine::DataAssetRegistry::Global().Add<PlayerStats>("Zandrel.PlayerStats");
  r.Add<StoreManager>("StoreManager");
  r.Add<StoreManagerUpdated>("StoreManagerUpdated");
  r.Add<StorePictures>("StorePictures");
  // Static calls, so the operations are registered before any manager object exists.
  StoreManager::RegisterButtons();
  StoreManagerUpdated::RegisterButtons();
  UIManager::RegisterButtons();
  RegisterGameSounds();
  RegisterPlayerComponents();
}

}  // namespace Zandrel
