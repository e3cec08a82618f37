// MultiKeyDictionary: reading by the first key creates; the two-key test does not.
#include <gtest/gtest.h>

#include <string>

#include "game/save/MultiKeyDictionary.h"

namespace {

using Dict = MultiKeyDictionary<std::string, int, float>;

TEST(MultiKeyDictionary, ReadingAnOuterKeyLeavesAnEmptyInnerDictionary) {
  Dict d;
  auto& inner = d["k"];
  EXPECT_TRUE(inner.empty());
  EXPECT_EQ(d.size(), 1u);
  EXPECT_TRUE(d.ContainsKey("k"));
  EXPECT_FALSE(d.ContainsKey("k", 1));  // read, but nothing put in it
  d["k"][1] = 2.5f;
  EXPECT_EQ(&d["k"], &inner);  // the same, owned inner dictionary
  EXPECT_TRUE(d.ContainsKey("k", 1));
  EXPECT_EQ(d["k"][1], 2.5f);
}

TEST(MultiKeyDictionary, TheTwoKeyTestOnANewKeyAddsNothing) {
  Dict d;
  d["a"][3] = 1.f;
  EXPECT_FALSE(d.ContainsKey("new", 3));
  EXPECT_FALSE(d.ContainsKey("new"));
  EXPECT_EQ(d.size(), 1u);
  EXPECT_FALSE(d.ContainsKey("a", 4));
}

TEST(MultiKeyDictionary, OtherOperationsAreTheOuterDictionarys) {
  Dict d;
  d["a"] = {{1, 1.f}, {2, 2.f}};  // writing through the indexer
  d.emplace("b", Dict::Inner{{3, 3.f}});
  EXPECT_FALSE(d.emplace("b", Dict::Inner{}).second);  // an existing key stays
  EXPECT_TRUE(d.ContainsKey("b", 3));
  size_t values = 0;
  for (auto& [key, inner] : d) values += inner.size();
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(d.erase("a"), 1u);
  EXPECT_FALSE(d.ContainsKey("a", 1));
}

}  // namespace
