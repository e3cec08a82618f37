// The command-line tool: declare, set, get and list, with clear errors and
// exit codes.
#include <sstream>

#include "prefsdb/tool/PrefsTool.h"
#include "tests/prefsdb/PrefsDbTest.h"

namespace {

class PrefsTool : public PrefsDbTest {
 protected:
  struct Run {
    int code;
    std::string out, err;
  };
  // Runs the tool inside the test process with string streams in place of the standard ones, so
  // the exit code and both outputs can be checked separately.
  Run Tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunPrefsTool(args, out, err);
    return {code, out.str(), err.str()};
  }
  // For steps that must succeed. The assertion leaves this helper only, so the test itself carries
  // on after a failure. It reads args[0], so the list must not be empty.
  void Ok(std::vector<std::string> args) {
    Run r = Tool(args);
    ASSERT_EQ(r.code, 0) << args[0] << ": " << r.err;
  }
};

TEST_F(PrefsTool, DeclareSetAndGetAFloat) {
  Ok({"add-pref", "volume", "float"});
  // alice was not added before: set creates a missing player, while get does not, as the error
  // cases below show.
  Ok({"set", "alice", "volume", "0.5"});
  Run r = Tool({"get", "alice", "volume"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "0.5\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(PrefsTool, SeveralValuesMakeAnArrayReadByPosition) {
  Ok({"add-pref", "spawn", "Vector3"});
  Ok({"add-pref", "name", "string"});
  Ok({"set", "bob", "spawn", "1,2,3", "4,5,6", "0.1,0,-1"});
  Ok({"set", "bob", "name", "Bob the 'Builder'"});
  EXPECT_EQ(Tool({"get", "bob", "spawn"}).out, "1,2,3\n4,5,6\n0.1,0,-1\n");
  // Positions count from 0, so "1" picks the second vector.
  EXPECT_EQ(Tool({"get", "bob", "spawn", "1"}).out, "4,5,6\n");
  // Without a key, the preferences come in name order, so "name" precedes "spawn" although it was
  // declared later. An array goes in brackets on one line here, but one element per line when
  // asked for by key.
  EXPECT_EQ(Tool({"get", "bob"}).out, "name = Bob the `Builder`\nspawn = [1,2,3, 4,5,6, 0.1,0,-1]\n");
  // A new value replaces the whole array; none of the three old elements may remain.
  Ok({"set", "bob", "spawn", "7,7,7"});
  EXPECT_EQ(Tool({"get", "bob", "spawn"}).out, "7,7,7\n");
}

TEST_F(PrefsTool, ErrorsNameTheProblemAndChangeNothing) {
  Ok({"add-pref", "lives", "int"});
  Ok({"set", "alice", "lives", "3"});
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string errPart;
  };
  // Code 1 means a well-formed command that the data refuses, and code 2 a command line that
  // cannot be understood, such as a wrong argument count or a position that is not a number. In
  // the second case the valid "1" comes before the bad "x", so writing values while still parsing
  // would show up in the check after the loop.
  const Case cases[] = {
      {{"set", "alice", "lives", "2.5"}, 1, "'2.5' is not a 32-bit integer (preference 'lives' is int)"},
      {{"set", "alice", "lives", "1", "x"}, 1, "'x' is not a 32-bit integer"},
      {{"set", "alice", "speed", "1"}, 1, "unknown preference 'speed'"},
      {{"get", "alice", "speed"}, 1, "unknown preference 'speed'"},
      {{"get", "nobody"}, 1, "unknown player 'nobody'"},
      {{"get", "alice", "lives", "4"}, 1, "has no value for 'lives' at position 4"},
      {{"get", "alice", "lives", "one"}, 2, "'one' is not a position"},
      {{"add-pref", "speed", "double"}, 1, "'double' is not a type"},
      {{"add-pref", "lives", "int"}, 1, "preference 'lives' already exists"},
      {{"add-player", "alice"}, 1, "player 'alice' already exists"},
      {{"delete-player", "nobody"}, 1, "unknown player 'nobody'"},
      {{"rename-pref", "speed", "x"}, 1, "unknown preference 'speed'"},
      {{"set", "alice", "lives"}, 2, "wrong number of arguments for 'set'"},
      {{"list", "extra"}, 2, "wrong number of arguments for 'list'"},
      {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
      {{}, 2, "usage: zandrel"},
  };
  for (const auto& c : cases) {
    Run r = Tool(c.args);
    // One case has no arguments at all, so args[0] cannot be used for its label.
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.code, c.code) << what << ": " << r.err;
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(r.out, "") << what;
  }
  // Still the 3 set at the start, after two failed attempts to overwrite it.
  EXPECT_EQ(Tool({"get", "alice", "lives"}).out, "3\n");
  // Just "lives": neither the bad type nor the repeated declaration added a row.
  EXPECT_EQ(PeekOne("select count(*) from Pref"), "1");
  EXPECT_EQ(PeekOne("select count(*) from Player"), "2");  // "nobody" was not created
}

TEST_F(PrefsTool, AdministrationAndList) {
  Ok({"add-pref", "lives", "int"});
  Ok({"add-pref", "tint", "Color"});
  Ok({"add-player", "carol"});
  Ok({"set", "carol", "lives", "2"});
  Ok({"rename-player", "carol", "caroline"});
  Ok({"rename-pref", "tint", "colour"});
  // Preferences are listed by name, so the renamed "colour" moves ahead of "lives", and player 1
  // is the row that a new file starts with.
  EXPECT_EQ(Tool({"list"}).out,
            "preferences:\n  colour Color\n  lives int\nplayers:\n  1 Default\n  2 caroline\n");
  Ok({"delete-pref", "lives"});
  Ok({"delete-player", "caroline"});
  EXPECT_EQ(Tool({"list"}).out, "preferences:\n  colour Color\nplayers:\n  1 Default\n");
  // The single stored value belonged to caroline's "lives", so deleting the preference or the
  // player must have taken it along.
  EXPECT_EQ(PeekOne("select count(*) from PlayerPrefValue"), "0");
}

// Help that was asked for is a success on standard output; running without arguments, tested
// above, reports usage as an error with code 2.
TEST_F(PrefsTool, HelpGoesToStandardOutput) {
  for (const char* flag : {"--help", "help", "-h"}) {
    Run r = Tool({flag});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("set PLAYER KEY VALUE..."), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
