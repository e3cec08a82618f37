#pragma once
// The level number, and the level template placed at the origin with its
// three markers: the opponent's aim points and the goal checker.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneLoader.h"

namespace engine {
class PrefStore;
}

namespace Zandrel {

class LevelManager : public engine::Component {
 public:
  std::vector<std::shared_ptr<const engine::Template>> levels;
  engine::Ref<engine::SceneObject> targetGoal;
  engine::Ref<engine::SceneObject> target1;
  engine::Ref<engine::SceneObject> goal;
  int level = 1;
  engine::Ref<engine::SceneObject> currLoadedLevel;
  int currLvl = 1;

  static LevelManager* Instance() { return instance_.get(); }
  static inline const char* kMarkers[3] = {"Target1", "TargetGoal", "GoalChecker"};
  // A stored level beyond this is read as this: level * 70 coins must fit.
  static constexpr int kMaxLevel = 1000000;

  void LoadLevel();
  static engine::SceneObject* GetChildObject(engine::SceneObject& fromObject, std::string_view withName);
  engine::Transform& GetTargetFromLevel(const engine::Transform& ballPos);
  void NextLevel();
  int GetCoinsForCompletingLevel() const { return level * 70; }
  void SaveLevelPref();
  void LoadLevelPref();
  void UpdateMaxScore();
  static int MaxScoreFor(int level);

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  static inline engine::Ref<LevelManager> instance_;
  engine::PrefStore* prefs_ = nullptr;
};

}  // namespace Zandrel
