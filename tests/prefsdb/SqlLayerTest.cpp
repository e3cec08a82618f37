// The SQL layer: file creation, one-statement execution, results, row
// records by column of origin, the auto-commit flag, and literals.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "prefsdb/QuenbySchema.h"
#include "prefsdb/SqlExecutor.h"
#include "prefsdb/SqlLiteral.h"
#include "prefsdb/quenby_player.h"
#include "prefsdb/quenby_playerpref.h"
#include "prefsdb/quenby_playerprefvalue.h"
#include "prefsdb/quenby_pref.h"
#include "tests/prefsdb/PrefsDbTest.h"

namespace {

// Returns what the command wrote to standard output. Error output is not captured, so a missing
// sqlite3 tool shows as an empty string and fails the comparison.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "<popen failed>";
  char buf[256];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

class SqlLayer : public PrefsDbTest {
 protected:
  // A new executor is built before the assignment destroys the old one, so a test that needs the
  // file released first must reset or close db_ itself.
  SqlExecutor& Open() {
    db_ = std::make_unique<SqlExecutor>(QuenbySchema::kDatabaseName);
    return *db_;
  }
  // The result lands in the shared r_ and replaces the previous one, so read what you need before
  // the next call. A failed assertion ends this helper, not the test.
  void Exec(const std::string& sql) { ASSERT_TRUE(db_->Execute(sql, r_)) << sql << ": " << r_.Message(); }
  std::unique_ptr<SqlExecutor> db_;
  SqlResult r_;
};

TEST_F(SqlLayer, NewFileHoldsTheFourTablesAndTheDefaultsPlayerAsTheSqliteToolSeesIt) {
  ASSERT_TRUE(Open().IsOpen());
  // Quoted for the shell, so a folder name with spaces stays one argument.
  const std::string file = "'" + DbFile().string() + "'";
  EXPECT_EQ(Shell("sqlite3 -batch " + file +
                  " \"select name from sqlite_schema where type='table' order by name\""),
            "Player\nPlayerPref\nPlayerPrefValue\nPref\n");
  // The order counts as well as the names, because the tool lists columns as they were declared.
  const std::pair<const char*, const char*> columns[] = {
      {"Player", "ID,Title"},
      {"Pref", "ID,Title,Type"},
      {"PlayerPref", "ID,PlayerID,PrefID"},
      {"PlayerPrefValue",
       "PlayerPrefID,Seq,StringVal,IntVal,BoolVal,V2Val,V3Val,V4Val,GoVal,FloatVal,LongVal,"
       "ByteVal,DateVal,ColVal,QuatVal,RectVal,SpriteVal,ResVal"},
  };
  for (auto [table, names] : columns)
    EXPECT_EQ(Shell("sqlite3 -batch " + file + " \"select group_concat(name) from pragma_table_info('" +
                    table + "')\""),
              std::string(names) + "\n")
        << table;
  EXPECT_EQ(Shell("sqlite3 -batch " + file + " \"select ID, Title from Player\""), "1|Default\n");
  EXPECT_EQ(Shell("sqlite3 -batch " + file + " \"pragma journal_mode\""), "wal\n");
  EXPECT_EQ(Peek("select name from sqlite_schema where type='index' order by name"),
            (std::vector<std::string>{"PlayerPrefPlayerPref", "PlayerPrefValueSeq", "PrefTitle"}));
}

TEST_F(SqlLayer, ReopeningKeepsContentAndDoesNotRecreateTheDefaultsPlayer) {
  Open();
  Exec("Insert into Pref (Title,Type) values ('volume','float')");
  // With the Default row gone, reopening shows whether that row is added just once for a new file
  // or put back on each start.
  Exec("Delete from Player where ID=1");
  // Destroys the executor and so lets go of the file before it is opened again.
  db_.reset();
  ASSERT_TRUE(Open().IsOpen());
  EXPECT_EQ(PeekOne("select count(*) from Player"), "0");
  EXPECT_EQ(Peek("select Title, Type from Pref"), std::vector<std::string>{"volume|float"});
}

TEST_F(SqlLayer, AFileThatIsNoDatabaseIsRefusedAndLeftAlone) {
  { std::ofstream(DbFile()) << "plain text, not a database at all............................"; }
  // Measured after the block above has closed the stream, so the text has been flushed and the
  // size is final.
  const auto before = std::filesystem::file_size(DbFile());
  SqlExecutor& db = Open();
  EXPECT_FALSE(db.IsOpen());
  // One error line, naming the file. Later calls fail with their own message and do not try to
  // open it again.
  EXPECT_EQ(log_.CountAt(engine::LogLevel::Error), 1);
  EXPECT_NE(log_.Lines().back().text.find(DbFile().string()), std::string::npos);
  EXPECT_FALSE(db.Execute("Select 1", r_));
  EXPECT_EQ(r_.Message(), "Database is not open");
  EXPECT_EQ(std::filesystem::file_size(DbFile()), before);
}

TEST_F(SqlLayer, ResultsReportRowsAffectedReturnedAndTheLastInsertedId) {
  Open();
  Exec("Insert into Player (Title) values ('a')");
  EXPECT_EQ(r_.RowsAffected(), 1);
  // The Default player took ID 1.
  EXPECT_EQ(r_.LastInsertId(), 2);
  Exec("Insert into Player (Title) values ('b')");
  EXPECT_EQ(r_.LastInsertId(), 3);
  // Matches the two added rows, 2 and 3, but not Default.
  Exec("Update Player set Title='c' where ID>1");
  EXPECT_EQ(r_.RowsAffected(), 2);
  Exec("Create table Scratch (x)");  // no stale count from the update
  EXPECT_EQ(r_.RowsAffected(), 0);
  Exec("Select * from Player order by ID");
  // For a query this is the number of rows returned.
  EXPECT_EQ(r_.RowsAffected(), 3);
  ASSERT_EQ(r_.RowCount(), 3u);
  EXPECT_EQ(r_.ColumnName(1), "Title");
  EXPECT_EQ(*r_.Value(2, 1).Text(), "c");
  EXPECT_EQ(*r_.Value(0, "ID").Integer(), 1);
  // A row past the end or an unknown column reads as null, so a caller cannot tell it from a
  // stored NULL.
  EXPECT_TRUE(r_.Value(3, 0).IsNull());
  EXPECT_TRUE(r_.Value(0, "Nope").IsNull());
  Exec("Delete from Player where ID=99");
  EXPECT_EQ(r_.RowsAffected(), 0);

  EXPECT_FALSE(db_->Execute("Selec * from Player", r_));
  EXPECT_NE(r_.Message().find("syntax error"), std::string::npos);
  // The three rows of the earlier query must not survive in the reused result after a failure.
  EXPECT_EQ(r_.RowCount(), 0u);
}

TEST_F(SqlLayer, RunsExactlyOneStatementPerCall) {
  Open();
  struct Case {
    std::string text;
    bool ok;
  };
  // Spaces, comments and a semicolon may follow the statement, but no second statement may. The
  // length 28 carries the text past the NUL: code reading only up to it would see "Select 1" and
  // accept the case. Blank text is refused because it holds no statement.
  const Case cases[] = {
      {"Select 1;", true},
      {"Select 1; -- trailing comment", true},
      {"Select 1 /* c */ ;  \n", true},
      {"Select 1; Drop table Player", false},
      {"Select 1; Select 2", false},
      {std::string("Select 1\0; Drop table Player", 28), false},
      {"   ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(db_->Execute(c.text, r_), c.ok) << c.text;
  EXPECT_EQ(PeekOne("select count(*) from sqlite_schema where name='Player'"), "1");
}

TEST_F(SqlLayer, AJoinRowReadAsAnAssociationGivesTheAssociationsOwnId) {
  Open();
  Exec("Insert into Pref (Title,Type) values ('volume','float')");  // Pref.ID 1
  // This row exists just to take ID 1. The wanted association then gets ID 2 and differs from
  // Pref.ID 1; otherwise reading the wrong table's ID would go unnoticed.
  Exec("Insert into PlayerPref (PlayerID, PrefID) values (9,9)");    // PlayerPref.ID 1
  Exec("Insert into PlayerPref (PlayerID, PrefID) values (1,1)");    // PlayerPref.ID 2
  // Both tables have a column called ID, so each record has to pick its fields by the table a
  // column came from, not by its name alone.
  Exec("Select * from Pref, PlayerPref where Pref.ID=PrefID and PlayerID=1");
  auto association = r_.Row<quenby_playerpref>(0);
  ASSERT_TRUE(association);
  EXPECT_EQ(association->ID(), 2);
  EXPECT_EQ(association->rowId(), 2);
  EXPECT_EQ(association->PlayerID(), 1);
  EXPECT_EQ(association->PrefID(), 1);
  auto pref = r_.Row<quenby_pref>(0);
  EXPECT_EQ(pref->ID(), 1);
  EXPECT_EQ(pref->Title(), "volume");
  EXPECT_EQ(pref->Type(), "float");
  // The same columns in the other order map the same way.
  Exec("Select * from PlayerPref, Pref where Pref.ID=PrefID and PlayerID=1");
  EXPECT_EQ(r_.Row<quenby_playerpref>(0)->ID(), 2);
  // A row index past the end gives an empty result.
  EXPECT_FALSE(r_.Row<quenby_playerpref>(1));
}

TEST_F(SqlLayer, ValueRowsFillTheirColumnsAndTheEnginesRowNumber) {
  Open();
  Exec("Insert into PlayerPrefValue (PlayerPrefID, Seq, ColVal) values (4,2,'0.5,1,0,1')");
  // This table has no ID column, so the row number must be selected by name.
  Exec("Select rowid, * from PlayerPrefValue");
  auto row = r_.Row<quenby_playerprefvalue>(0);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->rowId(), 1);
  EXPECT_EQ(row->PlayerPrefID(), 4);
  EXPECT_EQ(row->Seq(), 2);
  EXPECT_EQ(row->ColVal(), (PrefColor{0.5f, 1, 0, 1}));
  EXPECT_FALSE(row->V4Val());  // same text, other column: empty
  EXPECT_FALSE(row->IntVal());

  Exec("Select * from Player");
  auto players = r_.Rows<quenby_player>();
  ASSERT_EQ(players.size(), 1u);
  // Player rows get their number without selecting rowid, since ID serves as the row number.
  EXPECT_EQ(players[0].rowId(), 1);
  EXPECT_EQ(players[0].Title(), "Default");
}

TEST_F(SqlLayer, AutoCommitOffKeepsChangesPendingUntilCommitRollbackOrSwitchingBackOn) {
  Open();
  // Counts through a separate connection, so pending rows are not included. Write-ahead logging
  // lets it read while the transaction is still open.
  auto count = [&] { return PeekOne("select count(*) from Pref"); };
  db_->SetAutoCommit(false);
  Exec("Insert into Pref (Title,Type) values ('a','int')");
  EXPECT_TRUE(db_->InTransaction());
  EXPECT_EQ(count(), "0");
  EXPECT_TRUE(db_->Commit());
  EXPECT_EQ(count(), "1");

  // Commit did not switch automatic commit back on, so this insert waits again and Rollback
  // removes it.
  Exec("Insert into Pref (Title,Type) values ('b','int')");
  EXPECT_TRUE(db_->Rollback());
  EXPECT_EQ(count(), "1");

  Exec("Insert into Pref (Title,Type) values ('c','int')");
  // Switching back on commits what was pending, so "c" is kept and the count goes from 1 to 2.
  EXPECT_TRUE(db_->SetAutoCommit(true));
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(count(), "2");

  Exec("Insert into Pref (Title,Type) values ('d','int')");  // auto-commit on
  EXPECT_EQ(count(), "3");

  db_->SetAutoCommit(false);
  Exec("Insert into Pref (Title,Type) values ('e','int')");
  // Close(false) discards the pending "e", leaving a, c and d. Close(true) further down keeps "f",
  // which makes four.
  db_->Close(false);
  EXPECT_EQ(count(), "3");
  Open().SetAutoCommit(false);
  Exec("Insert into Pref (Title,Type) values ('f','int')");
  db_->Close(true);
  EXPECT_EQ(count(), "4");
}

TEST_F(SqlLayer, ObserverSeesStatementsAndTransactionControlInOrder) {
  Open();
  std::vector<std::string> seen;
  db_->SetStatementObserver([&](std::string_view s) { seen.emplace_back(s); });
  db_->SetAutoCommit(false);
  Exec("Select 1");
  db_->SetAutoCommit(true);
  // BEGIN IMMEDIATE takes the write lock at once, so even this transaction with a lone Select
  // keeps other writers out until COMMIT.
  EXPECT_EQ(seen, (std::vector<std::string>{"BEGIN IMMEDIATE", "Select 1", "COMMIT"}));
}

// Text swaps apostrophes for backticks, while ExactText doubles them and so loses nothing.
// References use the doubled form, because a changed path would name another object.
TEST(SqlLiteralForms, AreExactAndSelfDelimiting) {
  struct Case {
    std::string got, want;
  };
  // A NUL cannot stand inside a quoted literal, so that text is written as hex bytes: a, NUL, b
  // and the backtick that replaced the apostrophe are 61 00 62 60. 1.0 keeps its ".0" so SQLite
  // reads a real and not an integer, and 1e999 overflows to infinity when read. The date adds
  // 10950 days, seven short of 2000-01-01 because of the seven leap days since 1970, hence 25
  // December 1999.
  const Case cases[] = {
      {SqlLiteral::Text("it's"), "'it`s'"},
      {SqlLiteral::Text("a''b"), "'a``b'"},
      {SqlLiteral::Text("back\\slash"), "'back\\slash'"},
      {SqlLiteral::Text(std::string("a\0b'", 4)), "CAST(X'61006260' AS TEXT)"},
      {SqlLiteral::ExactText("it's"), "'it''s'"},
      {SqlLiteral::Integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {SqlLiteral::Real(1.0), "1.0"},
      {SqlLiteral::Real(-0.0), "-0.0"},
      {SqlLiteral::Real(0.1), "0.1"},
      {SqlLiteral::Real(1e300), "1e+300"},
      {SqlLiteral::Real(std::numeric_limits<double>::infinity()), "1e999"},
      {SqlLiteral::Real(-std::numeric_limits<double>::infinity()), "-1e999"},
      {SqlLiteral::Of(SqlValue()), "NULL"},
      {SqlLiteral::Of(SqlValue(SqlValue::Blob{0xAB, 0x01})), "X'AB01'"},
      {SqlLiteral::Of(PrefValue(true)), "1"},
      {SqlLiteral::Of(PrefValue(std::uint8_t{255})), "255"},
      {SqlLiteral::Of(PrefValue(glm::vec2(0.5f, -2.f))), "'0.5,-2'"},
      {SqlLiteral::Of(PrefValue(SceneObjectRef{"Court/Goal's|x"})), "'object:Court/Goal''s%7Cx'"},
      {SqlLiteral::Date(PrefDateTime{} + std::chrono::hours(24 * 365 * 30) + std::chrono::microseconds(1)),
       "'1999-12-25T00:00:00.000001Z'"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // An array has no single literal form; its elements have to be written one at a time.
  EXPECT_THROW(SqlLiteral::Of(PrefValue(PrefValue::Array{1, 2})), std::invalid_argument);
}

TEST_F(SqlLayer, LiteralsReadBackAsTheTextOrNumberTheyStandFor) {
  Open();
  // The mix covers a NUL, backslashes, braces, bytes that are not UTF-8 and a very long text. Each
  // goes through SQLite's own parser and back, which comparing literal strings alone would not
  // prove.
  const std::string texts[] = {"plain", "it's", "'); Drop table Player; --", std::string("nul\0in", 6),
                               "\\'\\", std::string(200000, 'x'), "{0}{1}", "\xff\xfe not utf8"};
  for (const std::string& t : texts) {
    Exec("Select " + SqlLiteral::ExactText(t));
    EXPECT_EQ(*r_.Value(0, 0).Text(), t);
    Exec("Select " + SqlLiteral::Text(t));
    std::string backticked = t;
    for (char& c : backticked)
      if (c == '\'') c = '`';
    EXPECT_EQ(*r_.Value(0, 0).Text(), backticked);
  }
  // 1e-310 is below the normal range of a double and the maximum is at its upper end, so too few
  // digits or a clamped exponent would show.
  for (double d : {0.1, -0.0, 1e-310, std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::infinity()}) {
    Exec("Select " + SqlLiteral::Real(d));
    // The value must come back as a real: an integer 0 could not carry the sign of -0.0.
    ASSERT_TRUE(r_.Value(0, 0).Real());
    double back = *r_.Value(0, 0).Real();
    // Compared byte by byte, since == treats -0.0 and 0.0 as the same.
    EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << d;
  }
  EXPECT_EQ(PeekOne("select count(*) from sqlite_schema where name='Player'"), "1");
}

}  // namespace
