#pragma once
// What one statement produced: success, rows affected (rows returned for a
// select), the last inserted ID, a message, and the rows.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prefsdb/SqlRow.h"
#include "prefsdb/SqlValue.h"

class SqlResult {
 public:
  bool Succeeded() const { return succeeded_; }
  int RowsAffected() const { return rowsAffected_; }
  std::int64_t LastInsertId() const { return lastInsertId_; }
  // The engine's error on failure, else a short summary.
  const std::string& Message() const { return message_; }

  std::size_t RowCount() const { return rowCount_; }
  std::size_t ColumnCount() const { return columns_.size(); }
  const std::string& ColumnName(std::size_t column) const { return columns_.at(column).name; }

  // Null when the row or column does not exist; by name, the first match.
  const SqlValue& Value(std::size_t row, std::size_t column) const;
  const SqlValue& Value(std::size_t row, std::string_view columnName) const;

  // Index of the result column holding a database column number, or -1.
  int ColumnIndexOf(int number) const;

  // A row read as a record; empty when there is no such row.
  template <std::derived_from<SqlRow> R>
  std::optional<R> Row(std::size_t row) const {
    if (row >= rowCount_) return std::nullopt;
    R record;
    Fill(record, row);
    return record;
  }
  template <std::derived_from<SqlRow> R>
  std::vector<R> Rows() const {
    std::vector<R> out(rowCount_);
    for (std::size_t i = 0; i < rowCount_; ++i) Fill(out[i], i);
    return out;
  }

 private:
  friend class SqlExecutor;
  struct Column {
    std::string name;
    int number;       // database-wide column number, or -1
    int rowIdNumber;  // the table's rowId number when this is its rowid, or -1
  };

  void Reset();
  bool Fail(std::string message);
  void Fill(SqlRow& record, std::size_t row) const;

  bool succeeded_ = false;
  int rowsAffected_ = 0;
  std::int64_t lastInsertId_ = 0;
  std::string message_;
  std::vector<Column> columns_;
  std::vector<SqlValue> cells_;  // row after row
  std::size_t rowCount_ = 0;
};
