/*
 * Serves cells from one flat list laid out row after row, and copies rows into records keyed by
 * column number. Lookups outside the grid share one null value, so they can return a reference.
 */
#include "prefsdb/SqlResult.h"

namespace {
const SqlValue kNull;
}

const SqlValue& SqlResult::Value(std::size_t row, std::size_t column) const {
  if (row >= rowCount_ || column >= columns_.size()) return kNull;
  // With 3 columns, row 2 column 1 is cell 2 * 3 + 1 = 7.
  return cells_[row * columns_.size() + column];
}

const SqlValue& SqlResult::Value(std::size_t row, std::string_view columnName) const {
  for (std::size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c].name == columnName) return Value(row, c);
  return kNull;
}

int SqlResult::ColumnIndexOf(int number) const {
  for (std::size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c].number == number) return static_cast<int>(c);
  return -1;
}

// The last inserted ID is not cleared here.
void SqlResult::Reset() {
  succeeded_ = false;
  rowsAffected_ = 0;
  message_.clear();
  columns_.clear();
  cells_.clear();
  rowCount_ = 0;
}

bool SqlResult::Fail(std::string message) {
  succeeded_ = false;
  message_ = std::move(message);
  return false;
}

void SqlResult::Fill(SqlRow& record, std::size_t row) const {
  // The row must exist; Row and Rows ensure that before calling.
  const SqlValue* cells = &cells_[row * columns_.size()];
  std::size_t filled = 0;
  // A rowid column can count twice: with number 4 and rowIdNumber 2, its value is stored under
  // both.
  for (std::size_t c = 0; c < columns_.size(); ++c)
    if (!cells[c].IsNull()) filled += (columns_[c].number >= 0) + (columns_[c].rowIdNumber >= 0);
  record.ReserveColumns(filled);
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const SqlValue& v = cells[c];
    if (v.IsNull()) continue;  // a record reads an absent column as null anyway
    if (columns_[c].number >= 0) record.SetColumn(columns_[c].number, v);
    if (columns_[c].rowIdNumber >= 0) record.SetColumn(columns_[c].rowIdNumber, v);
  }
}
