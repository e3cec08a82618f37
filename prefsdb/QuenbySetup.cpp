/*
 * Builds each administrative change as SQL text, runs it through one owned QuenbySQL and judges it
 * by the number of rows it touched. Run is the common path: it records the text and result for
 * later inspection, and ExactlyOne turns the result into the returned bool. Deletes by name first
 * look up the ID and then hand over to the overload that takes it. The store is created on demand,
 * so calls after Close open a new one.
 */
#include "prefsdb/QuenbySetup.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "prefsdb/quenby_player.h"
#include "prefsdb/quenby_playerpref.h"
#include "prefsdb/quenby_pref.h"

QuenbySetup::QuenbySetup() : sql_(std::make_unique<QuenbySQL>()) {}

QuenbySetup::QuenbySetup(engine::Component& owner, std::function<void(bool)> callback)
    : sql_(std::make_unique<QuenbySQL>(owner)) {
  sql_->OpenAsync(std::move(callback));
}

QuenbySetup::~QuenbySetup() { Close(); }

// May be called repeatedly, and the destructor relies on that. result_ is cleared because it
// refers to a result handed out by the store being destroyed.
void QuenbySetup::Close() {
  if (sql_) sql_->Close();
  sql_.reset();
  result_ = nullptr;
}

QuenbySQL& QuenbySetup::Sql() {
  if (!sql_) sql_ = std::make_unique<QuenbySQL>();
  return *sql_;
}

SqlResult& QuenbySetup::Run(std::string query) {
  query_ = std::move(query);
  SqlResult& r = Sql().SQL(query_);
  result_ = &r;
  return r;
}

// Serves lookups as well as writes, because a select counts its returned rows as affected. Zero or
// two matches both give false, but a write that ran is not undone here.
bool QuenbySetup::ExactlyOne(const SqlResult& r) {
  if (r.Succeeded() && r.RowsAffected() == 1) return true;
  engine::Log::Error(r.Message());
  return false;
}

bool QuenbySetup::AddPref(const std::string& key, const std::string& dataType) {
  Sql();
  try {
    // Called for its exception alone: a type without a value column is refused before anything is
    // inserted.
    QuenbySQL::getColName(dataType);
  } catch (const std::invalid_argument&) {
    engine::Log::Error("Invalid Data Type " + dataType);
    return false;
  }
  return ExactlyOne(Run("Insert into Pref (Title,Type) values (" + QuenbySQL::tostring(key) + "," +
                        QuenbySQL::tostring(dataType) + ")"));
}

bool QuenbySetup::RenamePref(const std::string& oldKey, const std::string& newKey) {
  return ExactlyOne(Run("Update Pref set Title=" + QuenbySQL::tostring(newKey) +
                        " where Title=" + QuenbySQL::tostring(oldKey)));
}

// Deletes nothing unless the key matches exactly one row, which also guarantees that Row(0)
// exists.
bool QuenbySetup::DeletePref(const std::string& key) {
  SqlResult& r = Run("Select * from Pref where Title=" + QuenbySQL::tostring(key));
  if (!ExactlyOne(r)) return false;
  return DeletePref(r.Row<quenby_pref>(0)->ID());
}

bool QuenbySetup::DeletePref(int prefID) {
  QuenbySQL& sql = Sql();
  const std::string id = QuenbySQL::tostring(prefID);
  sql.AutoSave(false);
  // Unlike the value deletes and the preference's own delete being saved
  // separately, everything here commits or rolls back together.
  auto fail = [&](const SqlResult& r) {
    // Must come before AutoSave(true), which would otherwise commit the deletes done so far.
    if (SqlExecutor* e = sql.Executor()) e->Rollback();
    sql.AutoSave(true);
    engine::Log::Error(r.Message());
    return false;
  };
  SqlResult* r = &Run("Select * from PlayerPref where PrefID=" + id);
  if (!r->Succeeded()) return fail(*r);
  // Collected up front, because the deletes in the loop go through Run as well.
  std::vector<quenby_playerpref> associations = r->Rows<quenby_playerpref>();
  if (!associations.empty()) {
    for (const auto& association : associations) {
      r = &Run("Delete from PlayerPrefValue where PlayerPrefID=" +
               QuenbySQL::tostring(association.ID()));
      if (!r->Succeeded()) return fail(*r);
    }
    r = &Run("Delete from PlayerPref where PrefID=" + id);
    if (!r->Succeeded()) return fail(*r);
  }
  r = &Run("Delete from Pref where ID=" + id);
  if (!r->Succeeded()) return fail(*r);
  sql.AutoSave(true);  // commits the deletes together
  return ExactlyOne(*r);
}

// The Player table puts no unique constraint on Title, so the name is looked up before the insert.
bool QuenbySetup::AddPlayer(const std::string& name) {
  SqlResult& r = Run("Select * from Player where Title=" + QuenbySQL::tostring(name));
  if (r.Succeeded() && r.RowCount() == 1) {
    engine::Log::Warning("Duplicate player " + name);
    return false;
  }
  return ExactlyOne(Run("Insert into Player (Title) values (" + QuenbySQL::tostring(name) + ")"));
}

bool QuenbySetup::RenamePlayer(const std::string& oldName, const std::string& newName) {
  return ExactlyOne(Run("Update Player set Title=" + QuenbySQL::tostring(newName) +
                        " where Title=" + QuenbySQL::tostring(oldName)));
}

bool QuenbySetup::DeletePlayer(const std::string& name) {
  SqlResult& r = Run("Select * from Player where Title=" + QuenbySQL::tostring(name));
  if (!ExactlyOne(r)) return false;
  return DeletePlayer(r.Row<quenby_player>(0)->ID());
}

// Clears the player's values and associations before the Player row. An ID that matches no player
// gives false.
bool QuenbySetup::DeletePlayer(int playerID) {
  Sql().PlayerDeleteAll(playerID);
  return ExactlyOne(Run("Delete from Player where ID=" + QuenbySQL::tostring(playerID)));
}
