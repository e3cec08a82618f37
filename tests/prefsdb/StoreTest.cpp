// The store: single values, arrays and positions, refusals, players,
// copies, deletes, the auto-save switch and the exact statement texts.
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "prefsdb/QuenbySQL.h"
#include "tests/prefsdb/PrefsDbTest.h"

namespace {

using Values = std::vector<std::string>;

// The store sits in a unique_ptr so that a test can destroy it and open a new one on the same
// data. Raw checks go through Peek and PeekOne of the base class. These do not see what the store
// has written but not yet committed, and the auto-save test depends on that.
class Store : public PrefsDbTest {
 protected:
  // The base class is constructed before store_ and destroyed after it, so whatever PrefsDbTest
  // sets up is in place for as long as this first store is open.
  Store() : store_(std::make_unique<QuenbySQL>()) {}
  // Adds the Pref row that a key needs before a player can have a value for it. The texts are
  // pasted into the statement as they are, so key and type must not contain a single quote. A
  // failing ASSERT leaves this helper but not the calling test.
  void Declare(const std::string& key, const std::string& type) {
    ASSERT_TRUE(store_->SQL("Insert into Pref (Title,Type) values ('" + key + "','" + type + "')")
                    .Succeeded());
  }
  // Seq and IntVal of the player's rows for one key, in Seq order.
  Values IntRows(int player, const std::string& key) const {
    // Value rows have no player or key of their own, so the query goes from PlayerPrefValue
    // through PlayerPref to Pref. Each result joins the two columns with a bar: value 3 at
    // position 0 comes back as "0|3".
    return Peek("select Seq, IntVal from PlayerPrefValue v, PlayerPref a, Pref p "
                "where v.PlayerPrefID=a.ID and a.PrefID=p.ID and a.PlayerID=" +
                std::to_string(player) + " and p.Title='" + key + "' order by Seq");
  }
  // The count comes back as text, so callers compare it with "1" and not with 1.
  std::string Count(const std::string& table) const { return PeekOne("select count(*) from " + table); }
  PrefValue Read(int player, const std::string& key) {
    // The starting text makes a read that reports success without filling v show up as a mismatch.
    // The check below is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    PrefValue v = PrefValue("unset");
    EXPECT_TRUE(store_->PlayerGet(player, key, v)) << key;
    return v;
  }
  std::unique_ptr<QuenbySQL> store_;
};

TEST_F(Store, ASingleValueIsReplacedInPlaceAndReadsBackSingle) {
  Declare("lives", "int");
  int alice = store_->GetPlayerByName("alice");
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 3));
  EXPECT_EQ(IntRows(alice, "lives"), Values{"0|3"});
  // The second write has to take over position 0. If it added a row, the next check would see two
  // entries instead of "0|5".
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 5));
  EXPECT_EQ(IntRows(alice, "lives"), Values{"0|5"});
  // Both writes share one PlayerPref row; only the value row under it was replaced.
  EXPECT_EQ(Count("PlayerPref"), "1");
  // One stored row reads back as a plain 5, not as an array with one element.
  EXPECT_EQ(Read(alice, "lives"), PrefValue(5));
}

