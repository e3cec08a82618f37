#include "prefsdb/SqlExecutor.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <future>
#include <system_error>
#include <thread>

#include "engine/core/FileUri.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "prefsdb/QuenbySchema.h"

namespace {

bool OnlyTrivia(sqlite3* db, const char* tail, const char* end) {
  std::string_view rest(tail, end - tail);
  if (rest.find_first_not_of(" \t\r\n;") == std::string_view::npos) return true;
  // Comments are trivia too: they prepare to no statement at all.
  sqlite3_stmt* next = nullptr;
  const char* more = nullptr;
  int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &more);
  bool trivia = rc == SQLITE_OK && next == nullptr;
  sqlite3_finalize(next);
  return trivia;
}

// Appends in place; most cells of a value row are null and cost one call.
void AppendCell(sqlite3_stmt* st, int c, std::vector<SqlValue>& cells) {
  SqlValue& cell = cells.emplace_back();
  switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: cell.v.emplace<std::int64_t>(sqlite3_column_int64(st, c)); break;
    case SQLITE_FLOAT: cell.v.emplace<double>(sqlite3_column_double(st, c)); break;
    case SQLITE_TEXT: {
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      cell.v.emplace<std::string>(p, sqlite3_column_bytes(st, c));
      break;
    }
    case SQLITE_BLOB: {
      auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, c));
      cell.v.emplace<SqlValue::Blob>(p, p + sqlite3_column_bytes(st, c));
      break;
    }
    default: break;
  }
}

}  // namespace

SqlExecutor::SqlExecutor(std::string_view databaseName) { Open(databaseName); }

SqlExecutor::SqlExecutor(engine::Component& owner) : owner_(&owner) {}

SqlExecutor::~SqlExecutor() {
  CancelOpen();
  Close(false);
}

struct SqlExecutor::PendingOpen {
  struct Opened {
    sqlite3* db = nullptr;
    std::string error;
  };
  SqlExecutor* executor = nullptr;  // null once the executor gave up on it
  std::filesystem::path path;
  std::function<void(bool)> done;
  std::future<Opened> future;
};

void SqlExecutor::OpenAsync(std::string_view databaseName, std::function<void(bool)> done) {
  engine::Component* owner = owner_.get();
  if (!owner) {
    engine::Log::Error("OpenAsync needs a live component to deliver its answer");
    if (done) done(false);
    return;
  }
  CancelOpen();
  Close(false);
  auto op = std::make_shared<PendingOpen>();
  op->executor = this;
  op->path = PathFor(databaseName);  // the data folder is read on this thread only
  op->done = std::move(done);
  if (owner->StartRoutine(DeliverOpen(op)) == 0) {
    if (op->done) op->done(false);
    return;
  }
  try {
    op->future = std::async(std::launch::async, [path = op->path] {
      PendingOpen::Opened r;
      r.db = OpenFile(path, r.error);
      return r;
    });
  } catch (const std::system_error& e) {
    // No thread: a deferred answer reports the failure in the next frame.
    op->future = std::async(std::launch::deferred, [what = std::string(e.what())] {
      return PendingOpen::Opened{nullptr, "Cannot start the open: " + what};
    });
  }
  pending_ = op;
}

engine::Routine SqlExecutor::DeliverOpen(std::shared_ptr<PendingOpen> op) {
  // The frame's op keeps the state alive; the wait only borrows it. The
  // awaitable is named first: GCC 12 destroys the captures of a lambda built
  // inside the co_await expression twice.
  PendingOpen* state = op.get();
  engine::WaitUntil ready{[state] {
    return !state->executor ||
           (state->future.valid() &&
            state->future.wait_for(std::chrono::seconds(0)) != std::future_status::timeout);
  }};
  co_await std::move(ready);
  if (!op->executor) co_return;
  PendingOpen::Opened r = op->future.get();
  SqlExecutor& self = *op->executor;
  self.pending_.reset();
  if (r.db) self.Adopt(r.db, op->path);
  else engine::Log::Error(r.error);
  // The callback may destroy the executor: nothing touches it afterwards.
  if (op->done) op->done(r.db != nullptr);
}

