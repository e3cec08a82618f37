// The database with other processes and hostile files about: two writers,
// a write that throws half-way, a foreign or read-only file, and the tool's
// exit codes when something is wrong.
#include <sqlite3.h>
#include <sys/stat.h>

#include <sstream>
#include <stdexcept>

#include "prefsdb/QuenbySQL.h"
#include "prefsdb/tool/PrefsTool.h"
#include "tests/prefsdb/PrefsDbTest.h"
#include "tests/support/ChildProcess.h"

namespace {

using testing_support::RunInChild;
using testing_support::StartChild;
using testing_support::WaitChild;

// Puts the preference database under trouble from outside: racing processes, an interrupted write,
// a foreign file, spoiled rows, a folder without write permission. Most tests run the command-line
// tool through Tool and judge its exit code and text; the races and the permission test do so in
// child processes, which report by exit code. Raw and PeekOne reach the file without the tool, to
// alter rows or count them.
class Faults : public PrefsDbTest {
 protected:
  struct Run {
    int code;
    std::string out, err;
  };
  // Static, so that lambdas which capture no fixture can call it inside a child process.
  static Run Tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = RunPrefsTool(args, out, err);
    return {code, out.str(), err.str()};
  }
  void Ok(std::vector<std::string> args) {
    const Run r = Tool(args);
    ASSERT_EQ(r.code, 0) << args[0] << ": " << r.err;
  }
  // A statement on a connection of the test's own.
  void Raw(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbFile().c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    // EXPECT rather than ASSERT, so a failing statement still reaches the calls that free the
    // message and close the connection.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
  }
};

// Each round a new player, written by two processes at once: one row for
// it, and each process's acknowledged value readable afterwards.
TEST_F(Faults, TwoWritersOnOneNewPlayerMakeOneRowAndLoseNoAcknowledgedWrite) {
  // Both keys are declared before the children start, so what the two writers race for is creating
  // each player and storing its values.
  Ok({"add-pref", "a", "int"});
  Ok({"add-pref", "b", "int"});
  constexpr int kRounds = 40;
  auto writer = [](const char* key) {
    return [key] {
      int failed = 0;
      for (int r = 0; r < kRounds; ++r)
        failed += Tool({"set", "p" + std::to_string(r), key, std::to_string(r)}).code != 0;
      // The failure count becomes the exit code; at most 40, it fits the 0 to 255 a process can
      // report.
      return failed;
    };
  };
  const int first = StartChild(writer("a")), second = StartChild(writer("b"));
  EXPECT_EQ(WaitChild(first), 0) << "writes of a that failed";
  EXPECT_EQ(WaitChild(second), 0) << "writes of b that failed";
  EXPECT_EQ(PeekOne("select count(*) from Player where Title like 'p%'"), std::to_string(kRounds));
  // The count above is not enough: 39 names with one doubled also make 40 rows. This query finds
  // the double.
  EXPECT_EQ(PeekOne("select count(*) from (select Title from Player group by Title having count(*) > 1)"), "0");
  for (int r = 0; r < kRounds; ++r) {
    const std::string p = "p" + std::to_string(r), v = std::to_string(r) + "\n";
    EXPECT_EQ(Tool({"get", p, "a"}).out, v) << p;
    EXPECT_EQ(Tool({"get", p, "b"}).out, v) << p;
  }
}

TEST_F(Faults, ABrandNewFileOpenedByManyProcessesAtOnceOpensInEach) {
  for (int round = 0; round < 8; ++round) {
    // The whole database goes: a new file beside the last round's log and
    // index files is a damaged database, not a new one.
    for (const char* part : {"", "-wal", "-shm"}) std::filesystem::remove(DbFile().string() + part);
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<int> pids;
    for (int i = 0; i < 8; ++i)
      pids.push_back(StartChild([&] {
        // A read on an empty pipe ends only when every write end is closed, so a child that kept
        // its own copy would wait forever.
        close(gate[1]);
        char c;
        (void)!read(gate[0], &c, 1);  // all start together when the gate closes
        return Tool({"list"}).code;
      }));
    close(gate[0]);
    // Must follow the loop that starts the children: once this write end closes too, each blocked
    // read returns 0 and they go for the file together.
    close(gate[1]);
    for (int pid : pids) EXPECT_EQ(WaitChild(pid), 0) << "round " << round;
  }
}

