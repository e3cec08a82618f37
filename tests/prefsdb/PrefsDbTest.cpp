/*
 * Runs each query on a read-only connection that is opened and closed within the call, and hands
 * rows back as plain strings for tests to compare. A file or query that fails marks the test as
 * failed but still returns a list, so callers go on with no rows. The log helper touches no
 * database and works on the captured lines.
 */
#include "tests/prefsdb/PrefsDbTest.h"

#include <sqlite3.h>

std::vector<std::string> PrefsDbTest::Peek(const std::string& sql) const {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(DbFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
    sqlite3_close_v2(db);
    ADD_FAILURE() << "cannot open " << DbFile();
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "bad peek query: " << sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) row += '|';
        const unsigned char* t = sqlite3_column_text(st, c);
        // The byte count keeps text after an embedded NUL.
        row += t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, c))
                 : "NULL";
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return rows;
}

std::string PrefsDbTest::PeekOne(const std::string& sql) const {
  auto rows = Peek(sql);
  if (rows.empty()) return "";
  return rows[0].substr(0, rows[0].find('|'));
}

std::vector<std::string> PrefsDbTest::LinesAfter(const std::string& text) const {
  std::vector<std::string> out;
  const auto& lines = log_.Lines();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].text == text)
      for (std::size_t j = i + 1; j < lines.size(); ++j) out.push_back(lines[j].text);
  return out;
}
