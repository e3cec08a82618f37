#pragma once
// Base of row records: one result row's cells keyed by the database-wide
// column number, so a join row keeps both tables' columns side by side.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "prefsdb/SqlValue.h"

class SqlRow {
 public:
  virtual ~SqlRow() = default;
  // Hook for records filled by column name; the records here need none.
  virtual void Get(const std::map<std::string, SqlValue>& columns) = 0;

  // The cell of a column number; null when the row has no such column.
  const SqlValue& Column(int number) const;
  void SetColumn(int number, SqlValue value);
  void ReserveColumns(std::size_t count) { cells_.reserve(count); }
  std::optional<std::int64_t> ReadInteger(int number) const;
  std::optional<std::string> ReadText(int number) const;

 private:
  std::vector<std::pair<int, SqlValue>> cells_;
};
