#pragma once
// The four tables of the preference database, its indexes, and the
// database-wide column numbers of their columns.
#include <span>
#include <string_view>

class QuenbySchema {
 public:
  static constexpr std::string_view kDatabaseName = "Quenby";
  // Bumped in the file's user_version once the schema exists.
  static constexpr int kVersion = 1;

  // Tables, indexes and player 1 (the holder of defaults); safe to rerun.
  static std::span<const std::string_view> CreateStatements();
  // Number of a column by its table and column of origin; -1 when the
  // column is not part of this schema.
  static int ColumnNumber(std::string_view table, std::string_view column);
  // The table's rowId number when the column is its rowid, else -1.
  static int RowIdNumber(std::string_view table, std::string_view column);
};