TEST_F(Store, ArraysKeepTheirOrderAndAShorterOneDropsTheOldPositions) {
  Declare("scores", "int");
  int alice = store_->GetPlayerByName("alice");
  ASSERT_TRUE(store_->PlayerSet(alice, "scores", std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(IntRows(alice, "scores"), (Values{"0|4", "1|5", "2|6", "3|7"}));
  // Writing an array replaces the whole set of rows. If positions were only overwritten one by
  // one, the old 6 and 7 would survive at 2 and 3.
  ASSERT_TRUE(store_->PlayerSet(alice, "scores", std::vector<int>{9, 8}));
  EXPECT_EQ(IntRows(alice, "scores"), (Values{"0|9", "1|8"}));
  EXPECT_EQ(Read(alice, "scores"), PrefValue(std::vector<int>{9, 8}));
  PrefValue second;
  // Positions count from 0, so position 1 of {9, 8} is the 8.
  ASSERT_TRUE(store_->PlayerGet(alice, "scores", 1, second));
  EXPECT_EQ(second, PrefValue(8));
  // Starts with a value so that the IsNone check below proves that a failed read clears its output
  // and does not leave the old content there.
  PrefValue missing = 1;
  EXPECT_FALSE(store_->PlayerGet(alice, "scores", 2, missing));
  EXPECT_TRUE(missing.IsNone());
}

TEST_F(Store, AnEmptyArrayLeavesThePresentKeyWithNoValue) {
  Declare("scores", "int");
  int alice = store_->GetPlayerByName("alice");
  ASSERT_TRUE(store_->PlayerSet(alice, "scores", std::vector<int>{1, 2}));
  // An empty array deletes the two value rows and writes none, but the PlayerPref row stays. That
  // is why the key still exists below while the value count is 0.
  ASSERT_TRUE(store_->PlayerSetArray(alice, "scores", PrefValue::Array{}));
  EXPECT_EQ(Count("PlayerPrefValue"), "0");
  EXPECT_TRUE(store_->PlayerHasKey(alice, "scores"));
  PrefValue v;
  // The two read forms differ for a key without values: the single read returns false, while the
  // read of all keys succeeds and lists the key with an empty PrefValue.
  EXPECT_FALSE(store_->PlayerGet(alice, "scores", v));
  std::map<std::string, PrefValue> all;
  ASSERT_TRUE(store_->PlayerGet(alice, all));
  EXPECT_EQ(all, (std::map<std::string, PrefValue>{{"scores", PrefValue()}}));
  EXPECT_FALSE(store_->PlayerSetArray(alice, "scores", 5));  // not an array
}

TEST_F(Store, APositionedWritePastTheEndAddsARowReadInSeqOrder) {
  Declare("scores", "int");
  int alice = store_->GetPlayerByName("alice");
  ASSERT_TRUE(store_->PlayerSet(alice, "scores", std::vector<int>{1, 2, 3}));
  // The value comes first and the position second: this stores 7 at position 5. Positions 3 and 4
  // are not filled in.
  ASSERT_TRUE(store_->PlayerSet(alice, "scores", 7, 5));
  EXPECT_EQ(IntRows(alice, "scores"), (Values{"0|1", "1|2", "2|3", "5|7"}));
  // A full read lists the rows in Seq order and closes gaps, so the 7 stored at Seq 5 is element 3
  // of the array. An index into the array is therefore not always a valid position for a
  // positioned read or write.
  EXPECT_EQ(Read(alice, "scores"), PrefValue(std::vector<int>{1, 2, 3, 7}));
  ASSERT_TRUE(store_->PlayerSet(alice, "scores", -4, 1));  // replaces position 1 only
  EXPECT_EQ(Read(alice, "scores"), PrefValue(std::vector<int>{1, -4, 3, 7}));
}

TEST_F(Store, NoneAtAPositionRemovesThatValueAndKeepsTheKey) {
  Declare("lives", "int");
  Declare("scores", "int");
  int alice = store_->GetPlayerByName("alice");
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 3));
  ASSERT_TRUE(store_->PlayerSet(alice, "scores", std::vector<int>{1, 2}));
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", PrefValue(), 0));
  // Without a position, an empty PrefValue clears position 0 and not the whole array: of {1, 2}
  // the 2 remains at Seq 1.
  ASSERT_TRUE(store_->PlayerSet(alice, "scores", PrefValue()));  // position 0
  std::map<std::string, PrefValue> all;
  ASSERT_TRUE(store_->PlayerGet(alice, all));
  // The one row left of "scores" reads back as the single value 2, although it sits at Seq 1 and
  // was written as part of an array.
  EXPECT_EQ(all, (std::map<std::string, PrefValue>{{"lives", PrefValue()}, {"scores", PrefValue(2)}}));
  EXPECT_TRUE(store_->PlayerHasKey(alice, "lives"));
}

