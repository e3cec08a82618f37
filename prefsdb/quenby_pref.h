/*
 * Gives typed access to a Pref row, which ties a preference's title to the name of its type;
 * absent cells read as 0 or empty text.
 */
#pragma once
// A row of Pref: a declared preference with its type name.
#include "prefsdb/SqlRow.h"

class quenby_pref : public SqlRow {
 public:
  static constexpr int kRowId = 8, kID = 10, kTitle = 12, kType = 13;

  quenby_pref() = default;
  void Get(const std::map<std::string, SqlValue>&) override {}

  std::int64_t rowId() const { return ReadInteger(kRowId).value_or(0); }
  int ID() const { return static_cast<int>(ReadInteger(kID).value_or(0)); }
  std::string Title() const { return ReadText(kTitle).value_or(""); }
  void SetTitle(std::string title) { SetColumn(kTitle, std::move(title)); }
  // The name is not checked here; the command-line tool looks it up with PrefTypes::Find and
  // reports one it does not know.
  std::string Type() const { return ReadText(kType).value_or(""); }
  void SetType(std::string type) { SetColumn(kType, std::move(type)); }
};