TEST_F(Faults, AnExceptionHalfWayThroughAWriteLeavesNothingOfIt) {
  Ok({"add-pref", "list", "int"});
  Ok({"set", "ann", "list", "1", "2"});
  {
    QuenbySQL sql;
    int inserts = 0;
    // Throws at the second insert, so the write of 7, 8, 9 is cut off partway.
    sql.Executor()->SetStatementObserver([&](std::string_view s) {
      if (s.starts_with("Insert into PlayerPrefValue") && ++inserts == 2) throw std::runtime_error("out of memory");
    });
    const int ann = sql.GetPlayerByName("ann");
    EXPECT_THROW(sql.PlayerSetArray(ann, "list", PrefValue(PrefValue::Array{7, 8, 9})), std::runtime_error);
    // The observer refers to inserts, which is destroyed before sql, so it is removed while both
    // exist.
    sql.Executor()->SetStatementObserver(nullptr);
    EXPECT_TRUE(sql.PlayerSet(ann, "list", PrefValue(PrefValue::Array{1, 2})));  // the store goes on working
  }
  EXPECT_EQ(Tool({"get", "ann", "list"}).out, "1\n2\n");
  // Exactly the two values of the last write: a row left from 7, 8, 9 would raise the count.
  EXPECT_EQ(PeekOne("select count(*) from PlayerPrefValue"), "2");
}

TEST_F(Faults, AFailedWriteSaysWhyAndNotThatTheTypeWasWrong) {
  Ok({"add-pref", "lives", "int"});
  QuenbySQL sql;
  const int ann = sql.GetPlayerByName("ann");
  sql.SQL("PRAGMA query_only=1");
  EXPECT_FALSE(sql.PlayerSet(ann, "lives", PrefValue(3)));
  bool typeLine = false, reason = false;
  for (const auto& line : log_.Lines()) {
    typeLine = typeLine || line.text == "Invalid Data Type found for Preference?";
    reason = reason || line.text.find("Preference write failed: attempt to write a readonly database") !=
                           std::string::npos;
  }
  EXPECT_FALSE(typeLine);
  EXPECT_TRUE(reason);
  sql.SQL("PRAGMA query_only=0");
  EXPECT_FALSE(sql.PlayerSet(ann, "lives", PrefValue(2.5f)));  // a real type error keeps its line
  EXPECT_FALSE(LinesAfter("Invalid Data Type found for Preference?").empty());
}

TEST_F(Faults, TheToolExitsZeroOnlyWhenItDidWhatWasAsked) {
  Ok({"add-pref", "lives", "int"});
  Ok({"add-pref", "odd", "int"});
  Ok({"add-pref", "name", "string"});
  Ok({"set", "ann", "lives", "3"});
  Ok({"set", "ann", "odd", "1"});
  Ok({"add-player", "bob"});
  // Only the value of lives matches, as odd holds 1. The text put in its place gives the tool a
  // stored value that is not an int.
  Raw("update PlayerPrefValue set IntVal='three' where IntVal=3");
  Raw("update Pref set Type='Double' where Title='odd'");
  struct Case {
    std::vector<std::string> args;
    std::string errPart;
  };
  const Case cases[] = {
      {{"get", "ann"}, "preference 'odd' has the unknown type 'Double'"},
      {{"get", "ann", "odd"}, "preference 'odd' has the unknown type 'Double'"},
      {{"get", "ann", "lives"}, "a stored value of 'lives' is not a int"},
      {{"rename-pref", "lives", "name"}, "preference 'name' already exists"},
      {{"rename-player", "ann", "bob"}, "player 'bob' already exists"},
  };
  for (const auto& c : cases) {
    const Run r = Tool(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0] << " " << c.args[1] << ": " << r.out;
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
  }
  EXPECT_EQ(PeekOne("select count(*) from Player where Title in ('ann', 'bob')"), "2");
  EXPECT_EQ(PeekOne("select count(*) from Pref where Title in ('lives', 'name')"), "2");
}

TEST_F(Faults, AForeignDatabaseIsRefusedAndLeftAsItWas) {
  Raw("create table notes (t text); insert into notes values ('mine')");
  const Run r = Tool({"list"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // The one entry is the notes table, so the tool added no table of its own before refusing.
  EXPECT_EQ(PeekOne("select count(*) from sqlite_schema"), "1");
  EXPECT_EQ(PeekOne("select t from notes"), "mine");
}

TEST_F(Faults, AReadOnlyFolderStillReadsAndRefusesChangesClearly) {
  Ok({"add-pref", "lives", "int"});
  Ok({"set", "ann", "lives", "3"});
  // Without write permission on the folder no file can be created in it, SQLite's journal or log
  // files included.
  chmod(dir_.path().c_str(), 0555);
  const int rc = RunInChild(
      [] {
        if (Tool({"get", "ann", "lives"}).out != "3\n") return 1;
        if (Tool({"list"}).code != 0) return 2;
        const Run set = Tool({"set", "ann", "lives", "4"});
        if (set.code != 1 || set.err.find("read-only") == std::string::npos) return 3;
        return 0;
      },
      true);
  // Restored before the checks, so the folder is writable again whatever the child returned.
  chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(rc, 0) << "1: get failed, 2: list failed, 3: set was not refused as read-only";
  EXPECT_EQ(Tool({"get", "ann", "lives"}).out, "3\n");
}

}  // namespace
