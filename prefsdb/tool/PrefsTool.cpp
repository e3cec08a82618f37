/*
 * Runs one command of the preference tool against the database and returns an exit code.
 * RunPrefsTool settles help and unknown commands first, then opens the store and hands over to
 * Set, Get, List or Admin. Set and Admin do their checks and their change under a WriteLock and
 * finish with its Commit; any earlier return drops the change through the lock's destructor. Get
 * and List take no lock. Results go to one stream and errors to the other.
 */
#include "prefsdb/tool/PrefsTool.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <optional>

#include "prefsdb/PrefText.h"
#include "prefsdb/PrefTypes.h"
#include "prefsdb/QuenbySetup.h"
#include "prefsdb/quenby_player.h"
#include "prefsdb/quenby_pref.h"

namespace {

// kUsage is for a malformed command line, kFailed for a well-formed command that could not be
// carried out.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

constexpr const char* kUsageText =
    "usage: zandrel [--data-dir DIR] prefs COMMAND [ARGS...]\n"
    "\n"
    "The typed preference database (Quenby.db in the data folder).\n"
    "\n"
    "commands:\n"
    "  add-pref KEY TYPE          declare a preference of a type\n"
    "  rename-pref OLD NEW        rename a preference\n"
    "  delete-pref KEY            remove a preference and every value of it\n"
    "  add-player NAME            add a player\n"
    "  rename-player OLD NEW      rename a player\n"
    "  delete-player NAME         remove a player and its values\n"
    "  set PLAYER KEY VALUE...    replace the key's value; several values make an\n"
    "                             array (the player is created when missing)\n"
    "  get PLAYER [KEY [SEQ]]     print all keys, one key, or one position\n"
    "  list                       list the preferences and the players\n"
    "  help                       print this text\n"
    "\n"
    "types: string int bool float long byte Vector2 Vector3 Vector4 Quaternion\n"
    "       Color Rect DateTime GameObject Sprite Resource\n"
    "values: bool is true/false/1/0; vectors, Quaternion (x,y,z,w), Color\n"
    "       (r,g,b,a) and Rect (x,y,width,height) are comma-separated floats;\n"
    "       DateTime is ISO 8601 (2024-05-06T07:08:09Z); GameObject and Sprite\n"
    "       are paths; Resource is TYPE:PATH.\n"
    "Single quotes in keys, names and text are stored as backticks.\n";

// Holds references only, so it must not outlive the call that made it.
struct Args {
  const std::vector<std::string>& words;
  std::ostream& out;
  std::ostream& err;
  bool Count(std::size_t min, std::size_t max) const {
    // The command itself is not counted: "set P1 Score 5" has 4 words and 3 arguments. The
    // subtraction relies on words not being empty, which RunPrefsTool checks first.
    std::size_t n = words.size() - 1;
    if (n >= min && n <= max) return true;
    err << "error: wrong number of arguments for '" << words[0] << "'\n"
        << "run 'zandrel prefs help' for usage\n";
    return false;
  }
};

// Returns a copy of the first matching row, so it stays valid when later statements run.
std::optional<quenby_pref> FindPref(QuenbySQL& sql, const std::string& key) {
  SqlResult& r = sql.SQL("Select * from Pref where Title=" + QuenbySQL::tostring(key));
  return r.Row<quenby_pref>(0);
}

// Returns an optional so that a missing player is distinct from any ID, 0 included.
std::optional<int> FindPlayer(QuenbySQL& sql, const std::string& name) {
  SqlResult& r = sql.SQL("Select * from Player where Title=" + QuenbySQL::tostring(name));
  if (auto p = r.Row<quenby_player>(0)) return p->ID();
  return std::nullopt;
}

int UnknownType(std::ostream& err, const std::string& key, const std::string& type) {
  err << "error: preference '" << key << "' has the unknown type '" << type << "'\n";
  return kFailed;
}

int UnknownPref(std::ostream& err, const std::string& key) {
  err << "error: unknown preference '" << key << "' (declare it with: zandrel prefs add-pref "
      << key << " TYPE)\n";
  return kFailed;
}

// A check and the change it guards hold one write lock from the first
// statement to the commit, so two tools cannot both pass the same check.
// Without Commit, the destructor leaves nothing of the change behind.
class WriteLock {
 public:
  // Construct it before the first lookup; a check made earlier would fall outside the lock.
  explicit WriteLock(QuenbySetup& setup) : setup_(setup) { setup_.Store()->AutoSave(false); }
  ~WriteLock() {
    if (!done_) setup_.Close();  // closing without a commit rolls back
  }
  bool Commit(std::ostream& err) {
    // From here on the destructor no longer closes the store.
    done_ = true;
    QuenbySQL& sql = *setup_.Store();
    bool ok = true;
    // With no transaction open there is nothing to save, and that counts as success.
    if (sql.Executor()->InTransaction()) {
      SqlResult& r = sql.SQL("Commit");
      ok = r.Succeeded();
      if (!ok) err << "error: the change could not be saved: " << r.Message() << '\n';
    }
    sql.AutoSave(true);
    return ok;
  }