TEST_F(Store, AValueOfTheWrongTypeIsRefusedWithTwoLogLinesAndNothingChanges) {
  Declare("lives", "int");
  Declare("name", "string");
  int alice = store_->GetPlayerByName("alice");
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 3));
  struct Case {
    const char* what;
    std::string key;
    PrefValue value;
    int seq;  // -1: the unpositioned form
  };
  // Types must match exactly, with no conversion even where the value would fit: the 64-bit 3 is
  // refused for an int key. The mixed array starts with a valid 1, so its refusal must not leave
  // that first element stored. Alice has no value for "name" yet, so those cases also cover a
  // refusal on a key's first write.
  const Case cases[] = {
      {"float for int", "lives", 1.5f, -1},
      {"float for int at a position", "lives", 2.5f, 4},
      {"long for int", "lives", std::int64_t{3}, -1},
      {"text for int", "lives", "3", -1},
      {"bool for int", "lives", true, -1},
      {"array with a float", "lives", PrefValue::Array{1, 2.5f}, -1},
      {"array at a position", "lives", std::vector<int>{1}, 2},
      {"nested array", "lives", PrefValue::Array{PrefValue(PrefValue::Array{1})}, -1},
      {"int for string", "name", 7, -1},
      {"resource reference for string", "name", SqlResource{"t", "n", "p", 1}, -1},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the two log lines counted below belong to this write alone.
    log_.Clear();
    bool ok = c.seq < 0 ? store_->PlayerSet(alice, c.key, c.value)
                        : store_->PlayerSet(alice, c.key, c.value, c.seq);
    EXPECT_FALSE(ok) << c.what;
    ASSERT_EQ(log_.Lines().size(), 2u) << c.what;
    EXPECT_EQ(log_.Lines()[0].text, "Invalid Data Type found for Preference?");
    EXPECT_FALSE(log_.Lines()[1].text.empty());
    // Checked after the "name" cases too: a refusal on one key must leave the other key's value
    // alone.
    EXPECT_EQ(IntRows(alice, "lives"), Values{"0|3"}) << c.what;
    EXPECT_EQ(Count("PlayerPref"), "1") << c.what;  // no association for "name" left behind
    // A refused write must end its transaction and leave auto-commit on; otherwise the next case
    // would start inside the leftovers of this one.
    EXPECT_TRUE(store_->Executor()->AutoCommit());
    EXPECT_FALSE(store_->Executor()->InTransaction());
  }
}

TEST_F(Store, AMissingKeyIsReportedWithoutWritingOrLogging) {
  int alice = store_->GetPlayerByName("alice");
  PrefValue v;
  std::map<std::string, PrefValue> all;
  // The key must be declared in Pref first. Writing does not create it, neither for a single value
  // nor for an array.
  EXPECT_FALSE(store_->PlayerSet(alice, "nope", 1));
  EXPECT_FALSE(store_->PlayerSet(alice, "nope", std::vector<int>{1}));
  EXPECT_FALSE(store_->PlayerGet(alice, "nope", v));
  EXPECT_FALSE(store_->PlayerGet(alice, "nope", 0, v));
  EXPECT_FALSE(store_->PlayerGet(alice, all));  // nothing declared at all
  EXPECT_FALSE(store_->PlayerHasKey(alice, "nope"));
  EXPECT_FALSE(store_->PlayerDeleteKey(alice, "nope"));
  // Deleting the values of an unknown key counts as success, since there is nothing to remove,
  // while deleting the unknown key itself reports false.
  EXPECT_TRUE(store_->PlayerDeleteKeyValues(alice, "nope"));
  EXPECT_EQ(log_.Lines().size(), 0u);
  EXPECT_EQ(Count("PlayerPref"), "0");
  // The refused writes and deletes above must not leave a transaction open either.
  EXPECT_FALSE(store_->Executor()->InTransaction());
}

TEST_F(Store, AStoredTypeNameThatIsNotOneOfTheSixteenFailsReadsAndWrites) {
  Declare("lives", "Int");  // differs from "int" only in case
  int alice = store_->GetPlayerByName("alice");
  // The value itself would suit an int key; it is the declared type name that matches none of the
  // known ones.
  EXPECT_FALSE(store_->PlayerSet(alice, "lives", 3));
  EXPECT_TRUE(log_.Contains("Invalid Data Type found for Preference?"));
  PrefValue v;
  EXPECT_FALSE(store_->PlayerGet(alice, "lives", v));
  std::map<std::string, PrefValue> all;
  EXPECT_FALSE(store_->PlayerGet(alice, all));
  // The lookup is case-sensitive and throws for an unknown name instead of returning an empty
  // column. The exact spelling "Color" gives "ColVal".
  EXPECT_THROW(QuenbySQL::getColName("Int"), std::invalid_argument);
  EXPECT_THROW(QuenbySQL::getColName("STRING"), std::invalid_argument);
  EXPECT_EQ(QuenbySQL::getColName("Color"), "ColVal");
}

