// Administration: declaring and removing preferences, adding and removing
// players, each answering true only when exactly one row was affected.
#include "prefsdb/QuenbySetup.h"
#include "tests/prefsdb/PrefsDbTest.h"

namespace {

class Setup : public PrefsDbTest {
 protected:
  // The base fixture is constructed first and sets the data folder, so this member already works
  // in the test's own folder. It is also destroyed before that folder.
  QuenbySetup setup_;
  // Valid only while the setup is open, since Store() returns null after Close().
  QuenbySQL& store() { return *setup_.Store(); }
  std::string Count(const std::string& table) const { return PeekOne("select count(*) from " + table); }
};

TEST_F(Setup, AddPrefInsertsOneRowEachTimeEvenForTheSameKey) {
  EXPECT_TRUE(setup_.AddPref("volume", "float"));
  // Query() gives the text of the statement last run, which pins the exact SQL.
  EXPECT_EQ(setup_.Query(), "Insert into Pref (Title,Type) values ('volume','float')");
  EXPECT_EQ(Peek("select Title, Type from Pref"), std::vector<std::string>{"volume|float"});
  EXPECT_TRUE(setup_.AddPref("volume", "float"));
  EXPECT_EQ(Count("Pref"), "2");
}

TEST_F(Setup, AddPrefRefusesATypeNameThatIsNotOneOfTheSixteen) {
  for (const char* bad : {"double", "Float", "vector2", "", "int "}) {
    log_.Clear();
    EXPECT_FALSE(setup_.AddPref("k", bad)) << bad;
    // A single line shows that the type check itself refused: a statement rejected by the database
    // would log two. Names are matched exactly, so "Float" and "int " with its space fail.
    EXPECT_EQ(log_.Lines().size(), 1u);
    EXPECT_TRUE(log_.Contains(std::string("Invalid Data Type ") + bad)) << bad;
  }
  EXPECT_EQ(Count("Pref"), "0");
}

TEST_F(Setup, RenamesAnswerTrueOnlyForExactlyOneMatch) {
  setup_.AddPref("a", "int");
  EXPECT_TRUE(setup_.RenamePref("a", "b"));
  EXPECT_EQ(setup_.Query(), "Update Pref set Title='b' where Title='a'");
  EXPECT_FALSE(setup_.RenamePref("a", "c"));
  EXPECT_TRUE(log_.Contains("0 rows affected"));
  setup_.AddPref("b", "int");
  EXPECT_FALSE(setup_.RenamePref("b", "d"));  // two matched: both renamed, answer false
  EXPECT_EQ(Peek("select Title from Pref order by ID"), (std::vector<std::string>{"d", "d"}));

  EXPECT_TRUE(setup_.AddPlayer("x"));
  EXPECT_TRUE(setup_.RenamePlayer("x", "y's"));
  // Player 2, because the Default row holds ID 1.
  EXPECT_EQ(store().GetPlayerByID(2), "y`s");
  EXPECT_FALSE(setup_.RenamePlayer("nobody", "z"));
}

TEST_F(Setup, AddPlayerRefusesANameHeldOnceButNotOneHeldTwice) {
  EXPECT_TRUE(setup_.AddPlayer("alice"));
  EXPECT_FALSE(setup_.AddPlayer("alice"));
  EXPECT_TRUE(log_.Contains("Duplicate player alice"));
  // Inserted with raw SQL because AddPlayer would refuse the second twin. Its check looks for
  // exactly one holder, so with two the insert goes ahead and makes a third.
  ASSERT_TRUE(store().SQL("Insert into Player (Title) values ('twin')").Succeeded());
  ASSERT_TRUE(store().SQL("Insert into Player (Title) values ('twin')").Succeeded());
  EXPECT_TRUE(setup_.AddPlayer("twin"));
  EXPECT_EQ(PeekOne("select count(*) from Player where Title='twin'"), "3");
}

TEST_F(Setup, DeletingAPreferenceThreePlayersHoldRemovesTheirValuesAndItself) {
  setup_.AddPref("scores", "int");
  setup_.AddPref("keep", "int");
  for (const char* name : {"a", "b", "c"}) {
    int id = store().GetPlayerByName(name);
    // Three players with three scores and one other value each give twelve value rows and six
    // associations. After the deletion three of each must be left, all belonging to "keep".
    ASSERT_TRUE(store().PlayerSet(id, "scores", std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(store().PlayerSet(id, "keep", 7));
  }
  EXPECT_TRUE(setup_.DeletePref("scores"));
  EXPECT_EQ(Peek("select Title from Pref"), std::vector<std::string>{"keep"});
  EXPECT_EQ(Count("PlayerPref"), "3");
  EXPECT_EQ(Peek("select distinct IntVal from PlayerPrefValue"), std::vector<std::string>{"7"});
  EXPECT_FALSE(setup_.DeletePref("scores"));  // gone
  // The overload taking an ID also answers false when there is no such row.
  EXPECT_FALSE(setup_.DeletePref(99));
}

TEST_F(Setup, DeletePrefByKeyNeedsExactlyOneMatch) {
  setup_.AddPref("twice", "int");
  setup_.AddPref("twice", "int");
  EXPECT_FALSE(setup_.DeletePref("twice"));
  // The lookup by key found two rows, so there is no single one to delete and both stay.
  EXPECT_TRUE(log_.Contains("2 rows returned"));
  EXPECT_EQ(Count("Pref"), "2");
}

TEST_F(Setup, DeletePrefLeavesAutomaticSavingOnAndSavesWhatWaited) {
  setup_.AddPref("a", "int");
  setup_.AddPref("b", "int");
  int p = store().GetPlayerByName("p");
  // From here on writes wait in an open transaction, which is why the count through the separate
  // connection stays 0.
  store().AutoSave(false);
  ASSERT_TRUE(store().PlayerSet(p, "b", 5));  // pending
  EXPECT_EQ(Count("PlayerPrefValue"), "0");
  // The deletion commits the open transaction together with its own work, so the unrelated value 5
  // is saved too. A caller that had switched automatic saving off must switch it off again
  // afterwards.
  EXPECT_TRUE(setup_.DeletePref("a"));
  EXPECT_TRUE(store().AutoSaving());
  EXPECT_TRUE(store().Executor()->AutoCommit());
  EXPECT_EQ(Count("PlayerPrefValue"), "1");
  EXPECT_EQ(Count("Pref"), "1");
}

TEST_F(Setup, DeletePlayerRemovesValuesAndAssociationsBeforeThePlayerRow) {
  setup_.AddPref("a", "int");
  int p = store().GetPlayerByName("p");
  int other = store().GetPlayerByName("other");
  ASSERT_TRUE(store().PlayerSet(p, "a", std::vector<int>{1, 2}));
  ASSERT_TRUE(store().PlayerSet(other, "a", 3));
  std::vector<std::string> seen;
  // Set after the data is in place so that only the deletion is recorded. The filter drops the
  // lookups and transaction control that also reach the observer.
  store().Executor()->SetStatementObserver([&](std::string_view s) {
    if (s.starts_with("Delete")) seen.emplace_back(s);
  });
  EXPECT_TRUE(setup_.DeletePlayer("p"));
  // Value rows refer to their association by ID, so they have to go while the association can
  // still be found, and the player row goes last. Default is player 1, so "p" is 2 and "other" 3,
  // and the first association, ID 1, belongs to "p".
  EXPECT_EQ(seen, (std::vector<std::string>{"Delete from PlayerPrefValue where PlayerPrefID=1",
                                            "Delete from PlayerPref where PlayerID=2",
                                            "Delete from Player where ID=2"}));
  EXPECT_EQ(Peek("select ID from Player order by ID"), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(Peek("select PlayerID from PlayerPref"), std::vector<std::string>{"3"});
  EXPECT_EQ(Peek("select IntVal from PlayerPrefValue"), std::vector<std::string>{"3"});
  EXPECT_FALSE(setup_.DeletePlayer("p"));
  EXPECT_FALSE(setup_.DeletePlayer(42));
}

TEST_F(Setup, ARejectedStatementIsLoggedTwiceAndAnswersFalse) {
  // Removing the table makes the next insert fail inside SQLite, past the setup's own checks.
  ASSERT_TRUE(store().SQL("Drop table Pref").Succeeded());
  log_.Clear();
  EXPECT_FALSE(setup_.AddPref("k", "int"));
  ASSERT_EQ(log_.Lines().size(), 2u);
  EXPECT_EQ(log_.Lines()[0].text, log_.Lines()[1].text);
  EXPECT_NE(log_.Lines()[0].text.find("no such table"), std::string::npos);
}

TEST_F(Setup, OperationsAfterCloseReopenTheDatabase) {
  setup_.Close();
  EXPECT_EQ(setup_.Store(), nullptr);
  // Close() dropped the store, so this call has to open a new one on the same file before it can
  // insert.
  EXPECT_TRUE(setup_.AddPlayer("late"));
  EXPECT_EQ(PeekOne("select count(*) from Player where Title='late'"), "1");
}

}  // namespace
