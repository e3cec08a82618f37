/*
 * Gives typed access to the cells of a Player row, with 0 or empty text for an absent cell.
 */
#pragma once
// A row of Player.
#include "prefsdb/SqlRow.h"

class quenby_player : public SqlRow {
 public:
  // SqlResult::Fill stores cells under these numbers, so both sides must agree.
  static constexpr int kRowId = 2, kID = 4, kTitle = 6;

  quenby_player() = default;
  void Get(const std::map<std::string, SqlValue>&) override {}

  std::int64_t rowId() const { return ReadInteger(kRowId).value_or(0); }
  int ID() const { return static_cast<int>(ReadInteger(kID).value_or(0)); }
  std::string Title() const { return ReadText(kTitle).value_or(""); }
  void SetTitle(std::string title) { SetColumn(kTitle, std::move(title)); }
};