TEST_F(Store, PlayersAreCreatedOnceByNameAndQuotesBecomeBackticks) {
  int alice = store_->GetPlayerByName("alice");
  // ID 1 is taken by the holder of the defaults, so a newly created player gets a higher one.
  EXPECT_GT(alice, 1);
  EXPECT_EQ(store_->GetPlayerByName("alice"), alice);
  int obrien = store_->GetPlayerByName("O'Brien");
  EXPECT_NE(obrien, alice);
  EXPECT_EQ(PeekOne("select Title from Player where ID=" + std::to_string(obrien)), "O`Brien");
  // The lookup has to apply the same replacement as the insert. If it searched for the name with
  // the quote, it would miss the stored row and create a second player.
  EXPECT_EQ(store_->GetPlayerByName("O'Brien"), obrien);
  EXPECT_EQ(store_->GetPlayerByName("O`Brien"), obrien);  // the rule makes them one name
  EXPECT_EQ(store_->GetPlayerByID(obrien), "O`Brien");
  // An unknown ID gives the placeholder name and creates nobody; the count of 4 below would show
  // an extra player.
  EXPECT_EQ(store_->GetPlayerByID(999), "UNKNOWN");
  store_->GetPlayerByName("carol");
  // Player 1, the holder of defaults, exists from the start.
  EXPECT_EQ(store_->GetPlayerCount(), 4);
  std::vector<quenby_player> players;
  // The four are player 1, alice, O`Brien and carol, listed in the order they were created, so
  // index 2 is O`Brien.
  ASSERT_EQ(store_->GetAllPlayers(players), 4);
  EXPECT_EQ(players[0].ID(), 1);
  EXPECT_EQ(players[2].Title(), "O`Brien");
}