 private:
  QuenbySetup& setup_;
  bool done_ = false;
};

// A stored value that its type cannot read (a text in a number's column).
bool Unreadable(const PrefValue& v) {
  if (v.IsNone()) return true;
  // One unreadable item spoils the whole array; an empty array passes.
  if (const auto* items = v.AsArray())
    for (const auto& item : *items)
      if (item.IsNone()) return true;
  return false;
}

void PrintValue(std::ostream& out, const PrefValue& v) {
  // An array prints one item per line, so an empty one prints nothing.
  if (const auto* items = v.AsArray()) {
    for (const auto& item : *items) out << PrefText::Format(item) << '\n';
    return;
  }
  out << PrefText::Format(v) << '\n';
}

// Every value is parsed before the player is looked up, because that lookup may create the player.
// A bad value therefore ends the command before any player is added.
int Set(QuenbySetup& setup, const Args& a) {
  if (!a.Count(3, SIZE_MAX)) return kUsage;
  QuenbySQL& sql = *setup.Store();
  WriteLock lock(setup);
  const std::string& key = a.words[2];
  auto pref = FindPref(sql, key);
  if (!pref) return UnknownPref(a.err, key);
  const PrefTypeInfo* type = PrefTypes::Find(pref->Type());
  if (!type) {
    a.err << "error: preference '" << key << "' has the unknown type '" << pref->Type() << "'\n";
    return kFailed;
  }
  PrefValue::Array values;
  // Values start after the command, player and key: in "set P1 Score 1 2" they are words 3 and 4,
  // giving an array of two.
  for (std::size_t i = 3; i < a.words.size(); ++i) {
    std::string error;
    auto v = PrefText::Parse(*type, a.words[i], error);
    if (!v) {
      a.err << "error: " << error << " (preference '" << key << "' is " << type->name << ")\n";
      return kFailed;
    }
    values.push_back(std::move(*v));
  }
  int player = sql.GetPlayerByName(a.words[1]);
  // 0 means the player was neither found nor created.
  if (player == 0) {
    a.err << "error: cannot find or create player '" << a.words[1] << "'\n";
    return kFailed;
  }
  // Replaces every position, so the key then holds exactly what was given;
  // one value reads back as a single value.
  bool ok = sql.PlayerSetArray(player, key, PrefValue(std::move(values)));
  if (!ok) {
    a.err << "error: could not store '" << key << "'\n";
    return kFailed;
  }
  return lock.Commit(a.err) ? kOk : kFailed;
}

// The argument count picks the form: a player alone prints every key, a second word picks a key
// and a third a position in it.
int Get(QuenbySetup& setup, const Args& a) {
  if (!a.Count(1, 3)) return kUsage;
  QuenbySQL& sql = *setup.Store();
  auto player = FindPlayer(sql, a.words[1]);
  if (!player) {
    a.err << "error: unknown player '" << a.words[1] << "'\n";
    return kFailed;
  }
  if (a.words.size() == 2) {
    SqlResult& declared = sql.SQL("Select * from Pref");
    if (!declared.Succeeded()) {
      a.err << "error: cannot read the preferences: " << declared.Message() << '\n';
      return kFailed;
    }
    // Copied out before further queries run through the same store.
    const auto prefs = declared.Rows<quenby_pref>();
    // All types are checked before anything is printed, so an unknown one leaves no partial
    // listing.
    for (const auto& pref : prefs)
      if (!PrefTypes::Find(pref.Type())) return UnknownType(a.err, pref.Title(), pref.Type());
    std::map<std::string, PrefValue> values;
    // A false result is an error only when preferences are declared; with none, the command prints
    // nothing and succeeds.
    if (!sql.PlayerGet(*player, values) && !prefs.empty()) {
      a.err << "error: cannot read the values of '" << a.words[1] << "'\n";
      return kFailed;
    }
    // The map orders the lines by key, not by declaration.
    for (const auto& [key, value] : values) a.out << key << " = " << ToDisplayText(value) << '\n';
    return kOk;
  }
  const std::string& key = a.words[2];
  auto pref = FindPref(sql, key);
  if (!pref) return UnknownPref(a.err, key);
  if (!PrefTypes::Find(pref->Type())) return UnknownType(a.err, key, pref->Type());
  PrefValue value;
  bool found;
  if (a.words.size() == 4) {
    int seq = 0;
    const std::string& s = a.words[3];
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), seq);
    // The whole word must be a number: "2x" stops at the x, an empty word has no digits, and a
    // value too large for int sets ec. All three are usage errors, while "-1" parses and goes on
    // to the lookup.
    if (ec != std::errc() || ptr != s.data() + s.size()) {
      a.err << "error: '" << s << "' is not a position\n";
      return kUsage;
    }
    found = sql.PlayerGet(*player, key, seq, value);
  } else {
    found = sql.PlayerGet(*player, key, value);
  }
  if (!found) {
    a.err << "error: '" << a.words[1] << "' has no value for '" << key << "'"
          << (a.words.size() == 4 ? " at position " + a.words[3] : "") << '\n';
    return kFailed;
  }
  // Comes after the found test, so a missing value and an unreadable one get different messages.
  if (Unreadable(value)) {
    a.err << "error: a stored value of '" << key << "' is not a " << pref->Type() << '\n';
    return kFailed;
  }
  PrintValue(a.out, value);
  return kOk;
}

