// Keys, names and text a caller passes can never change what a statement
// does: each stays one value, however it is built.
#include "prefsdb/QuenbySetup.h"
#include "tests/prefsdb/PrefsDbTest.h"

namespace {

// Expected values go through this first because stored text comes back with each apostrophe turned
// into a backtick. The first text below, x' OR '1'='1, reads back as x` OR `1`=`1.
std::string Backticked(std::string s) {
  for (char& c : s)
    if (c == '\'') c = '`';
  return s;
}

// Entries must stay distinct even after Backticked, since the tests count one row or map entry per
// text. Their order matters too: one test uses index 4 for the short "nul". The explicit length 8
// keeps the NUL and the four letters after it inside the string.
const std::vector<std::string>& HostileTexts() {
  static const std::vector<std::string> texts = {
      "x' OR '1'='1",
      "'); DROP TABLE Player; --",
      "\"; DELETE FROM Pref; --",
      std::string("nul\0byte", 8),
      "nul",  // what the NUL text would become if it were cut short
      "back\\slash\\'",
      "{0}{1}{2}",
      "SELECT",
      "Title",
      "%_*?",
      "line\nbreak\ttab",
      "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87",
      "\xff\xfe",
      "' || (SELECT Title FROM Player) || '",
      std::string(100000, 'q'),
      "",
  };
  return texts;
}

class HostileInput : public PrefsDbTest {
 protected:
  // Sorted names of all schema objects in one string, so a table dropped or created by a text
  // shows up as a plain string difference.
  std::string Schema() const {
    return PeekOne("select group_concat(name, ',') from (select name from sqlite_schema order by name)");
  }
};

TEST_F(HostileInput, HostileKeysAreEachOneKeyWithItsOwnValue) {
  QuenbySetup setup;
  QuenbySQL& store = *setup.Store();
  // Taken after the setup exists, because Peek opens the file read-only and cannot create it.
  const std::string schema = Schema();
  const auto& keys = HostileTexts();
  for (const auto& key : keys) ASSERT_TRUE(setup.AddPref(key, "int")) << key.substr(0, 40);
  int p = store.GetPlayerByName("p");
  // The value is the key's own index, so two keys mixed up show as a wrong number. Messages cut
  // the key to 40 characters because one of them is 100000 long.
  for (std::size_t i = 0; i < keys.size(); ++i)
    ASSERT_TRUE(store.PlayerSet(p, keys[i], static_cast<int>(i))) << keys[i].substr(0, 40);

  for (std::size_t i = 0; i < keys.size(); ++i) {
    PrefValue v;
    ASSERT_TRUE(store.PlayerGet(p, keys[i], v)) << keys[i].substr(0, 40);
    EXPECT_EQ(v, PrefValue(static_cast<int>(i))) << keys[i].substr(0, 40);
    EXPECT_TRUE(store.PlayerHasKey(p, keys[i]));
  }
  std::map<std::string, PrefValue> all;
  ASSERT_TRUE(store.PlayerGet(p, all));
  // Equal sizes prove that no two keys fell together, and at() below throws if one came back under
  // another spelling.
  ASSERT_EQ(all.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(all.at(Backticked(keys[i])), PrefValue(static_cast<int>(i)));

  // "x" is what the first text would leave if its apostrophe ended the literal, and the four
  // characters with the NUL are a mere prefix of the eight-character key.
  EXPECT_FALSE(store.PlayerHasKey(p, "x"));
  EXPECT_FALSE(store.PlayerHasKey(p, std::string("nul\0", 4)));
  EXPECT_EQ(PeekOne("select count(*) from Pref"), std::to_string(keys.size()));
  // The Default row that comes with a new file, plus "p".
  EXPECT_EQ(PeekOne("select count(*) from Player"), "2");
  EXPECT_EQ(Schema(), schema);

  // Deleting one hostile key removes that key only.
  ASSERT_TRUE(store.PlayerDeleteKey(p, "x' OR '1'='1"));
  EXPECT_EQ(PeekOne("select count(*) from PlayerPref"), std::to_string(keys.size() - 1));
  ASSERT_TRUE(setup.DeletePref("'); DROP TABLE Player; --"));
  EXPECT_EQ(PeekOne("select count(*) from Pref"), std::to_string(keys.size() - 1));
  EXPECT_EQ(Schema(), schema);
}

TEST_F(HostileInput, HostileNamesAreEachOnePlayer) {
  QuenbySetup setup;
  QuenbySQL& store = *setup.Store();
  const std::string schema = Schema();
  std::vector<int> ids;
  // An unknown name gets a new player here. The loop below asks again with the apostrophes still
  // in place and must reach the same row, although it is stored with backticks.
  for (const auto& name : HostileTexts()) ids.push_back(store.GetPlayerByName(name));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(store.GetPlayerByName(HostileTexts()[i]), ids[i]);
    EXPECT_EQ(store.GetPlayerByID(ids[i]), Backticked(HostileTexts()[i]));
  }
  // One more than the names, for the Default player.
  EXPECT_EQ(store.GetPlayerCount(), static_cast<int>(ids.size()) + 1);

  // Were the name taken as a condition, '1'='1' would match all rows, so the count of one below is
  // the real check.
  EXPECT_TRUE(setup.RenamePlayer("x' OR '1'='1", "renamed"));
  EXPECT_EQ(PeekOne("select count(*) from Player where Title='renamed'"), "1");
  EXPECT_TRUE(setup.DeletePlayer(std::string("nul\0byte", 8)));
  EXPECT_EQ(store.GetPlayerCount(), static_cast<int>(ids.size()));
  EXPECT_EQ(store.GetPlayerByID(ids[4]), "nul");  // the short name survives
  EXPECT_EQ(Schema(), schema);
}

TEST_F(HostileInput, HostileTextValuesComeBackAsGiven) {
  QuenbySetup setup;
  ASSERT_TRUE(setup.AddPref("note", "string"));
  QuenbySQL& store = *setup.Store();
  int p = store.GetPlayerByName("p");
  // All texts go through the same key, so a write that did nothing would leave the previous text
  // to be read back.
  for (const auto& text : HostileTexts()) {
    ASSERT_TRUE(store.PlayerSet(p, "note", text)) << text.substr(0, 40);
    PrefValue v;
    ASSERT_TRUE(store.PlayerGet(p, "note", v));
    EXPECT_EQ(v, PrefValue(Backticked(text))) << text.substr(0, 40);
  }
  // The whole list becomes one array value, which must keep its order and its empty element.
  ASSERT_TRUE(store.PlayerSet(p, "note", HostileTexts()));
  PrefValue all;
  ASSERT_TRUE(store.PlayerGet(p, "note", all));
  ASSERT_TRUE(all.AsArray());
  ASSERT_EQ(all.AsArray()->size(), HostileTexts().size());
  for (std::size_t i = 0; i < HostileTexts().size(); ++i)
    EXPECT_EQ((*all.AsArray())[i], PrefValue(Backticked(HostileTexts()[i])));
  EXPECT_EQ(PeekOne("select count(*) from Player"), "2");
}

TEST_F(HostileInput, RawStatementsRunOneAtATime) {
  QuenbySQL store;
  const std::string schema = Schema();
  EXPECT_FALSE(store.SQL("Select 1; Drop table Player").Succeeded());
  EXPECT_TRUE(log_.Contains("Only one statement may be run at a time"));
  EXPECT_EQ(Schema(), schema);
}

}  // namespace