TEST_F(Store, CopyingDefaultsAddsAssociationsAndNeverOverwrites) {
  Declare("lives", "int");
  Declare("tags", "string");
  // Declared, but player 1 gets no value for it, so the copy must not give alice this key.
  Declare("unused", "float");
  ASSERT_TRUE(store_->PlayerSet(1, "lives", 3));
  ASSERT_TRUE(store_->PlayerSet(1, "tags", std::vector<std::string>{"a", "b"}));
  int alice = store_->GetPlayerByName("alice");
  int bob = store_->GetPlayerByName("bob");
  ASSERT_TRUE(store_->PlayerSet(bob, "lives", 9));

  ASSERT_TRUE(store_->SetPlayerDefaults(alice));
  EXPECT_EQ(Read(alice, "lives"), PrefValue(3));
  EXPECT_EQ(Read(alice, "tags"), PrefValue(std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(store_->PlayerHasKey(alice, "unused"));

  // The target comes first and the source second: player 1's values go to bob.
  ASSERT_TRUE(store_->CopyPlayerValues(bob, 1));
  EXPECT_EQ(Read(bob, "lives"), PrefValue(9));  // the first association still wins
  // The copy does not merge keys. Bob had one association for "lives" and gains two, for "lives"
  // and "tags", which makes 3. "lives" is now there twice, and reads take the older one with the
  // 9.
  EXPECT_EQ(PeekOne("select count(*) from PlayerPref where PlayerID=" + std::to_string(bob)), "3");
  EXPECT_EQ(Read(1, "lives"), PrefValue(3));  // the source is untouched
}

TEST_F(Store, CopyingWithNothingDeclaredReportsFalse) {
  // With no keys declared there is nothing to copy. That is reported as false but not logged as an
  // error.
  EXPECT_FALSE(store_->CopyPlayerValues(store_->GetPlayerByName("alice"), 1));
  EXPECT_EQ(log_.Lines().size(), 0u);
}

TEST_F(Store, DeletesRemoveExactlyTheirShareOfOnePlayer) {
  Declare("a", "int");
  Declare("b", "int");
  int p = store_->GetPlayerByName("p");
  int other = store_->GetPlayerByName("other");
  // Gives both players the same content: two keys, with two values under "a" and one under "b". In
  // the notation of rows() that is "2/3".
  auto fill = [&] {
    for (int who : {p, other}) {
      ASSERT_TRUE(store_->PlayerSet(who, "a", std::vector<int>{1, 2}));
      ASSERT_TRUE(store_->PlayerSet(who, "b", 3));
    }
  };
  // Returns "associations/values" for one player, so a single comparison shows whether a delete
  // removed keys, values or both.
  auto rows = [&](int who) {
    return PeekOne("select count(*) from PlayerPref where PlayerID=" + std::to_string(who)) + "/" +
           PeekOne("select count(*) from PlayerPrefValue v, PlayerPref a where v.PlayerPrefID=a.ID "
                   "and a.PlayerID=" + std::to_string(who));
  };
  fill();
  // Takes the two values of "a" and keeps its association: "2/3" becomes "2/1".
  ASSERT_TRUE(store_->PlayerDeleteKeyValues(p, "a"));
  EXPECT_EQ(rows(p), "2/1");
  // Takes the association of "b" together with its one value, which leaves the empty key "a":
  // "1/0".
  ASSERT_TRUE(store_->PlayerDeleteKey(p, "b"));
  EXPECT_EQ(rows(p), "1/0");
  EXPECT_FALSE(store_->PlayerHasKey(p, "b"));
  EXPECT_TRUE(store_->PlayerHasKey(p, "a"));
  // Brings p back to "2/3". The other player is written again as well, but replacing equal content
  // keeps that player at "2/3".
  fill();
  ASSERT_TRUE(store_->PlayerDeleteValues(p));
  EXPECT_EQ(rows(p), "2/0");
  ASSERT_TRUE(store_->PlayerDeleteAll(p));
  EXPECT_EQ(rows(p), "0/0");
  // The other player went through none of the deletes, so the full content must still be there at
  // the end.
  EXPECT_EQ(rows(other), "2/3");
}

TEST_F(Store, AutoSaveOffDefersChangesAndARollbackDiscardsThemAll) {
  Declare("lives", "int");
  int alice = store_->GetPlayerByName("alice");
  store_->AutoSave(false);
  EXPECT_FALSE(store_->Executor()->AutoCommit());
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 1));
  // The write succeeded inside the store but is not committed, so the raw check finds no row until
  // Save.
  EXPECT_EQ(IntRows(alice, "lives"), Values{});
  store_->Save();
  EXPECT_EQ(IntRows(alice, "lives"), Values{"0|1"});

  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 2));
  // A refusal rolls back the open transaction as a whole. With auto-save off, that transaction
  // also holds the earlier accepted writes, so the 2 is lost and the last saved 1 remains.
  EXPECT_FALSE(store_->PlayerSet(alice, "lives", 2.5f));  // rolls back the 2 as well
  // The rollback must not switch auto-save back on.
  EXPECT_FALSE(store_->Executor()->AutoCommit());
  store_->Save();
  EXPECT_EQ(IntRows(alice, "lives"), Values{"0|1"});
  EXPECT_EQ(Read(alice, "lives"), PrefValue(1));

  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 4));
  store_->Close();  // closing does not commit
  EXPECT_EQ(IntRows(alice, "lives"), Values{"0|1"});

  // Closing is final for a store object, so the test goes on with a new one. Alice's ID is still
  // valid, because she was created before auto-save was switched off.
  store_ = std::make_unique<QuenbySQL>();
  store_->AutoSave(false);
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 6));
  store_->AutoSave(true);  // switching back on saves what waits
  EXPECT_EQ(IntRows(alice, "lives"), Values{"0|6"});
}

TEST_F(Store, ReopeningTheFileFindsEverything) {
  Declare("volume", "float");
  Declare("spawn", "Vector3");
  Declare("path", "string");
  int alice = store_->GetPlayerByName("alice");
  ASSERT_TRUE(store_->PlayerSet(alice, "volume", 0.1f));
  ASSERT_TRUE(store_->PlayerSet(alice, "spawn", std::vector<glm::vec3>{{1, 2, 3}, {-0.f, 1e-40f, 3e38f}}));
  ASSERT_TRUE(store_->PlayerSet(alice, "path", "C:\\games\\it's"));
  // Destroys the first store before the next one is made. With the assignment alone, the new store
  // would open while the old one was still open.
  store_.reset();
  store_ = std::make_unique<QuenbySQL>();
  // Getting the same ID shows that the stored player was found and not created again.
  EXPECT_EQ(store_->GetPlayerByName("alice"), alice);
  std::map<std::string, PrefValue> all;
  ASSERT_TRUE(store_->PlayerGet(alice, all));
  EXPECT_EQ(all, (std::map<std::string, PrefValue>{
                     {"volume", 0.1f},
                     {"spawn", std::vector<glm::vec3>{{1, 2, 3}, {-0.f, 1e-40f, 3e38f}}},
                     {"path", "C:\\games\\it`s"}}));
}