// Both queries finish before the first line is printed, so a failure in either leaves the output
// empty.
int List(QuenbySetup& setup, const Args& a) {
  if (!a.Count(0, 0)) return kUsage;
  QuenbySQL& sql = *setup.Store();
  SqlResult& prefs = sql.SQL("Select * from Pref order by Title");
  if (!prefs.Succeeded()) {
    a.err << "error: cannot list the preferences: " << prefs.Message() << '\n';
    return kFailed;
  }
  // The rows are copied before the next call to SQL, so the second query cannot disturb them.
  const auto declared = prefs.Rows<quenby_pref>();
  SqlResult& playerRows = sql.SQL("Select * from Player");
  if (!playerRows.Succeeded()) {
    a.err << "error: cannot list the players: " << playerRows.Message() << '\n';
    return kFailed;
  }
  const auto players = playerRows.Rows<quenby_player>();
  a.out << "preferences:\n";
  for (const auto& pref : declared) a.out << "  " << pref.Title() << " " << pref.Type() << '\n';
  a.out << "players:\n";
  for (const auto& p : players) a.out << "  " << p.ID() << " " << p.Title() << '\n';
  return kOk;
}

// Handles the commands that add, rename or delete. Each branch checks the argument count, then
// that the names exist or are free, and only then makes the change and leaves its outcome in ok.
int Admin(QuenbySetup& setup, const Args& a) {
  const std::string& cmd = a.words[0];
  QuenbySQL& sql = *setup.Store();
  WriteLock lock(setup);
  bool ok;
  if (cmd == "add-pref") {
    if (!a.Count(2, 2)) return kUsage;
    if (!PrefTypes::Find(a.words[2])) {
      a.err << "error: '" << a.words[2] << "' is not a type; run 'zandrel prefs help'\n";
      return kFailed;
    }
    // Looks for the key inside the lock, so no other tool can add it between this check and the
    // insert.
    if (FindPref(sql, a.words[1])) {
      a.err << "error: preference '" << a.words[1] << "' already exists\n";
      return kFailed;
    }
    ok = setup.AddPref(a.words[1], a.words[2]);
  } else if (cmd == "rename-pref") {
    if (!a.Count(2, 2)) return kUsage;
    if (!FindPref(sql, a.words[1])) return UnknownPref(a.err, a.words[1]);
    // Two preferences of one key would strand the values of one of them.
    if (FindPref(sql, a.words[2])) {
      a.err << "error: preference '" << a.words[2] << "' already exists\n";
      return kFailed;
    }
    ok = setup.RenamePref(a.words[1], a.words[2]);
  } else if (cmd == "delete-pref") {
    if (!a.Count(1, 1)) return kUsage;
    if (!FindPref(sql, a.words[1])) return UnknownPref(a.err, a.words[1]);
    ok = setup.DeletePref(a.words[1]);
  } else if (cmd == "add-player") {
    if (!a.Count(1, 1)) return kUsage;
    if (FindPlayer(sql, a.words[1])) {
      a.err << "error: player '" << a.words[1] << "' already exists\n";
      return kFailed;
    }
    ok = setup.AddPlayer(a.words[1]);
  } else {
    // Only rename-player and delete-player reach this branch, as RunPrefsTool has already turned
    // away unknown commands. The first needs two names, the second one.
    if (!a.Count(cmd == "rename-player" ? 2 : 1, cmd == "rename-player" ? 2 : 1)) return kUsage;
    if (!FindPlayer(sql, a.words[1])) {
      a.err << "error: unknown player '" << a.words[1] << "'\n";
      return kFailed;
    }
    // The command is tested first because delete-player has no words[2] to read.
    if (cmd == "rename-player" && FindPlayer(sql, a.words[2])) {
      a.err << "error: player '" << a.words[2] << "' already exists\n";
      return kFailed;
    }
    ok = cmd == "rename-player" ? setup.RenamePlayer(a.words[1], a.words[2])
                                : setup.DeletePlayer(a.words[1]);
  }
  // Returning here without Commit makes the lock's destructor close the store and roll back.
  if (!ok) {
    a.err << "error: '" << cmd << "' failed: " << setup.Result()->Message() << '\n';
    return kFailed;
  }
  return lock.Commit(a.err) ? kOk : kFailed;
}

}  // namespace