void SqlExecutor::CancelOpen() {
  if (!pending_) return;
  std::shared_ptr<PendingOpen> op = std::move(pending_);
  op->executor = nullptr;
  if (op->future.valid()) {
    PendingOpen::Opened r = op->future.get();  // the worker finishes quickly
    if (r.db) sqlite3_close_v2(r.db);
  }
}

std::filesystem::path SqlExecutor::PathFor(std::string_view databaseName) {
  return engine::Paths::DataDir() / (std::string(databaseName) + ".db");
}

namespace {

int PragmaInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int value = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return value;
}

// Setting the journal mode takes the file's lock without the busy handler,
// so several processes opening a new file at once wait for it here.
int SetJournalMode(sqlite3* db) {
  int rc = SQLITE_BUSY;
  for (int attempt = 0; attempt < 500; ++attempt) {
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return rc;
}

bool IsReadOnlyFailure(int rc) {
  rc &= 0xff;
  return rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_AUTH;
}

}  // namespace

sqlite3* SqlExecutor::OpenFile(const std::filesystem::path& path, std::string& error) {
  sqlite3* db = nullptr;
  auto fail = [&](const std::string& what) -> sqlite3* {
    error = what + " " + path.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close_v2(db);
    return nullptr;
  };
  auto openReadOnly = [&]() -> bool {
    sqlite3_close_v2(db);
    db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        PragmaInt(db, "PRAGMA user_version") >= 0)
      return true;
    // The log's index file cannot be made in a read-only folder: read the file alone.
    sqlite3_close_v2(db);
    db = nullptr;
    return sqlite3_open_v2(engine::FileUri(path, "immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                           nullptr) == SQLITE_OK;
  };
  // No connection mutex: one executor serves one caller at a time, and the
  // many per-cell calls of a result would otherwise each take it.
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  // A folder or file this process may not write: what is there can still be read.
  if (rc != SQLITE_OK && !(exists && IsReadOnlyFailure(rc) && openReadOnly())) return fail("Cannot open database");
  // A file SQLite could only open for reading is opened as such, which lets
  // it read a write-ahead-log file without creating its index file.
  if (sqlite3_db_readonly(db, "main") == 1 && !openReadOnly()) return fail("Cannot open database");
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  if (sqlite3_db_readonly(db, "main") != 1) {
    // WAL with NORMAL sync: a killed process loses no committed change.
    rc = SetJournalMode(db);
    if (rc != SQLITE_OK && exists && IsReadOnlyFailure(rc) && openReadOnly()) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, 5000);
    } else if (rc != SQLITE_OK || sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return fail("Cannot use database");
    }
  }
  const bool readOnly = sqlite3_db_readonly(db, "main") == 1;

  // Both in one read: another process may commit the schema in between.
  int version = -1, tables = -1;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT (SELECT user_version FROM pragma_user_version), count(*) FROM sqlite_schema",
                         -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    version = sqlite3_column_int(st, 0);
    tables = sqlite3_column_int(st, 1);
  }
  sqlite3_finalize(st);
  if (version < 0 || tables < 0) return fail("Cannot read database");
  // Another program's database at our path is left exactly as it is.
  if (version == 0 && tables > 0) {
    error = "Not a preference database: " + path.string() + " holds " + std::to_string(tables) +
            " tables of another program";
    sqlite3_close_v2(db);
    return nullptr;
  }
  if (version < QuenbySchema::kVersion) {
    if (readOnly) return fail("Cannot create schema in read-only");
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail("Cannot create schema in");
    // Another process may have created it while this one waited for the lock.
    version = PragmaInt(db, "PRAGMA user_version");
    for (std::string_view sql : QuenbySchema::CreateStatements()) {
      if (version >= QuenbySchema::kVersion) break;
      if (sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        error = "Cannot create schema in " + path.string() + ": " + message;
        sqlite3_close_v2(db);
        return nullptr;
      }
    }
    std::string setVersion = "PRAGMA user_version=" + std::to_string(QuenbySchema::kVersion);
    if ((version < QuenbySchema::kVersion &&
         sqlite3_exec(db, setVersion.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ||
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail("Cannot create schema in");
    }
  }
  return db;
}

bool SqlExecutor::Open(std::string_view databaseName) {
  CancelOpen();
  Close(false);
  std::filesystem::path path = PathFor(databaseName);
  std::string error;
  sqlite3* db = OpenFile(path, error);
  if (!db) {
    engine::Log::Error(error);
    return false;
  }
  Adopt(db, std::move(path));
  return true;
}

void SqlExecutor::Adopt(sqlite3* db, std::filesystem::path path) {
  Close(false);
  db_ = db;
  path_ = std::move(path);
  ownTransaction_ = false;
}

bool SqlExecutor::Execute(std::string_view statement, SqlResult& result) {
  result.Reset();
  if (!db_) {
    if (observer_) observer_(statement);
    return result.Fail("Database is not open");
  }
  if (statement.find('\0') != std::string_view::npos)
    return result.Fail("Statement text holds a NUL byte");
  if (statement.size() > static_cast<std::size_t>(INT_MAX)) return result.Fail("Statement too long");

  if (!autoCommit_ && !InTransaction()) {
    std::string error;
    if (!RunSimple("BEGIN IMMEDIATE", &error)) return result.Fail(error);
    ownTransaction_ = true;
  }
  if (observer_) observer_(statement);

  const char* begin = statement.data();
  const char* end = begin + statement.size();
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, begin, static_cast<int>(statement.size()), &st, &tail) != SQLITE_OK)
    return result.Fail(sqlite3_errmsg(db_));
  if (!st) return result.Fail("Empty statement");
  if (!OnlyTrivia(db_, tail, end)) {
    sqlite3_finalize(st);
    return result.Fail("Only one statement may be run at a time");
  }

  const int columns = sqlite3_column_count(st);
  result.columns_.reserve(columns);
  for (int c = 0; c < columns; ++c) {
    const char* table = sqlite3_column_table_name(st, c);
    const char* origin = sqlite3_column_origin_name(st, c);
    int number = -1, rowId = -1;
    if (table && origin) {
      number = QuenbySchema::ColumnNumber(table, origin);
      rowId = QuenbySchema::RowIdNumber(table, origin);
    }
    result.columns_.push_back({sqlite3_column_name(st, c), number, rowId});
  }

  const sqlite3_int64 changesBefore = sqlite3_total_changes64(db_);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) AppendCell(st, c, result.cells_);
    ++result.rowCount_;
  }
  sqlite3_finalize(st);
  bool ok = rc == SQLITE_DONE;
  if (ok) {
    result.succeeded_ = true;
    // A difference of totals, because sqlite3_changes keeps the count of the
    // last data change across other statements.
    result.rowsAffected_ = static_cast<int>(
        columns > 0 ? result.rowCount_ : sqlite3_total_changes64(db_) - changesBefore);
    result.lastInsertId_ = sqlite3_last_insert_rowid(db_);
    result.message_ = std::to_string(result.rowsAffected_) +
                      (columns > 0 ? " rows returned" : " rows affected");
  } else {
    result.rowCount_ = 0;
    result.cells_.clear();
    result.Fail(sqlite3_errmsg(db_));
  }
  SyncTransactionState();
  if (autoCommit_ && ownTransaction_) Commit();
  return ok;
}

bool SqlExecutor::SetAutoCommit(bool on) {
  bool was = autoCommit_;
  autoCommit_ = on;
  if (on && !was) return Commit();
  return true;
}

bool SqlExecutor::ReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

bool SqlExecutor::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

void SqlExecutor::SyncTransactionState() {
  if (!InTransaction()) ownTransaction_ = false;
}

bool SqlExecutor::Commit() {
  SyncTransactionState();
  if (!ownTransaction_) return db_ != nullptr;
  std::string error;
  if (!RunSimple("COMMIT", &error)) {
    engine::Log::Error(error);
    SyncTransactionState();
    return false;
  }
  ownTransaction_ = false;
  return true;
}

bool SqlExecutor::Rollback() {
  SyncTransactionState();
  if (!ownTransaction_) return db_ != nullptr;
  std::string error;
  bool ok = RunSimple("ROLLBACK", &error);
  if (!ok) engine::Log::Error(error);
  SyncTransactionState();
  return ok;
}

void SqlExecutor::Close(bool commit) {
  if (!db_) return;
  if (commit) Commit();
  else Rollback();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  ownTransaction_ = false;
}

bool SqlExecutor::RunSimple(const char* sql, std::string* error) {
  if (observer_) observer_(sql);
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) *error = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}
