/*
 * Turns player and preference requests into SQL text and runs it through one SqlExecutor. Simple
 * reads check Ready, call Run and take their answer from result_; writes run inside Transaction,
 * where Must turns a rejected statement into an exception that leads to a rollback. Values enter
 * the text as literals made by tostring, usually placed by Fill. The statements share result_, so
 * its rows must be read before the next statement runs.
 */
#include "prefsdb/QuenbySQL.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "prefsdb/PrefTypes.h"
#include "prefsdb/QuenbySchema.h"
#include "prefsdb/SqlLiteral.h"
#include "prefsdb/quenby_playerprefvalue.h"

namespace {

// Separate from std::invalid_argument, which reports a wrong value type, so that Transaction can
// tell an SQL failure from a type error.
struct StatementFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr const char* kNotOpen = "Database is not open";

}  // namespace

QuenbySQL::QuenbySQL() : sql_(std::make_unique<SqlExecutor>(QuenbySchema::kDatabaseName)) {}

// The executor exists but no file is open yet, so Ready fails until OpenAsync has completed.
QuenbySQL::QuenbySQL(engine::Component& owner) : sql_(std::make_unique<SqlExecutor>(owner)) {}

QuenbySQL::~QuenbySQL() { Close(); }

void QuenbySQL::OpenAsync(std::function<void(bool)> callback) {
  if (!sql_) {
    engine::Log::Error(kNotOpen);
    if (callback) callback(false);
    return;
  }
  // The engine's flag must still match autoSave once the file is open.
  sql_->SetAutoCommit(autoSave_);
  // Uses the same database name as the constructor that opens at once, so both ways reach the same
  // data.
  sql_->OpenAsync(QuenbySchema::kDatabaseName, std::move(callback));
}

// Guard for public calls: logs when the database is closed, so callers just return their failure
// value.
bool QuenbySQL::Ready() {
  if (IsOpen()) return true;
  engine::Log::Error(kNotOpen);
  return false;
}

// For use outside transactions: failure is a false return, and the engine's message stays in
// result_.
bool QuenbySQL::Run(std::string_view statement) {
  return sql_ && sql_->Execute(statement, result_);
}

// Does not check sql_, so call it only from a Transaction body, where Ready has already passed.
void QuenbySQL::Must(std::string_view statement, SqlResult& into) {
  if (!sql_->Execute(statement, into)) throw StatementFailed(into.Message());
}