// The words start at the command, without "prefs" before it. Help and unknown commands are
// answered before QuenbySetup is built, so they need no database.
int RunPrefsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // No command at all is a usage error and prints to err, whereas a request for help prints the
  // same text to out and succeeds.
  if (args.empty()) {
    err << kUsageText;
    return kUsage;
  }
  const std::string& cmd = args[0];
  if (cmd == "help" || cmd == "--help" || cmd == "-h") {
    out << kUsageText;
    return kOk;
  }
  static const char* const kCommands[] = {"add-pref",      "rename-pref",   "delete-pref",
                                          "add-player",    "rename-player", "delete-player",
                                          "set",           "get",           "list"};
  bool known = false;
  for (const char* c : kCommands) known = known || cmd == c;
  if (!known) {
    err << "error: unknown command '" << cmd << "'\n" << kUsageText;
    return kUsage;
  }
  QuenbySetup setup;
  if (!setup.Store()->IsOpen()) {
    err << "error: cannot open the preference database in the data folder\n";
    return kFailed;
  }
  Args a{args, out, err};
  // Only get and list may run on a read-only database; the rest stop here, before a write lock is
  // taken.
  if (cmd != "get" && cmd != "list" && setup.Store()->Executor()->ReadOnly()) {
    err << "error: the preference database is read-only here; nothing was changed\n";
    return kFailed;
  }
  if (cmd == "set") return Set(setup, a);
  if (cmd == "get") return Get(setup, a);
  if (cmd == "list") return List(setup, a);
  // The six add, rename and delete commands are all that is left.
  return Admin(setup, a);
}
