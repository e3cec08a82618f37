#pragma once
// The store of the typed preference database: per-player values of declared
// preferences, every change of several statements run as one transaction.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "prefsdb/PrefValue.h"
#include "prefsdb/SqlExecutor.h"
#include "prefsdb/SqlResult.h"
#include "prefsdb/quenby_player.h"

struct PrefTypeInfo;

class QuenbySQL {
 public:
  // Opens the database at once.
  QuenbySQL();
  // Bound to a component; opened later with OpenAsync.
  explicit QuenbySQL(engine::Component& owner);
  ~QuenbySQL();
  QuenbySQL(const QuenbySQL&) = delete;
  QuenbySQL& operator=(const QuenbySQL&) = delete;

  // The callback receives true on success, on the main thread.
  void OpenAsync(std::function<void(bool)> callback);

  // The player's number, the player being created when missing; 0 when the
  // database cannot answer.
  int GetPlayerByName(const std::string& PlayerName);
  // The player's name, or "UNKNOWN".
  std::string GetPlayerByID(int PlayerID);
  int GetAllPlayers(std::vector<quenby_player>& Players);
  int GetPlayerCount();
  bool SetPlayerDefaults(int PlayerID);
  bool CopyPlayerValues(int PlayerID, int CopyID);
  bool PlayerHasKey(int PlayerID, const std::string& key);

  bool PlayerDeleteAll(int PlayerID);
  bool PlayerDeleteValues(int PlayerID);
  bool PlayerDeleteKey(int PlayerID, const std::string& key);
  bool PlayerDeleteKeyValues(int PlayerID, const std::string& key);

  // All keys the player has, with none, one value or an array each.
  bool PlayerGet(int PlayerID, std::map<std::string, PrefValue>& values);
  bool PlayerGet(int PlayerID, const std::string& key, PrefValue& value);
  bool PlayerGet(int PlayerID, const std::string& key, int seq, PrefValue& value);
  // A single value at position 0, or a whole array.
  bool PlayerSet(int PlayerID, const std::string& key, const PrefValue& value);
  // A single value at one position; none removes that position.
  bool PlayerSet(int PlayerID, const std::string& key, const PrefValue& value, int seq);
  bool PlayerSetArray(int PlayerID, const std::string& key, const PrefValue& value);

  // Value column of a type name; throws std::invalid_argument for others.
  static std::string getColName(const std::string& type);

  // Runs any statement text; logs the engine's message when it is rejected.
  SqlResult& SQL(std::string_view query);
  void AutoSave(bool save);
  void Save();
  // Closes without committing; pending changes are discarded.
  void Close();
  // Literal text of a value for a statement; throws std::invalid_argument
  // for an array.
  static std::string tostring(const PrefValue& value);

  bool IsOpen() const { return sql_ && sql_->IsOpen(); }
  bool AutoSaving() const { return autoSave_; }
  SqlResult& Result() { return result_; }
  SqlExecutor* Executor() { return sql_.get(); }

 private:
  // NotFound leaves without a rollback; Failed rolls back.
  enum class Step { Done, NotFound, Failed };

  // Log text of a failed write and of a failed copy.
  static constexpr const char* kSetFailed = "Invalid Data Type found for Preference?";
  static constexpr const char* kCopyFailed = "Invalid Data Type found in Preference?";

  bool isValid(const std::string& type, const PrefValue& value);
  bool isValidArray(const std::string& type, const PrefValue& values, PrefValue& outVals);

  bool Ready();
  bool Run(std::string_view statement);
  // Inside a transaction: throws when the statement is rejected.
  void Must(std::string_view statement, SqlResult& into);
  void Must(std::string_view statement) { Must(statement, result_); }
  bool Transaction(const char* failText, const std::function<Step()>& body);
  // Association of a player with a preference, created when missing;
  // `existed` says which.
  int Association(int PlayerID, int PrefID, bool& existed);
  PrefValue ResultValues(const PrefTypeInfo& type) const;
  static const PrefTypeInfo& TypeNamed(const std::string& type);
  // Fills {0}, {1}, ... in one pass, so filled text is never rescanned.
  static std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args);

  std::unique_ptr<SqlExecutor> sql_;
  SqlResult result_;
  bool autoSave_ = true;
};
