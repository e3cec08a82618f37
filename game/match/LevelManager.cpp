/*
 * Chooses, places and stores the current level. Awake loads the templates, checks that each one
 * names the needed markers and reads the stored level number; LoadLevel then swaps the placed
 * level and finds its markers. The number the player sees (level) and the template used (currLvl)
 * are separate, since levels may outnumber templates. LoadLevel also sets the maximum score and
 * resets the scores through GameManager, so both GameManager and UIManager must exist by then.
 */
#include "game/match/LevelManager.h"

#include <functional>
#include <set>
#include <string_view>

#include "engine/core/ContentError.h"
#include "engine/core/JsonFileCache.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Analytics.h"
#include "game/GameTrace.h"
#include "game/match/GameManager.h"
#include "game/ui/UIManager.h"

#include "game/SingleInstance.h"
#include "game/Wiring.h"
#include "game/save/SavedKeys.h"

using namespace engine;

namespace Zandrel {

namespace {
// Every object name in a template, with those its pieces bring from their
// own templates (the hoop), each file read through the cache once.
void CollectNames(const Json& object, std::set<std::string, std::less<>>& names, int depth) {
  // Also ends the walk when templates refer to each other in a circle.
  if (depth > 16) return;  // the scene loader refuses such a level with its own error
  if (auto it = object.find("name"); it != object.end() && it->is_string()) names.insert(it->get<std::string>());
  if (auto it = object.find("children"); it != object.end() && it->is_array())
    for (auto& child : *it) CollectNames(child, names, depth + 1);
  if (auto it = object.find("template"); it != object.end() && it->is_string()) {
    const auto base = JsonFileCache::Read(Paths::ContentDir() / (it->get<std::string>() + ".json"));
    if (auto children = base->find("children"); base->is_object() && children != base->end() && children->is_array())
      for (auto& child : *children) CollectNames(child, names, depth + 1);
  }
}
}  // namespace

void LevelManager::Fields(FieldVisitor& v) {
  v("targetGoal", targetGoal);
  v("target1", target1);
  v("goal", goal);
  v("level", level);
  v("currLvl", currLvl);
}

void LevelManager::Awake() {
  // An object that fails to claim the instance loads nothing and has no prefs_.
  if (!ClaimInstance(instance_, *this)) return;
  prefs_ = &RequiredService<PrefStore>(*this, "PrefStore");
  levels = Resources::LoadAll("Levels");
  // The game cannot run a level without its markers: say which file lacks which.
  for (auto& t : levels) {
    // The check covers every template at startup, so a faulty one shows up before a player reaches
    // it. The transparent comparison lets a string_view be looked up in the set of strings.
    std::set<std::string, std::less<>> names;
    CollectNames(t->json, names, 0);
    for (const char* marker : kMarkers)
      if (!names.count(std::string_view(marker)))
        throw ContentError(t->source.string() + ": the level has no object named \"" + marker + "\"");
  }
  LoadLevelPref();
}

SceneObject* LevelManager::GetChildObject(SceneObject& fromObject, std::string_view withName) {
  return fromObject.FindInHierarchy(withName);
}

Transform& LevelManager::GetTargetFromLevel(const Transform& ballPos) {
  // A ball exactly level with the goal gets target1. A level must have been placed first, as the
  // markers are used unchecked.
  return ballPos.position().y > goal->transform().position().y ? targetGoal->transform() : target1->transform();
}

void LevelManager::NextLevel() {
  // At kMaxLevel the number stays put and the same level number is loaded again.
  if (level < kMaxLevel) ++level;
  LoadLevel();
}

void LevelManager::SaveLevelPref() {
  keys::kCurrLevel.Write(*prefs_, level);
}

void LevelManager::LoadLevelPref() {
  level = keys::kCurrLevel.Read(*prefs_);
  // Only the upper end is corrected here; LoadLevel deals with 0 and below.
  if (level > kMaxLevel) {
    Log::Warning("Stored level " + std::to_string(level) + " is beyond " + std::to_string(kMaxLevel) +
                 ": playing level " + std::to_string(kMaxLevel));
    level = kMaxLevel;
  }
}

int LevelManager::MaxScoreFor(int lvl) {
  switch (lvl) {
    case 1:
    case 2: return 15;
    case 3: return 20;
    case 4: return 25;
    default: return 30;
  }
}

void LevelManager::UpdateMaxScore() {
  RequiredInstance<GameManager>(*this, "GameManager").maxScore = MaxScoreFor(level);
}

void LevelManager::LoadLevel() {
  const int n = static_cast<int>(levels.size());
  if (n == 0) throw ContentError("content/Levels: there are no level templates");
  // Past the last template a random one is used, while level keeps its value for the text, the
  // store and the maximum score. With 10 templates, level 14 shows 14 and plays for 30 points on
  // whichever template was drawn.
  if (level > n) {
    currLvl = world().random().Range(1, n);
  } else if (level <= 0) {
    level = 1;
    currLvl = 1;
  } else {
    currLvl = level;
  }
  // Stored after the correction, so a level of 0 or less does not stay stored.
  SaveLevelPref();
  RequiredInstance<UIManager>(*this, "UIManager").UpdateLevelText(level);
  if (currLoadedLevel) world().Destroy(*currLoadedLevel);  // goes at the end of the frame
  // currLvl counts from 1, the vector from 0.
  SceneObject& placed = world().Instantiate(*levels[currLvl - 1], vec3(0.f), quat(1, 0, 0, 0));
  currLoadedLevel = &placed;
  SceneObject* found[3];
  for (int i = 0; i < 3; ++i) {
    // Searched under the new level alone, because the old one with its equally named markers is
    // still there until the frame ends.
    found[i] = GetChildObject(placed, kMarkers[i]);
    if (!found[i])
      throw ContentError(levels[currLvl - 1]->source.string() + ": the level has no object named \"" +
                         kMarkers[i] + "\"");
  }
  // These indexes depend on the order of the names in kMarkers.
  target1 = found[0];
  targetGoal = found[1];
  goal = found[2];
  if (auto* analytics = world().GetService<Analytics>()) analytics->ProgressionStart(std::to_string(level));
  // Must precede ResetScore, which writes the maximum into the score texts.
  UpdateMaxScore();
  RequiredInstance<GameManager>(*this, "GameManager").ResetScore();
  Log::Info("Level " + std::to_string(level) + " (template " + std::to_string(currLvl) + "), max score " +
            std::to_string(MaxScoreFor(level)));
  GameTrace::Event(world(), "level " + std::to_string(level) + " template " + std::to_string(currLvl));
}

}  // namespace Zandrel
