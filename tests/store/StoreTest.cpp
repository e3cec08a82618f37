// Both stores in the real game scene: ownership on a fresh install, paging,
// purchases at the exact price, closing on an unowned item, the grid's tile
// family, add-ons across a restart, and the price labels after a purchase.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "tests/store/StoreGame.h"
#include "tests/support/TempDir.h"

using namespace store_testing;
using engine::Material;

namespace {

engine::Color Asset(const std::string& name) { return Material::Find(name)->color; }

struct StoreTest : ::testing::Test {
  testing_support::TempDir dir;
};

TEST_F(StoreTest, FreshInstallOwnsTheFirstItemsAndShowsThemInPlay) {
  StoreGame g(dir.path());
  auto& c = g.carousel();
  EXPECT_TRUE(c.ballOwned(0));
  EXPECT_TRUE(c.characterOwned(0));
  for (int i = 1; i < 6; ++i) EXPECT_FALSE(c.ballOwned(i)) << i;
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(c.characterOwned(i)) << i;
  // In play: the first look, no add-on, ball skin 0 with its trail, shirt 0.
  EXPECT_TRUE(g.Shown(kHead + "/Looks/Rookie"));
  for (const char* look : {"Ace", "Brute", "Ninja"}) EXPECT_FALSE(g.Shown(kHead + "/Looks/" + look)) << look;
  for (const char* a : {"Cap", "Headband", "Crown", "Halo", "Horns"}) EXPECT_FALSE(g.Shown(kHead + "/Addons/" + a));
  EXPECT_EQ(g.BallColor(), Asset("BallMaterials/BallSkin0"));
  EXPECT_EQ(g.ShirtColor(), Asset("ShirtMaterials/Shirt0"));
  // Owned items hide the price tag; the next ball shows its price.
  const std::string ballCard = kShop + "/Carousel/BallCard";
  EXPECT_FALSE(g.Shown(ballCard + "/PriceTag"));
  c.OnNextBall();
  EXPECT_TRUE(g.Shown(ballCard + "/PriceTag"));
  EXPECT_EQ(g.TextOf(ballCard + "/PriceTag/Price"), "150");
  // Grid: configured price 0 is owned; tab 0 and tile 0 of each grid selected.
  EXPECT_TRUE(g.Shown(kShop + "/Grids/Grid0/Ball0/UnlockedBall"));
  EXPECT_FALSE(g.Shown(kShop + "/Grids/Grid0/Ball0/LockedBall"));
  EXPECT_TRUE(g.Shown(kShop + "/Grids/Grid0/Ball1/LockedBall"));
  EXPECT_TRUE(g.Shown(kShop + "/Grids/Grid0/Ball0/Selected"));
  EXPECT_TRUE(g.Shown(kShop + "/Grids/Grid2/Addon0/Selected"));
  EXPECT_TRUE(g.Shown(kShop + "/Grids/Grid0"));
  EXPECT_FALSE(g.Shown(kShop + "/Grids/Grid1"));
  EXPECT_TRUE(g.Shown(kShop + "/Grids/Tab0/Selected"));
  EXPECT_EQ(g.prefs().GetInt("currOpenBall", -1), 0);
  EXPECT_EQ(g.prefs().GetInt("currOpencharacter", -1), 0);
}

TEST_F(StoreTest, PagingWrapsBothWaysMarksTheDotAndStoresNothing) {
  StoreGame g(dir.path());
  auto& c = g.carousel();
  auto dotOn = [&](const std::string& card, int i) {
    auto kids = g.Find(kShop + "/Carousel/" + card + "/Dots").transform().children();
    return kids.at(i)->children().front()->gameObject().activeSelf();
  };
  struct Case {
    const char* what;
    void (Zandrel::StoreManagerUpdated::*page)();
    int (Zandrel::StoreManagerUpdated::*open)() const;
    int expected;
    const char* card;
  };
  using S = Zandrel::StoreManagerUpdated;
  const Case cases[] = {
      {"back from ball 0", &S::OnPrevBall, &S::openBall, 5, "BallCard"},
      {"on from the last ball", &S::OnNextBall, &S::openBall, 0, "BallCard"},
      {"back from character 0", &S::OnPrevCharacter, &S::openCharacter, 3, "CharacterCard"},
      {"on from the last character", &S::OnNextCharacter, &S::openCharacter, 0, "CharacterCard"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    (c.*k.page)();
    EXPECT_EQ((c.*k.open)(), k.expected);
    const int dots = std::string(k.card) == "BallCard" ? 6 : 4;
    for (int i = 0; i < dots; ++i) EXPECT_EQ(dotOn(k.card, i), i == k.expected) << i;
  }
  c.OnPrevCharacter();  // a look the player does not own
  EXPECT_TRUE(g.Shown(kShop + "/Carousel/CharacterCard/Preview/Ninja"));
  EXPECT_FALSE(g.Shown(kShop + "/Carousel/CharacterCard/Preview/Rookie"));
  EXPECT_TRUE(g.Shown(kHead + "/Looks/Rookie"));  // paging puts nothing into play
  EXPECT_EQ(g.prefs().GetInt("currOpencharacter", -1), 0);
}

TEST_F(StoreTest, BuyingAtTheExactPriceLeavesZeroAndTheLabelCountsDown) {
  StoreGame g(dir.path(), {{"playerCoins", 150}});
  auto& c = g.carousel();
  c.OnNextBall();  // Cherry, 150
  c.OnBuyBall();
  EXPECT_TRUE(c.ballOwned(1));
  EXPECT_EQ(g.gm().playerCoins, 0);
  EXPECT_EQ(g.prefs().GetInt("playerCoins", -1), 0);
  EXPECT_EQ(g.prefs().GetInt("ballStatus_1", 0), 1);
  EXPECT_FALSE(g.Shown(kShop + "/Carousel/BallCard/PriceTag"));
  // The counter's 50 steps each wait 0.02 s and a whole frame: 1.67 s at 60 frames a second.
  g.StepRealSeconds(0.8);
  const int half = std::stoi(g.Coins());
  EXPECT_GT(half, 0);
  EXPECT_LT(half, 150);
  g.StepRealSeconds(0.9);
  EXPECT_EQ(g.Coins(), "0");
  // Bought is not in play until the store closes on it; then it is, and stored.
  EXPECT_EQ(g.BallColor(), Asset("BallMaterials/BallSkin0"));
  c.OnStoreClose();
  EXPECT_EQ(g.BallColor(), Material::Find("#ef4444")->color);
  EXPECT_EQ(g.prefs().GetInt("currOpenBall", -1), 1);
}

TEST_F(StoreTest, ClosingOnAnUnownedItemChangesNothingInPlay) {
  StoreGame g(dir.path(), {{"playerCoins", 10}});
  auto& c = g.carousel();
  c.OnNextBall();
  c.OnNextCharacter();
  c.OnBuyCharacter();  // 300 > 10: the panel, nothing bought
  EXPECT_TRUE(g.Shown(kPanel));
  EXPECT_FALSE(c.characterOwned(1));
  EXPECT_EQ(g.gm().playerCoins, 10);
  c.OnStoreClose();
  EXPECT_EQ(g.BallColor(), Asset("BallMaterials/BallSkin0"));
  EXPECT_TRUE(g.Shown(kHead + "/Looks/Rookie"));
  EXPECT_FALSE(g.Shown(kHead + "/Looks/Ace"));
  EXPECT_EQ(g.prefs().GetInt("currOpenBall", -1), 0);
  EXPECT_EQ(g.prefs().GetInt("currOpencharacter", -1), 0);
  g.StepRealSeconds(2.05);
  EXPECT_FALSE(g.Shown(kPanel));
}

TEST_F(StoreTest, GridTilesBuyOnceSelectAndApplyAtOnce) {
  struct Case {
    const char* family;
    void (Zandrel::StoreManager::*tap)(int);
    int item;
    int price;
    std::string tile, locked, unlocked, indexKey, priceKey;
  };
  using M = Zandrel::StoreManager;
  const std::string grids = kShop + "/Grids/";
  const Case cases[] = {
      {"ball skin", &M::BallSkinButton, 4, 300, grids + "Grid0/Ball", "LockedBall", "UnlockedBall", "currBallSkin",
       "ballPrices_"},
      {"shirt", &M::PlayerSkinButton, 2, 120, grids + "Grid1/Shirt", "LockedShirt", "UnlockedShirt",
       "currPlayerSkin", "playerSkinPrices_"},
      {"add-on", &M::AddonButton, 3, 250, grids + "Grid2/Addon", "LockedAddon", "UnlockedAddon", "currPlayerAddon",
       "playerAddonPrices_"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.family);
    testing_support::TempDir fresh;
    StoreGame g(fresh.path(), {{"playerCoins", k.price - 1}});
    const std::string tile = k.tile + std::to_string(k.item);
    // One coin short: the panel for 2 seconds; selection, item and balance unchanged.
    (g.grid().*k.tap)(k.item);
    EXPECT_TRUE(g.Shown(kPanel));
    EXPECT_FALSE(g.Shown(tile + "/Selected"));
    EXPECT_EQ(g.gm().playerCoins, k.price - 1);
    EXPECT_EQ(g.prefs().GetInt(k.indexKey, -1), -1);
    g.StepRealSeconds(2.05);
    EXPECT_FALSE(g.Shown(kPanel));

    // Exactly enough: bought, unlocked, selected, applied, stored.
    g.gm().playerCoins = k.price;
    (g.grid().*k.tap)(k.item);
    EXPECT_EQ(g.gm().playerCoins, 0);
    EXPECT_EQ(g.prefs().GetInt("playerCoins", -1), 0);
    EXPECT_TRUE(g.Shown(tile + "/" + k.unlocked));
    EXPECT_FALSE(g.Shown(tile + "/" + k.locked));
    EXPECT_TRUE(g.Shown(tile + "/Selected"));
    EXPECT_FALSE(g.Shown(k.tile + "0/Selected"));
    EXPECT_EQ(g.prefs().GetInt(k.indexKey, -1), k.item);
    EXPECT_EQ(g.prefs().GetInt(k.priceKey + std::to_string(k.item), -1), 0);
    // The label keeps the old price until the next run.
    EXPECT_EQ(g.TextOf(tile + "/PriceBar/CoinsText"), std::to_string(k.price));
    // A second tap on an owned item costs nothing.
    g.StepRealSeconds(1.1);
    g.gm().playerCoins = 5;
    (g.grid().*k.tap)(k.item);
    EXPECT_EQ(g.gm().playerCoins, 5);
    g.StepRealSeconds(1.1);
    EXPECT_EQ(g.Coins(), "5");
  }
}

TEST_F(StoreTest, GridItemsAreOnTheCourtAndStayOnAfterARestart) {
  {
    StoreGame g(dir.path(), {{"playerCoins", 2000}});
    const engine::Gradient trail0 = g.Trail();
    g.grid().BallSkinButton(5);
    EXPECT_EQ(g.BallColor(), Asset("BallMaterials/BallSkin5"));
    EXPECT_NE(g.BallColor(), Asset("BallMaterials/BallSkin0"));
    EXPECT_NE(g.Trail(), trail0);  // the skin brings its trail
    EXPECT_TRUE(g.SleevesAre(Asset("ShirtMaterials/Shirt0")));
    g.grid().PlayerSkinButton(3);
    EXPECT_EQ(g.ShirtColor(), Asset("ShirtMaterials/Shirt3"));
    EXPECT_TRUE(g.SleevesAre(Asset("ShirtMaterials/Shirt3"))) << "the sleeves kept the old shirt";
    g.grid().AddonButton(2);
    g.grid().AddonButton(3);
    EXPECT_TRUE(g.Shown(kHead + "/Addons/Crown"));
    EXPECT_FALSE(g.Shown(kHead + "/Addons/Headband"));
    g.grid().AddonButton(2);
  }
  StoreGame g(dir.path());
  EXPECT_EQ(g.gm().playerCoins, 2000 - 450 - 200 - 120 - 250);
  EXPECT_EQ(g.BallColor(), Asset("BallMaterials/BallSkin5"));
  EXPECT_EQ(g.ShirtColor(), Asset("ShirtMaterials/Shirt3"));
  EXPECT_TRUE(g.SleevesAre(Asset("ShirtMaterials/Shirt3")));
  EXPECT_TRUE(g.Shown(kHead + "/Addons/Headband"));
  EXPECT_EQ(g.TextOf(kShop + "/Grids/Grid0/Ball5/PriceBar/CoinsText"), "0");  // a new run writes the new price
  // After a restart with add-on 2 worn: add-on 3 replaces it, and 0 takes every one off.
  g.grid().AddonButton(3);
  EXPECT_FALSE(g.Shown(kHead + "/Addons/Headband"));
  EXPECT_TRUE(g.Shown(kHead + "/Addons/Crown"));
  g.grid().AddonButton(0);
  for (const char* a : {"Cap", "Headband", "Crown", "Halo", "Horns"}) EXPECT_FALSE(g.Shown(kHead + "/Addons/" + a));
}

}  // namespace
