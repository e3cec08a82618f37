// Copies of the game's own objects, levels and component types: the direct
// copy equals the copy through the written form, field for field.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldIO.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/platform/App.h"
#include "game/Bootstrap.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;

class NameLister final : public FieldVisitor {
 public:
  std::vector<std::string> names;

 protected:
  void Visit(const char* name, FieldAccess&) override { names.push_back(name); }
};

// The first line where two written forms part, with the lines before it.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, r, before;
  while (true) {
    const bool more = static_cast<bool>(std::getline(x, l)), moreToo = static_cast<bool>(std::getline(y, r));
    if (!more && !moreToo) return {};
    if (l != r || more != moreToo) return before + "\n  direct:  " + l + "\n  written: " + r;
    before = before.substr(before.size() > 400 ? before.size() - 400 : 0) + "\n" + l;
  }
}

struct GameCopies : ::testing::Test {
  testing_support::TempDir dir;
  std::unique_ptr<App> app;
  SceneObject* holder = nullptr;  // inactive: copies under it do not wake
  std::set<std::string> typesSeen;

  void SetUp() override {
    Log::SetConsoleEnabled(false);
    Paths::SetDataDir(dir.path());
    app = std::make_unique<App>(AppOptions{.headless = true});
    Zandrel::Bootstrap(world(), {.headless = true, .seed = 7});
    world().LoadSceneNow("game");
    holder = &world().CreateObject("Holder");
    holder->SetActive(false);
  }
  World& world() { return app->world(); }

  // Written forms equal to the bit; references outside the copies name the same targets.
  void ExpectSameCopy(const SceneObject& original) {
    SceneLoader loader(world());
    SceneObject& direct = loader.Copy(original, &holder->transform());
    Note(direct);
    ExpectSameTree(direct, loader.CopyThroughJson(original, &holder->transform()), original.Path());
  }
  // `separateBuilds`: each read a colour material of its own, named by the order made.
  void ExpectSameTree(SceneObject& direct, SceneObject& written, const std::string& what, bool separateBuilds = false) {
    std::vector<RefBase> directRefs, writtenRefs;
    std::string a = SceneLoader::Serialize(direct, directRefs).dump(1);
    std::string b = SceneLoader::Serialize(written, writtenRefs).dump(1);
    if (separateBuilds) {
      const std::regex made("\"runtime:[0-9]+\"");
      a = std::regex_replace(a, made, "\"runtime\"");
      b = std::regex_replace(b, made, "\"runtime\"");
    }
    EXPECT_EQ(FirstDifference(a, b), "") << what;
    EXPECT_EQ(directRefs.size(), writtenRefs.size()) << what;
    for (size_t i = 0; i < std::min(directRefs.size(), writtenRefs.size()); ++i)
      EXPECT_EQ(directRefs[i].GetObject(), writtenRefs[i].GetObject()) << what << " reference " << i;
    world().DestroyImmediate(direct);
    world().DestroyImmediate(written);
  }
  void Note(const SceneObject& o) {
    for (auto& c : o.components()) typesSeen.insert(c->TypeName());
    for (Transform* child : o.transform().children()) Note(child->gameObject());
  }
};

TEST_F(GameCopies, SceneLevelsAndEveryTypeCopyAsThroughTheirWrittenForm) {
  for (SceneObject* root : world().RootObjects())
    if (root != holder) ExpectSameCopy(*root);
  const auto levels = Resources::LoadAll("Levels");
  ASSERT_FALSE(levels.empty());
  SceneLoader loader(world());
  for (auto& t : levels) {
    ExpectSameCopy(world().Instantiate(*t, &holder->transform()));
    // Placed again, a level follows the build of its first copy: the same as built from its JSON.
    ExpectSameTree(loader.Instantiate(*t, &holder->transform()), loader.InstantiateThroughJson(*t, &holder->transform()),
                   t->source.string(), true);
  }
  EXPECT_GT(typesSeen.size(), 20u) << "the scene and the levels hold most types";

  // The rest with their defaults; and no type names a field twice (written
  // out, the second would overwrite the first).
  std::vector<const ComponentType*> types;
  ComponentRegistry::Global().ForEach([&](const ComponentType& t) { types.push_back(&t); });
  for (const ComponentType* t : types) {
    SceneObject& o = world().CreateObject(t->name, &holder->transform());
    Component& c = o.AddComponent(t->create());
    NameLister names;
    c.Fields(names);
    std::set<std::string> unique(names.names.begin(), names.names.end());
    EXPECT_EQ(unique.size(), names.names.size()) << t->name << " declares a field name twice";
    if (!typesSeen.count(t->name)) ExpectSameCopy(o);
  }
}

}  // namespace
