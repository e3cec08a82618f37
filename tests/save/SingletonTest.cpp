// Singleton: found on first read, kept while its object lives.
#include <gtest/gtest.h>

#include "game/save/Singleton.h"
#include "tests/support/TestWorld.h"

using testing_support::TestWorld;

namespace {

class Store : public MyUtilities::Singleton<Store> {
 public:
  int id = 0;
};

class Other : public engine::Component {};

TEST(Singleton, NoActiveComponentIsNoneAndTheNextReadSearchesAgain) {
  TestWorld tw;
  tw->CreateObject("other").AddComponent<Other>();
  auto& hidden = tw->CreateObject("hidden");
  hidden.AddComponent<Store>();
  hidden.SetActive(false);
  EXPECT_EQ(Store::Instance(), nullptr);
  EXPECT_EQ(Store::Instance(), nullptr);
  hidden.SetActive(true);
  EXPECT_EQ(Store::Instance(), hidden.GetComponent<Store>());
}

TEST(Singleton, KeepsTheFirstFoundUntilItsObjectIsDestroyed) {
  TestWorld tw;
  auto& a = tw->CreateObject("a");
  a.AddComponent<Store>().id = 1;
  auto& b = tw->CreateObject("b");
  b.AddComponent<Store>().id = 2;
  ASSERT_NE(Store::Instance(), nullptr);
  EXPECT_EQ(Store::Instance()->id, 1);

  // Stored means no new search: hiding it changes nothing, and the base
  // never removes the second one.
  a.SetActive(false);
  EXPECT_EQ(Store::Instance()->id, 1);
  a.SetActive(true);
  EXPECT_NE(b.GetComponent<Store>(), nullptr);

  // Marked for destruction already counts as gone, before the frame ends.
  tw->Destroy(a);
  EXPECT_EQ(Store::Instance()->id, 2);
  tw.Step();
  EXPECT_EQ(Store::Instance()->id, 2);

  tw->DestroyImmediate(b);
  EXPECT_EQ(Store::Instance(), nullptr);
}

TEST(Singleton, AStoredComponentFromAnEarlierWorldIsForgotten) {
  {
    TestWorld first;
    first->CreateObject("a").AddComponent<Store>().id = 7;
    EXPECT_EQ(Store::Instance()->id, 7);
  }
  EXPECT_EQ(Store::Instance(), nullptr);  // no world, nothing stored
  TestWorld second;
  second->CreateObject("b").AddComponent<Store>().id = 8;
  EXPECT_EQ(Store::Instance()->id, 8);
}

}  // namespace