// Placeholders have a single digit, and one without a matching argument stays in the text. "a={0}
// b={1}" with "{1}" and "x" gives "a={1} b=x": the inserted "{1}" is not expanded.
std::string QuenbySQL::Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
        pattern[i + 1] >= '0' && static_cast<std::size_t>(pattern[i + 1] - '0') < args.size()) {
      out += *(args.begin() + (pattern[i + 1] - '0'));
      // Together with the loop's own increment this skips the three characters of the placeholder.
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Dates are picked out first and get their own literal form; other kinds go to SqlLiteral::Of.
std::string QuenbySQL::tostring(const PrefValue& value) {
  if (const auto* t = value.Get<PrefDateTime>()) return SqlLiteral::Date(*t);
  return SqlLiteral::Of(value);
}

const PrefTypeInfo& QuenbySQL::TypeNamed(const std::string& type) {
  const PrefTypeInfo* info = PrefTypes::Find(type);
  if (!info) throw std::invalid_argument("'" + type + "' is not a preference type");
  return *info;
}

std::string QuenbySQL::getColName(const std::string& type) {
  return std::string(TypeNamed(type).column);
}

// None passes before the type name is even looked up. Otherwise the result is true or an
// exception, never false.
bool QuenbySQL::isValid(const std::string& type, const PrefValue& value) {
  if (value.IsNone()) return true;
  const PrefTypeInfo& info = TypeNamed(type);
  if (value.IsArray() || !PrefTypes::Accepts(info, value))
    throw std::invalid_argument("a " + std::string(value.IsArray() ? "array" : "value") +
                                " of another type cannot be stored as " + type);
  return true;
}

// False means the value is not an array at all, while a wrong element throws. A none element
// counts as wrong, because no type accepts it, and an empty array passes. outVals is filled only
// after all elements have passed.
bool QuenbySQL::isValidArray(const std::string& type, const PrefValue& values, PrefValue& outVals) {
  outVals = {};
  const PrefValue::Array* items = values.AsArray();
  if (!items) return false;
  const PrefTypeInfo& info = TypeNamed(type);
  // Every element is checked: an unchecked one would land in the wrong
  // column's format and read back as nothing.
  for (const PrefValue& item : *items)
    if (!PrefTypes::Accepts(info, item))
      throw std::invalid_argument("an array element of another type cannot be stored as " + type);
  outVals = values;
  return true;
}

// Runs body with auto-commit off and returns true only when it ends in Done and any needed commit
// succeeds. Type errors and rejected statements are caught, rolled back and returned as false;
// other exceptions are rolled back and passed on. A null failText keeps the failure itself out of
// the log.
bool QuenbySQL::Transaction(const char* failText, const std::function<Step()>& body) {
  if (!Ready()) return false;
  // The flag goes back to autoSave on every way out, exceptions included.
  struct Restore {
    QuenbySQL& self;
    // Runs after the rollbacks below, since a local object is destroyed only on leaving the
    // function. That order matters because turning auto-commit back on would commit what is still
    // pending.
    ~Restore() {
      if (self.sql_) self.sql_->SetAutoCommit(self.autoSave_);
    }
  } restore{*this};
  sql_->SetAutoCommit(false);
  std::string error;
  bool wrongType = false;
  try {
    Step step = body();
    if (step == Step::NotFound) return false;
    // With auto-save off, Done returns true without a commit, and the changes wait for Save.
    if (step == Step::Failed) error = "No such row";
    else if (!autoSave_ || sql_->Commit()) return true;
    else error = "Commit failed";
  } catch (const std::invalid_argument& e) {
    error = e.what();
    wrongType = true;
  } catch (const StatementFailed& e) {
    error = e.what();
  } catch (...) {
    // Anything else: nothing of the half-done write may be committed on
    // the way out (restoring auto-commit would commit it).
    if (!sql_->Rollback()) engine::Log::Error("Rollback failed");
    throw;
  }
  // The fixed text is about the value's type; a lock or a full disk is said as it is.
  if (failText && wrongType) engine::Log::Error(failText);
  if (failText) engine::Log::Error(wrongType ? error : "Preference write failed: " + error);
  if (!sql_->Rollback()) engine::Log::Error("Rollback failed");
  return false;
}

int QuenbySQL::GetPlayerByName(const std::string& PlayerName) {
  // The lookup and the insert hold one write lock, so two processes asking
  // for the same new name cannot both insert it.
  int id = 0;
  // The body reports its result through id, captured by reference.
  const bool ok = Transaction(nullptr, [&] {
    Must("Select * from Player where Title=" + tostring(PlayerName));
    if (auto player = result_.Row<quenby_player>(0)) {
      id = player->ID();
      return Step::Done;
    }
    Must(Fill("Insert into Player (Title) values ({0})", {tostring(PlayerName)}));
    // Must be read straight after the insert, before another statement overwrites result_.
    id = static_cast<int>(result_.LastInsertId());
    return Step::Done;
  });
  // id is set before the commit, so a failed commit must still give 0 instead of a number that was
  // never stored.
  return ok ? id : 0;
}

std::string QuenbySQL::GetPlayerByID(int PlayerID) {
  if (!Ready() || !Run("Select * from Player where ID=" + tostring(PlayerID))) return "UNKNOWN";
  if (auto player = result_.Row<quenby_player>(0)) return player->Title();
  return "UNKNOWN";
}

// Cleared first, so a failed query leaves an empty list and not old rows.
int QuenbySQL::GetAllPlayers(std::vector<quenby_player>& Players) {
  Players.clear();
  if (!Ready() || !Run("Select * from Player")) return 0;
  Players = result_.Rows<quenby_player>();
  return static_cast<int>(Players.size());
}

int QuenbySQL::GetPlayerCount() {
  if (!Ready() || !Run("Select count(*) from Player")) return 0;
  // A missing or non-numeric cell counts as 0.
  return static_cast<int>(result_.Value(0, 0).Number().value_or(0));
}

// Looks at the player's association with the preference and not at its values, so a key without a
// stored value still counts as present.
bool QuenbySQL::PlayerHasKey(int PlayerID, const std::string& key) {
  if (!Ready()) return false;
  return Run(Fill("Select * from Pref, PlayerPref where Pref.ID=PrefID and PlayerID={0} and Title={1}",
                  {tostring(PlayerID), tostring(key)})) &&
         result_.RowCount() > 0;
}

bool QuenbySQL::SetPlayerDefaults(int PlayerID) { return CopyPlayerValues(PlayerID, 1); }

// The returned reference is result_ itself, so the next statement on this store replaces its
// contents. Check Succeeded, as a failure does not throw.
SqlResult& QuenbySQL::SQL(std::string_view query) {
  if (!sql_) {
    SqlExecutor closed;
    closed.Execute(query, result_);  // fills the "not open" message
  } else {
    sql_->Execute(query, result_);
  }
  if (!result_.Succeeded()) engine::Log::Error(result_.Message());
  return result_;
}

// The choice is remembered even while closed, and Transaction reads it to decide whether to
// commit.
void QuenbySQL::AutoSave(bool save) {
  autoSave_ = save;
  if (sql_) sql_->SetAutoCommit(save);
}

void QuenbySQL::Save() {
  if (Ready()) sql_->Commit();
}

// Passing false closes without a commit. Afterwards sql_ is null, so IsOpen is false and a
// repeated call, such as the destructor's, does nothing.
void QuenbySQL::Close() {
  if (!sql_) return;
  sql_->Close(false);
  sql_.reset();
}
