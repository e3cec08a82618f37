/*
 * Keeps a record's cells as an unsorted list of number and value pairs, searched from the front.
 * SetColumn overwrites an existing entry, so a number occurs once at most.
 */
#include "prefsdb/SqlRow.h"

const SqlValue& SqlRow::Column(int number) const {
  static const SqlValue kNull;
  for (const auto& [n, v] : cells_)
    if (n == number) return v;
  return kNull;
}

void SqlRow::SetColumn(int number, SqlValue value) {
  for (auto& [n, v] : cells_)
    if (n == number) {
      v = std::move(value);
      return;
    }
  cells_.emplace_back(number, std::move(value));
}

// A real or text cell gives nullopt; nothing is converted.
std::optional<std::int64_t> SqlRow::ReadInteger(int number) const {
  const SqlValue& v = Column(number);
  if (auto* i = v.Integer()) return *i;
  return std::nullopt;
}

std::optional<std::string> SqlRow::ReadText(int number) const {
  const SqlValue& v = Column(number);
  if (auto* t = v.Text()) return *t;
  return std::nullopt;
}