TEST_F(Store, AKilledProcessLosesNoCommittedChange) {
  Declare("lives", "int");
  int alice = store_->GetPlayerByName("alice");
  // Closed before the fork, because a SQLite connection must not be carried into a child process.
  // The child opens its own.
  store_.reset();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    QuenbySQL s;
    bool ok = s.PlayerSet(alice, "lives", 42);
    // The signal carries the result to the parent: SIGKILL means that the write succeeded, SIGTERM
    // that it failed. SIGKILL cannot be caught, so no cleanup code gets a chance to finish the
    // write.
    kill(getpid(), ok ? SIGKILL : SIGTERM);  // no close, no destructor
    // Reached only if the signal did not end the process. The child must never return into the
    // test runner, which would then run twice.
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  store_ = std::make_unique<QuenbySQL>();
  EXPECT_EQ(Read(alice, "lives"), PrefValue(42));
}

TEST_F(Store, WritesRunTheirStatementTextsAsOneTransaction) {
  Declare("lives", "int");
  int alice = store_->GetPlayerByName("alice");  // 2
  std::vector<std::string> seen;
  // Installed after the key and the player exist, so the list holds only the statements of the
  // three writes below.
  store_->Executor()->SetStatementObserver([&](std::string_view s) { seen.emplace_back(s); });
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 3));
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", 4, 2));
  ASSERT_TRUE(store_->PlayerSet(alice, "lives", std::vector<int>{5, 6}));
  // The texts are compared letter by letter, capitals and spaces included. The first write finds
  // no association, so it inserts one and has nothing to delete. The second deletes just Seq 2
  // before inserting there. The array write deletes all rows of the association, then inserts one
  // per element.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "BEGIN IMMEDIATE",
                      "Select * from Pref where Title='lives'",
                      "Select * from PlayerPref where PlayerID=2 and PrefID=1",
                      "Insert into PlayerPref (PlayerID, PrefID) values (2,1)",
                      "Insert into PlayerPrefValue (PlayerPrefID, Seq, IntVal) values (1,0,3)",
                      "COMMIT",
                      "BEGIN IMMEDIATE",
                      "Select * from Pref where Title='lives'",
                      "Select * from PlayerPref where PlayerID=2 and PrefID=1",
                      "Delete from PlayerPrefValue where PlayerPrefID=1 and Seq=2",
                      "Insert into PlayerPrefValue (PlayerPrefID, Seq, IntVal) values (1,2,4)",
                      "COMMIT",
                      "BEGIN IMMEDIATE",
                      "Select * from Pref where Title='lives'",
                      "Select * from PlayerPref where PlayerID=2 and PrefID=1",
                      "Delete from PlayerPrefValue where PlayerPrefID=1",
                      "Insert into PlayerPrefValue (PlayerPrefID, Seq, IntVal) values (1,0,5)",
                      "Insert into PlayerPrefValue (PlayerPrefID, Seq, IntVal) values (1,1,6)",
                      "COMMIT",
                  }));
}

TEST_F(Store, AClosedStoreAnswersFalseAndSaysSo) {
  store_->Close();
  PrefValue v;
  // 0 stands for "no player" here; the IDs of real players start at 1.
  EXPECT_EQ(store_->GetPlayerByName("alice"), 0);
  EXPECT_EQ(store_->GetPlayerByID(1), "UNKNOWN");
  EXPECT_EQ(store_->GetPlayerCount(), 0);
  EXPECT_FALSE(store_->PlayerSet(1, "lives", 1));
  EXPECT_FALSE(store_->PlayerGet(1, "lives", v));
  EXPECT_FALSE(store_->PlayerDeleteAll(1));
  EXPECT_FALSE(store_->SQL("Select 1").Succeeded());
  // One message for each of the seven calls above. A call added to this test needs the number
  // raised as well.
  EXPECT_EQ(log_.Count("Database is not open"), 7);
}

}  // namespace
