// The facade for one selected player: the typed Set family, Get, player
// selection and the store's lifetime.
#include "prefsdb/Quenby.h"
#include "prefsdb/QuenbySetup.h"
#include "tests/prefsdb/PrefsDbTest.h"

namespace {

using namespace std::chrono;

// Checks a selected player's preferences through Quenby, from declaring a key to reading back what
// was stored. QuenbySetup declares the key's type first; a Quenby for a player then writes with
// the matching Set overload, and Get is compared with a PrefValue of the same C++ type. Later
// tests take away the player or the open store, while PeekOne and log_ look at rows and messages
// behind the facade.
class Facade : public PrefsDbTest {
 protected:
  void Declare(const std::string& key, const std::string& type) {
    QuenbySetup setup;
    // A failed assertion returns from this helper only; the calling test still runs on.
    ASSERT_TRUE(setup.AddPref(key, type));
  }
  // Drives the single, array and positioned overloads of one value type.
  template <class T>
  void CheckSetFamily(const char* type, T a, T b) {
    const std::string key = std::string("k_") + type;
    Declare(key, type);
    Quenby q("alice");
    ASSERT_TRUE(q.Set(key, a)) << type;
    EXPECT_EQ(q.Get(key), PrefValue(a)) << type;
    ASSERT_TRUE(q.Set(key, std::vector<T>{b, a})) << type;
    EXPECT_EQ(q.Get(key), PrefValue(std::vector<T>{b, a})) << type;
    // Positions count from zero: with a = -5 and b = 7 the array is {7, -5}, and writing 7 at 1
    // gives {7, 7}.
    ASSERT_TRUE(q.Set(key, b, 1)) << type;
    EXPECT_EQ(q.Get(key, 1), PrefValue(b)) << type;
    EXPECT_EQ(q.Get(key), PrefValue(std::vector<T>{b, b})) << type;
  }
};

TEST_F(Facade, EverySetOverloadStoresItsOwnType) {
  CheckSetFamily<std::string>("string", "a", "b");
  CheckSetFamily<std::int32_t>("int", -5, 7);
  CheckSetFamily<bool>("bool", true, false);
  CheckSetFamily<glm::vec2>("Vector2", {1, 2}, {3, 4});
  CheckSetFamily<glm::vec3>("Vector3", {1, 2, 3}, {4, 5, 6});
  CheckSetFamily<glm::vec4>("Vector4", {1, 2, 3, 4}, {5, 6, 7, 8});
  CheckSetFamily<float>("float", 0.5f, -1e-3f);
  CheckSetFamily<std::uint8_t>("byte", 1, 200);
  // 2^40 is past the 32-bit range; cut to 32 bits it would read back as 0.
  CheckSetFamily<std::int64_t>("long", std::int64_t{1} << 40, -3);
  CheckSetFamily<SceneObjectRef>("GameObject", {"A/B"}, {"C"});
  CheckSetFamily<PrefDateTime>("DateTime", sys_days{year{2020} / 1 / 2} + seconds{3},
                               sys_days{year{1999} / 12 / 31} + hours{23});
  CheckSetFamily<PrefColor>("Color", {1, 0, 0, 1}, {0, 0, 1, 0.5f});
  CheckSetFamily<glm::quat>("Quaternion", {1, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f});
  CheckSetFamily<PrefRect>("Rect", {0, 0, 10, 20}, {1, 2, 3, 4});
  CheckSetFamily<SpriteRef>("Sprite", {"Ui/a"}, {"Ui/b"});
  CheckSetFamily<EngineObjectRef>("Resource", {"Material", "m"}, {"Mesh", "n"});
}

TEST_F(Facade, ATextLiteralIsStoredAsTextNotAsABool) {
  Declare("name", "string");
  Quenby q("alice");
  // A literal turns into a bool by a built-in conversion, which C++ prefers to constructing a
  // std::string, so overloads for those two alone would store true here.
  EXPECT_TRUE(q.Set("name", "Zed"));
  EXPECT_EQ(q.Get("name"), PrefValue(std::string("Zed")));
  EXPECT_TRUE(q.Set("name", "Amy", 2));
  EXPECT_EQ(q.Get("name", 2), PrefValue(std::string("Amy")));
}

TEST_F(Facade, SingleArrayAndPositionReadsOfAnIntKey) {
  Declare("lives", "int");
  Quenby q("alice");
  ASSERT_TRUE(q.Set("lives", 3));
  ASSERT_TRUE(q.Set("lives", 4));
  EXPECT_EQ(q.Get("lives"), PrefValue(4));
  EXPECT_EQ(PeekOne("select count(*) from PlayerPrefValue"), "1");
  ASSERT_TRUE(q.Set("lives", std::vector<int>{7, 8, 9}));
  EXPECT_EQ(q.Get("lives"), PrefValue(std::vector<int>{7, 8, 9}));
  EXPECT_EQ(q.Get("lives", 1), PrefValue(8));
  EXPECT_TRUE(q.Get("missing").IsNone());
  EXPECT_TRUE(q.Get("lives", 9).IsNone());
  auto all = q.Get();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->at("lives"), PrefValue(std::vector<int>{7, 8, 9}));
  EXPECT_TRUE(q.HasKey("lives"));
  EXPECT_TRUE(q.DeleteKey("lives"));
  EXPECT_FALSE(q.HasKey("lives"));
}

