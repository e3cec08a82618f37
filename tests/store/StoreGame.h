/*
 * Lets a store test act on the running game and read back what a player would see. The constructor
 * boots the app, seeds the preferences and loads the scene; after that the test calls the managers
 * directly and advances time with Step or StepRealSeconds. Shown, TextOf and the shirt checks go
 * through Find on each call, so they report the scene as it stands at that moment.
 */
#pragma once
// One run of the real game scene, headless, on a data folder that outlives
// the run (so a second StoreGame on it is a restart), with saved keys
// written before the scene loads.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/widgets/Text.h"
#include "game/Bootstrap.h"
#include "game/match/GameManager.h"
#include "game/store/StoreManager.h"
#include "game/store/StoreManagerUpdated.h"
#include "game/ui/UIManager.h"

namespace store_testing {

class StoreGame {
 public:
  explicit StoreGame(const std::filesystem::path& dataDir, std::vector<std::pair<std::string, int>> keys = {}) {
    engine::Log::SetConsoleEnabled(false);
    engine::Paths::SetDataDir(dataDir);
    app_ = std::make_unique<engine::App>(engine::AppOptions{.headless = true});
    Zandrel::Bootstrap(world());
    // prefs() dereferences the service unchecked, so the keys are written only after Bootstrap.
    for (auto& [k, v] : keys) prefs().SetInt(k, v);
    world().LoadSceneNow("game");
    Step(2);
  }

  engine::World& world() { return app_->world(); }
  engine::PrefStore& prefs() { return *world().GetService<engine::PrefStore>(); }
  Zandrel::GameManager& gm() { return *Zandrel::GameManager::Instance(); }
  Zandrel::StoreManager& grid() { return *Zandrel::StoreManager::Instance(); }
  Zandrel::StoreManagerUpdated& carousel() { return *Zandrel::StoreManagerUpdated::Instance(); }
  engine::LogCapture& log() { return log_; }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) app_->Step();
  }
  void StepRealSeconds(double s) {
    // The 1e-9 absorbs rounding in the summed frame times. With frames of 1/60 s, 0.5 s is 30
    // frames; a sum a hair under 0.5 would otherwise cost a 31st.
    const double end = world().time().realtimeSinceStartup + s - 1e-9;
    while (world().time().realtimeSinceStartup < end) Step();
  }

  // Takes one name off the path per pass: for "Player/Body" it looks for Player among the roots,
  // then for Body among Player's children. Of siblings with the same name the last wins. A missing
  // name throws, with the whole path in the message.
  engine::SceneObject& Find(const std::string& path) {
    engine::SceneObject* o = nullptr;
    std::string rest = path;
    for (size_t at; !rest.empty(); rest = at == std::string::npos ? "" : rest.substr(at + 1)) {
      at = rest.find('/');
      const std::string part = rest.substr(0, at);
      engine::SceneObject* next = nullptr;
      if (!o) {
        for (auto* r : world().RootObjects())
          if (r->name() == part) next = r;
      } else {
        for (auto* c : o->transform().children())
          if (c->gameObject().name() == part) next = &c->gameObject();
      }
      if (!next) throw std::runtime_error("no object " + path);
      o = next;
    }
    return *o;
  }
  // This is the object's own flag: a tile can count as shown while the shop around it is closed.
  bool Shown(const std::string& path) { return Find(path).activeSelf(); }
  std::string TextOf(const std::string& path) { return Find(path).GetComponent<engine::Text>()->text(); }

  engine::Color BallColor() {
    return world().FindByName("PlayerBall")->GetComponent<engine::MeshRenderer>()->materials.at(0)->color;
  }
  engine::Gradient Trail() { return world().FindByName("PlayerBall")->GetComponent<engine::TrailRenderer>()->colorGradient; }
  engine::Color ShirtColor() {
    return Find("Player/Body/Hips/Spine/Torso").GetComponent<engine::MeshRenderer>()->materials.at(1)->color;
  }
  // Both upper arms' colours must equal the shirt's for the sleeves to match it.
  bool SleevesAre(const engine::Color& shirt) {
    for (const char* side : {"L", "R"}) {
      auto* r = Find(std::string("Player/Body/Hips/Spine/UpperArm") + side + "/UpperArmMesh").GetComponent<engine::MeshRenderer>();
      if (r->materials.at(0)->color != shirt) return false;
    }
    return true;
  }
  // The label counts towards a new balance over many frames, so step before comparing it with
  // gm().playerCoins.
  std::string Coins() { return Zandrel::UIManager::Instance()->playerCurrCoinsText->text(); }

 private:
  // Declared before app_, so it is made first and destroyed last, and covers the app's whole life.
  engine::LogCapture log_;
  std::unique_ptr<engine::App> app_;
};

inline const std::string kShop = "Canvas/Shop";
inline const std::string kHead = "Player/Body/Hips/Spine/Head";
// The one insufficient-coins panel, the interface's, drawn above the shop.
inline const std::string kPanel = "Canvas/InsufficientCoinsPanel";

}  // namespace store_testing
