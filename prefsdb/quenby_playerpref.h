/*
 * Gives typed access to a row that links a player ID to a preference ID; absent cells read as 0.
 */
#pragma once
// A row of PlayerPref: one player's association with one preference.
#include "prefsdb/SqlRow.h"

class quenby_playerpref : public SqlRow {
 public:
  static constexpr int kRowId = 15, kID = 17, kPlayerID = 19, kPrefID = 20;

  quenby_playerpref() = default;
  void Get(const std::map<std::string, SqlValue>&) override {}

  std::int64_t rowId() const { return ReadInteger(kRowId).value_or(0); }
  int ID() const { return static_cast<int>(ReadInteger(kID).value_or(0)); }
  int PlayerID() const { return static_cast<int>(ReadInteger(kPlayerID).value_or(0)); }
  // The widening is needed: a plain int converts equally well to int64 and double, so the SqlValue
  // constructor would be ambiguous.
  void SetPlayerID(int id) { SetColumn(kPlayerID, std::int64_t{id}); }
  int PrefID() const { return static_cast<int>(ReadInteger(kPrefID).value_or(0)); }
  void SetPrefID(int id) { SetColumn(kPrefID, std::int64_t{id}); }
};