TEST_F(Facade, SelectingPlayers) {
  Quenby byName("bob");
  EXPECT_EQ(byName.Name, "bob");
  EXPECT_EQ(byName.ID, 2);
  Quenby byId(2);
  EXPECT_EQ(byId.Name, "bob");
  Quenby missing(77);
  EXPECT_EQ(missing.ID, 77);
  // An id with no player behind it is kept as given and creates none: the count below is still 2.
  EXPECT_EQ(missing.Name, "UNKNOWN");
  Quenby none;
  EXPECT_EQ(none.ID, 0);
  EXPECT_FALSE(none.Name);
  EXPECT_EQ(none.GetPlayerCount(), 2);
  std::vector<quenby_player> players;
  EXPECT_EQ(none.GetAllPlayers(players), 2);
}

TEST_F(Facade, SetDefaultsWithoutAPlayerTouchesNothing) {
  Declare("lives", "int");
  Quenby q;
  std::vector<std::string> seen;
  q.Store()->Executor()->SetStatementObserver([&](std::string_view s) { seen.emplace_back(s); });
  EXPECT_FALSE(q.SetDefaults());
  EXPECT_TRUE(seen.empty());

  ASSERT_TRUE(Quenby(1).Set("lives", 3));
  // The only value written is player 1's 3, so the 3 read for newcomer below has to come from
  // there.
  q.GetPlayerByName("newcomer");
  EXPECT_TRUE(q.SetDefaults());
  EXPECT_EQ(q.Get("lives"), PrefValue(3));
}

TEST_F(Facade, SaveWithoutAStoreOnlyLogs) {
  Quenby q("alice");
  q.Close();
  // Drops what opening and closing logged, so the one line counted is Save's own.
  log_.Clear();
  q.Save();
  EXPECT_EQ(log_.Lines().size(), 1u);
  EXPECT_TRUE(log_.Contains("Database is not open"));
  EXPECT_EQ(q.Store(), nullptr);
}

TEST_F(Facade, OperationsRecreateAClosedStoreAndOpenDiscardsUnsavedWork) {
  Declare("lives", "int");
  Quenby q("alice");
  q.Close();
  EXPECT_TRUE(q.Set("lives", 1));  // a fresh store, opened at once
  EXPECT_EQ(q.Get("lives"), PrefValue(1));
  // With auto-save off a write stays pending: Open drops the 2 and the stored 1 is back, while the
  // 3 below survives because Save comes before Open.
  q.AutoSave(false);
  ASSERT_TRUE(q.Set("lives", 2));
  q.Open();
  EXPECT_EQ(q.Get("lives"), PrefValue(1));
  q.AutoSave(false);
  ASSERT_TRUE(q.Set("lives", 3));
  q.Save();
  q.Open();
  EXPECT_EQ(q.Get("lives"), PrefValue(3));
  EXPECT_TRUE(q.DeleteAllValues());
  // HasKey asks about the key, not its values, so it stays true until DeleteAll.
  EXPECT_TRUE(q.HasKey("lives"));
  EXPECT_TRUE(q.DeleteAll());
  EXPECT_FALSE(q.HasKey("lives"));
}

}  // namespace
